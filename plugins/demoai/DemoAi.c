/* The demo AI plug-in: the orders, personalities and division plays of the
 * demo content, and the decisions of its units and headquarters: line units
 * fire in range and advance on the nearest enemy (batteries hold their
 * ground), headquarters run their script events and standing orders,
 * divisions and above re-evaluate their
 * tactics on their countdown, divisions run plays against the nearest enemy
 * headquarters and send their brigades one at a time, artillery commanders
 * take the ground their division picks, riders deliver on arrival. */
#include "plugins/include/vux_ai.h"

#include <string.h>

/* The game's branches and the march order. */
enum { kBranchArtillery = 3, kBranchAmmunition = 4, kBranchCourier = 5, kCmdMoveTo = 41 };
/* Positions of a play wing, and how far an artillery commander looks for
 * high ground when his division has no point for him. */
enum { kWing = 13, kGroundRadius = 8 };
/* Tactics of a headquarters. */
enum { kReserve = 0, kObjective = 1, kQuadrant = 2, kQuadrantObjective = 3 };
/* The unit state of firing. */
enum { kStateFiring = 4 };
/* How close a rider must come to where it runs to hand over. */
enum { kDeliveryYards = 10 };
/* The countdown between two tactics reviews of a division or above: a
 * minute of battle. */
enum { kTacticsTicks = 21600 };

/* Command codes of the standing orders. */
enum { kFire = 1, kAdvance = 7, kCharge = 10 };

/* Values of a personality record. */
enum {
    kId = 0,
    kArtyFactorSet = 1,
    kArtyFactorClear = 2,
    kSecondYards = 6,
    kStanding = 7,
    kFirstYards = 9,
    kMostEnemies = 17,
    kPreferredFormation = 34,
    kFirstOrder = 35,
    kChance = 47,
};

static const VuxOrderRecord orders[] = {
    {"Attack", "IDS_Order_Attack", 850, 3, {3, 3, 2}, 0, 0, 0, 0, 0, 0},
    {"Advance", "IDS_Order_Advance", 650, 2, {2, 3, 2}, 0, 0, 0, 0, 0, 0},
    {"Support", "IDS_Order_Support", 450, 1, {2, 2, 1}, 0, 0, 0, 0, 0, 1},
    {"Hold", "IDS_Order_Hold", 250, 0, {1, 1, 1}, 0, 1, 0, 0, 0, 0},
    {"Reserve", "IDS_Order_Reserve", 50, 0, {1, 1, 1}, 0, 1, 0, 1, 1, 0},
    {NULL, NULL, 0, 0, {0, 0, 0}, 0, 0, 0, 0, 0, 0},
};

static VuxPersonality personalities[4];
static VuxPlayRecord plays[4];

static void SetOrder(VuxPersonality* p, int n, int code, int band, int morale) {
    int at = kFirstOrder + n * 3 + (n > 3 ? 1 : 0);
    p->values[at] = (int16_t)code;
    p->values[at + 1] = (int16_t)band;
    p->values[at + 2] = (int16_t)morale;
}

/* A personality without standing orders; `boldness` 1-3 widens its reach. */
static void InitPersonality(VuxPersonality* p, int id, int boldness) {
    memset(p, 0, sizeof *p);
    p->values[kId] = (int16_t)id;
    p->values[kArtyFactorSet] = (int16_t)(6 + boldness);
    p->values[kArtyFactorClear] = (int16_t)(4 + boldness);
    p->values[kSecondYards] = (int16_t)(100 * boldness);
    p->values[kStanding] = (int16_t)(boldness > 1);
    p->values[kFirstYards] = (int16_t)(150 + 100 * boldness);
    p->values[kMostEnemies] = (int16_t)boldness;
    p->values[kPreferredFormation] = 0;
    for (int n = 0; n < 5; ++n)
        SetOrder(p, n, -1, 0, 0);
}

static void InitPersonalities(void) {
    InitPersonality(&personalities[0], 1, 1);
    SetOrder(&personalities[0], 0, kFire, 2, 0);
    InitPersonality(&personalities[1], 2, 2);
    SetOrder(&personalities[1], 0, kFire, 3, 0);
    SetOrder(&personalities[1], 1, kAdvance, 4, 4);
    InitPersonality(&personalities[2], 3, 3);
    SetOrder(&personalities[2], 0, kCharge, 1, 6);
    SetOrder(&personalities[2], 1, kFire, 2, 0);
    SetOrder(&personalities[2], 2, kAdvance, 3, 3);
    SetOrder(&personalities[2], 3, kAdvance, 4, 0);
    personalities[2].values[kChance] = 50;
    memset(&personalities[3], 0, sizeof personalities[3]);
}

/* Pairs: left and right infantry, left and right cavalry, left and right
 * artillery. */
static void SetEntry(VuxPlayEntry* e, const int numbers[VUX_AI_PLAY_PAIRS], const char* order) {
    for (int i = 0; i < VUX_AI_PLAY_PAIRS; ++i) {
        e->pairs[i].number = (uint8_t)numbers[i];
        e->pairs[i].order = order;
    }
}

static void InitPlays(void) {
    static const int hold[VUX_AI_PLAY_PAIRS] = {2, 2, 4, 4, 11, 11};
    static const int support[VUX_AI_PLAY_PAIRS] = {4, 4, 6, 6, 13, 13};
    static const int attack[VUX_AI_PLAY_PAIRS] = {1, 1, 1, 1, 3, 3};
    static const int flank[VUX_AI_PLAY_PAIRS] = {3, 8, 7, 7, 10, 10};
    memset(plays, 0, sizeof plays);
    plays[0].value = 250;
    plays[1].value = 550;
    plays[2].value = 850;
    plays[3].value = -1;
    for (int e = 0; e < VUX_AI_PLAY_ENTRIES; ++e) {
        SetEntry(&plays[0].entries[e], e == 0 ? hold : support, e == 0 ? "Hold" : "Reserve");
        SetEntry(&plays[1].entries[e], e == 0 ? hold : flank, e == 0 ? "Hold" : "Support");
        SetEntry(&plays[2].entries[e], e == 0 ? attack : flank, e == 0 ? "Attack" : "Advance");
    }
}

VUX_AI_EXPORT int32_t VuxAbiVersion(void) {
    return VUX_AI_ABI_VERSION;
}

static VuxAiCallbackTable game;

VUX_AI_EXPORT void VuxInit(VuxAiCallbackTable* table) {
    game = *table;
    InitPersonalities();
    InitPlays();
    table->plays = plays;
    table->personalities = personalities;
    table->orders = orders;
}

/* Whether the rider has reached where it runs. */
static int Arrived(VuxUnit* rider) {
    VuxPose* at = game.AiUnitLocation(rider);
    VuxPose* to = game.AiUnitDestination(rider);
    return at && to &&
           game.AiVecDistanceYards(game.AiPosePosition(at), game.AiPosePosition(to)) <=
               kDeliveryYards;
}

/* A rider at its recipient runs the carried records there, shows the
 * message and is done; the courier unit drops it. On the way it keeps
 * running. */
static int32_t Deliver(VuxUnit* rider) {
    VuxUnit* recipient = game.AiUnitById(game.AiCourierRecipientId(rider, 0, 0));
    if (!recipient)
        return 1;
    if (!Arrived(rider))
        return 0;
    int32_t count = game.AiCourierOrderCount(rider, 0, 0);
    for (int32_t n = 0; n < count; ++n) {
        VuxCommand* record = game.AiCourierOrder(rider, n);
        if (record)
            game.AiUnitExecute(recipient, record);
    }
    game.AiCourierShowMessage(rider, 0, 0, 0);
    game.AiCourierFreeOrders(rider);
    game.AiCourierClear(rider);
    game.AiCourierRecipientId(rider, 1, -1);
    return 0;
}

/* Fires on the nearest enemy within fire range; with none there, marches on
 * the nearest enemy in sight. Batteries keep the ground they were sent to. */
static int32_t Engage(VuxUnit* unit, int32_t kind) {
    VuxUnit* inRange = game.AiNearList2Closest(unit);
    if (inRange) {
        game.AiUnitSetTargetUnit(unit, inRange);
        if (game.AiUnitState(unit) != kStateFiring)
            game.AiUnitOrder(unit, kFire, 0);
        return 0;
    }
    if (kind == kBranchArtillery)
        return 0;
    VuxUnit* enemy = game.AiNearList1Closest(unit);
    VuxPose* at = enemy ? game.AiUnitLocation(enemy) : NULL;
    if (!at || !game.AiUnitCanMarch(unit))
        return 1;
    return game.AiUnitOrderToPoint(unit, kCmdMoveTo, game.AiPosePosition(at)) ? 0 : 1;
}

/* Line units, batteries, wagons and couriers' riders. */
VUX_AI_EXPORT int32_t VuxDemoUnit(int32_t ticks, VuxUnit* unit) {
    (void)ticks;
    if (!unit || !game.AiUnitKind)
        return 1;
    int32_t kind = game.AiUnitKind(unit);
    if (kind == kBranchCourier)
        return game.AiCourierRecipientId(unit, 0, 0) >= 0 ? Deliver(unit) : 1;
    /* Wagons keep to the game's own care; routed units flee. */
    if (kind == kBranchAmmunition || game.AiUnitIsRouted(unit))
        return 1;
    return Engage(unit, kind);
}

/* Every subordinate gets the standing order that fits the enemy in sight. */
static void ApplyStandingOrders(VuxUnit* hq) {
    int32_t yards = 0;
    VuxUnit* enemy = game.AiHqEnemyInSight(hq, &yards);
    if (!enemy || !game.AiHqHasPersonality(hq))
        return;
    int32_t count = game.AiHqSubordinateCount(hq);
    for (int32_t n = 0; n < count; ++n) {
        VuxUnit* sub = game.AiHqSubordinate(hq, n);
        if (sub && !game.AiUnitIsCommander(sub))
            game.AiHqOrderSubordinate(hq, &yards, enemy, sub);
    }
}

/* A division or higher: only those answer for a play layout. */
static int IsHigherCommand(VuxUnit* hq) {
    return game.AiDivBox(hq, 0) != NULL;
}

/* The game counts the countdown down and holds it below zero once it has
 * run out: then the tactics are reviewed and the countdown starts again. */
static void ReviewTactics(VuxUnit* hq) {
    if (game.AiHqTacticsCountdown(hq, 0, 0) >= 0)
        return;
    game.AiHqTacticsCountdown(hq, 1, kTacticsTicks);
    game.AiHqReEvalTactics(hq);
}

/* A division: its key names a division and leaves the brigade unused. */
static int IsDivision(VuxUnit* hq) {
    return game.AiUnitKeyByte(hq, 3) != 0 && game.AiUnitKeyByte(hq, 4) == 0;
}

/* The nearest enemy headquarters the division sees: a commander among its
 * targets, else the commander of the nearest target. */
static VuxUnit* NearestEnemyHq(VuxUnit* hq) {
    VuxUnit* best = NULL;
    int32_t bestYards = 0;
    VuxUnit* enemy = NULL;
    int32_t yards = 0;
    game.AiNearList1Rewind(hq);
    while (game.AiNearList1Next(hq, &enemy, &yards)) {
        if (enemy && game.AiUnitIsCommander(enemy) && (!best || yards < bestYards)) {
            best = enemy;
            bestYards = yards;
        }
    }
    if (best)
        return best;
    enemy = game.AiNearList1Closest(hq);
    VuxUnit* above = enemy ? game.AiUnitSuperior(enemy) : NULL;
    return above && game.AiUnitIsCommander(above) ? above : NULL;
}

/* Sends the brigade of the first placed position, left wing first, and
 * marks the position sent; false when every placed brigade has gone. */
static int SendNextBrigade(VuxUnit* hq) {
    for (int n = 0; n < 2 * kWing; ++n) {
        int left = n < kWing;
        int at = left ? n : n - kWing;
        int32_t placed = left ? game.AiDivByteA(hq, at, 0, 0) : game.AiDivByteB(hq, at, 0, 0);
        if (!placed)
            continue;
        if (left)
            game.AiDivByteA(hq, at, 1, 0);
        else
            game.AiDivByteB(hq, at, 1, 0);
        game.AiDivExecutePlay(hq, left, at, 0, -1);
        return 1;
    }
    return 0;
}

/* The step of the division's tactics. */
static void TacticsStep(VuxUnit* hq) {
    switch (game.AiHqTaskKind(hq)) {
    case kReserve:
        game.AiDivCheckReserves(hq);
        break;
    case kObjective:
    case kQuadrantObjective:
        game.AiDivEvalObj(hq);
        break;
    case kQuadrant:
        game.AiDivEvalQuad(hq);
        break;
    default:
        game.AiDivEvalLoc(hq);
        break;
    }
}

/* Without a play the division runs one against the nearest enemy
 * headquarters; with one it sends its brigades one per decision, then
 * follows its tactics and rallies. */
static void DivisionStep(VuxUnit* hq) {
    if (!game.AiDivHasPlay(hq)) {
        VuxUnit* enemy = NearestEnemyHq(hq);
        if (enemy)
            game.AiDivRunPlay(hq, hq, game.AiUnitId(enemy));
        return;
    }
    if (SendNextBrigade(hq))
        return;
    TacticsStep(hq);
    game.AiDivRally(hq);
}

/* An artillery commander asks his division for ground once per play, when
 * his play order has come and he stands still; a new play lets him ask
 * again. */
static void SeekGround(VuxUnit* hq) {
    VuxUnit* division = game.AiUnitSuperior(hq);
    if (!division || !game.AiDivHasPlay(division)) {
        game.AiHqAiValueA(hq, 1, 0);
        return;
    }
    if (game.AiHqAiValueA(hq, 0, 0) || !game.AiHqHasOrder(hq) || game.AiUnitIsMoving(hq, 0))
        return;
    game.AiHqAiValueA(hq, 1, 1);
    game.AiArtyOffBestGround(hq, kGroundRadius, 0);
}

/* Headquarters of every level. One that is gone, captured, withdrawing or
 * on an attack march (script events answer true) decides nothing more. */
VUX_AI_EXPORT int32_t VuxDemoCommand(int32_t ticks, VuxUnit* unit) {
    (void)ticks;
    if (!unit || !game.AiHqRunScriptEvents || !game.AiUnitIsCommander(unit))
        return 1;
    if (game.AiHqRunScriptEvents(unit))
        return 0;
    if (IsHigherCommand(unit)) {
        ReviewTactics(unit);
        if (IsDivision(unit))
            DivisionStep(unit);
        return 0;
    }
    game.AiHqCheckTrouble(unit);
    if (game.AiUnitKind(unit) == kBranchArtillery)
        SeekGround(unit);
    ApplyStandingOrders(unit);
    return 0;
}
