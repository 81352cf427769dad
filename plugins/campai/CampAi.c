/* The campaign AI plug-in: each army of the other side marches toward the
 * goal its objective gives (the objective town, the nearest town it does
 * not hold, the nearest enemy, the enemy's start town) whenever something
 * happens to it, and accepts a battle when it has at least half the
 * opponent's men. The goal it marches to is kept as a small integer in the
 * army's data; the periodic event does not turn a march to a goal around. */
#include "plugins/include/vux_ai.h"

#include <stdint.h>

enum { kFight = 248, kRetreat = 249 };
enum { kRoadMarch = 44, kMarchFlags = 0x2 | 0x4 | 0x8 };
/* Objective kinds. */
enum { kTakeOneTown = 0, kTakeMostTowns = 1, kDestroyEnemy = 2, kTakeStartTown = 3 };
/* Goals kept in the army's data. */
enum {
    kGoalNone = 0,
    kGoalObjectiveTown = 1,
    kGoalFreeTown = 2,
    kGoalEnemy = 3,
    kGoalStartTown = 4
};
/* A town held by the plug-in's own side. */
enum { kHeldByUs = 1 };

static VuxAiCallbackTable table;
static int bound = 0;

VUX_AI_EXPORT int32_t VuxAbiVersion(void) {
    return VUX_AI_ABI_VERSION;
}

VUX_AI_EXPORT void VuxInit(VuxAiCallbackTable* given) {
    if (!given)
        return;
    table = *given;
    bound = 1;
}

/* The nearest town the side does not hold. */
static VuxTown* NearestFreeTown(VuxUnit* army) {
    VuxTown* town = 0;
    int32_t yards = 0;
    while (table.AiNextTown(army, &town, &yards)) {
        if (table.AiSbcTownHolderSide(town) != kHeldByUs)
            return town;
    }
    return 0;
}

static void MarchTo(VuxUnit* army, VuxPoint* point) {
    VuxCommand* command = table.AiCmdNew();
    if (!command)
        return;
    table.AiCmdType(command, kRoadMarch);
    table.AiCmdUnitId(command, table.AiUnitId(army));
    table.AiCmdSetFlags(command, kMarchFlags);
    table.AiCmdPoint(command, 1, point);
    table.AiUnitExecute(army, command);
    table.AiCmdFree(command);
}

/* The goal's point, and its kind in *goal; null when there is none. */
static VuxPoint* GoalPoint(VuxUnit* army, int32_t objective, int32_t* goal) {
    VuxTown* town = 0;
    if (objective == kTakeOneTown && (town = table.AiFindTown()) != 0) {
        *goal = kGoalObjectiveTown;
        return table.AiTownPosition(town);
    }
    if (objective == kTakeStartTown && (town = table.AiFindTown2(0)) != 0) {
        *goal = kGoalStartTown;
        return table.AiTownPosition(town);
    }
    if (objective == kDestroyEnemy) {
        VuxUnit* enemy = table.AiNearList1Closest(army);
        VuxPose* pose = enemy ? table.AiUnitLocation(enemy) : 0;
        if (pose) {
            *goal = kGoalEnemy;
            return &pose->position;
        }
    }
    town = NearestFreeTown(army);
    *goal = town ? kGoalFreeTown : kGoalNone;
    return town ? table.AiTownPosition(town) : 0;
}

static int32_t AnswerBattle(VuxUnit* army) {
    VuxUnit* opponent = table.AiNearList1Closest(army);
    if (!opponent)
        return kFight;
    return 2 * table.AiUnitMen(army) >= table.AiUnitMen(opponent) ? kFight : kRetreat;
}

VUX_AI_EXPORT int32_t VuxAIFunc(int32_t event, VuxUnit* army, int32_t objective) {
    if (!bound || !army)
        return event == 2 ? kFight : 0;
    if (event == 2)
        return AnswerBattle(army);
    /* The periodic nudge leaves a march to a goal alone: a town left behind
     * is free again and nearer, and turning back to it would never arrive. */
    if (event == 7 && table.AiSbcArmyData(army) != 0 && table.AiUnitIsMoving(army, 0))
        return 0;
    if (event == 0 || event == 1 || event == 3 || event == 7) {
        int32_t goal = kGoalNone;
        VuxPoint* point = GoalPoint(army, objective, &goal);
        if (point)
            MarchTo(army, point);
        table.AiSbcSetArmyData(army, (void*)(intptr_t)goal);
    }
    return 0;
}
