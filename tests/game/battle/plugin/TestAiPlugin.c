/* A plug-in for the tests only: it drives the callbacks through the table it
 * copied and hands over well-formed or hostile data arrays on request. */
#include "plugins/include/vux_ai.h"

#include <string.h>

/* The mode picks what VuxInit hands over: good arrays, arrays without an end, arrays with bad
   entries, or nothing. TestAiSetMode takes any number, and one outside these four acts as the
   normal mode. */
enum { kModeNormal, kModeNoEnd, kModeBadData, kModeEmpty };

/* All the checks call through this copy. It is zero until VuxInit has run, so none of the
   functions that use it may be called earlier. */
static VuxAiCallbackTable table;
static int mode = kModeNormal;
static int initCount = 0;

/* Each array has one record more than its data, for the end mark. They are static because the
   host's table points to them after VuxInit returns. */
static VuxPlayRecord plays[3];
static VuxPersonality personalities[4];
static VuxOrderRecord orders[4];
static char longName[1000];

/* Hostile arrays without an end mark, as long as the game's walk limit. */
static VuxPlayRecord endlessPlays[VUX_AI_MAX_RECORDS];
static VuxPersonality endlessPersonalities[VUX_AI_MAX_RECORDS];
static VuxOrderRecord endlessOrders[VUX_AI_MAX_RECORDS];

static void SetStandingOrder(VuxPersonality* p, int n, int code, int band, int morale) {
    /* Each order takes three values from index 35 on, with one index skipped after the fourth: n =
       3 fills 44 to 46, and n = 4 starts at 48, not 47. */
    int at = 35 + n * 3 + (n > 3 ? 1 : 0);
    p->values[at] = (int16_t)code;
    p->values[at + 1] = (int16_t)band;
    p->values[at + 2] = (int16_t)morale;
}

static void FillNormal(void) {
    /* The arrays are cleared first because an earlier call in another mode may have left bad
       entries in them. */
    memset(plays, 0, sizeof plays);
    plays[0].value = 100;
    plays[1].value = 300;
    plays[2].value = -1;
    memset(personalities, 0, sizeof personalities);
    for (int i = 0; i < 3; ++i) {
        personalities[i].values[0] = (int16_t)(10 * (i + 1));
        personalities[i].values[9] = 100;
        personalities[i].values[6] = 50;
        /* A code of -1 closes the list of standing orders, so each personality starts with none.
           The second one then has its mark overwritten by two orders and a new mark in third
           place. */
        SetStandingOrder(&personalities[i], 0, -1, 0, 0);
    }
    SetStandingOrder(&personalities[1], 0, 1, 2, 0);
    SetStandingOrder(&personalities[1], 1, 7, 4, 3);
    SetStandingOrder(&personalities[1], 2, -1, 0, 0);
    memset(orders, 0, sizeof orders);
    orders[0].name = "attack";
    orders[0].textKey = "IDS_TestAttack";
    orders[0].value = 300;
    orders[1].name = "Hold";
    orders[1].value = 100;
    orders[2].name = "support";
    orders[2].value = 200;
}

static void FillBadData(void) {
    /* Starts from good data so that only the chosen entries are bad: a code of 999, a band of 7, a
       name of 999 letters and a null name. The plays and the second personality stay well formed. */
    FillNormal();
    SetStandingOrder(&personalities[0], 0, 999, 0, 0);
    SetStandingOrder(&personalities[2], 0, 1, 7, 0);
    /* The last byte is left alone and stays zero, so the name is over-long but still terminated. */
    memset(longName, 'n', sizeof longName - 1);
    orders[1].name = longName;
    orders[2].name = NULL;
}

static void FillEndless(void) {
    for (int i = 0; i < VUX_AI_MAX_RECORDS; ++i) {
        /* None of the values written here can be read as an end: play values count up from 0 and
           so miss -1, and each order has a name. */
        endlessPlays[i].value = i;
        endlessPersonalities[i].values[0] = (int16_t)(i + 1);
        endlessPersonalities[i].values[35] = -1;
        endlessOrders[i].name = "again";
    }
}

VUX_AI_EXPORT int32_t VuxAbiVersion(void) {
    return VUX_AI_ABI_VERSION;
}

VUX_AI_EXPORT void VuxInit(VuxAiCallbackTable* t) {
    /* Copied before the arrays are set, so the copy keeps the array pointers the host passed in.
       In the empty mode the host's table is left just as it came. */
    table = *t;
    ++initCount;
    if (mode == kModeEmpty) {
        return;
    }
    if (mode == kModeNoEnd) {
        FillEndless();
        t->plays = endlessPlays;
        t->personalities = endlessPersonalities;
        t->orders = endlessOrders;
        return;
    }
    if (mode == kModeBadData) {
        FillBadData();
    } else {
        FillNormal();
    }
    t->plays = plays;
    t->personalities = personalities;
    t->orders = orders;
}

VUX_AI_EXPORT int32_t TestAiThink(int32_t ticks, VuxUnit* unit) {
    (void)unit;
    return ticks > 0 ? 1 : 0;
}

VUX_AI_EXPORT int32_t TestAiHold(int32_t ticks, VuxUnit* unit) {
    (void)ticks;
    (void)unit;
    return 0;
}

VUX_AI_EXPORT void TestAiSetMode(int32_t m) {
    /* Takes effect at the next VuxInit; arrays already handed over do not change. */
    mode = m;
}
VUX_AI_EXPORT int32_t TestAiInitCount(void) {
    return initCount;
}
VUX_AI_EXPORT const VuxAiCallbackTable* TestAiTable(void) {
    return &table;
}

/* Leaves the calling function with the number of the first check that fails. The numbers differ
   across the three groups (1 to 8, 20 to 28, 40 to 48), so the result alone names the check. */
#define CHECK(n, condition)                                                                        \
    if (!(condition))                                                                              \
    return n

static int CheckPointsAndBoxes(void) {
    VuxPoint* p = table.AiVecNew();
    CHECK(1, p && table.AiVecIsZero(p) == 1);
    /* 1.0 is 1 << 28, so 3 << 27 is 1.5. Reading -1.5 as a whole number must give -1, cut toward
       zero, not -2. */
    p->x = -((VuxFixed)3 << 27); /* -1.5 */
    CHECK(2, table.AiVecX(p) == -1 && table.AiVecIsZero(p) == 0);
    VuxPoint* q = table.AiVecNew();
    table.AiVecCopy(p, q);
    CHECK(3, table.AiVecEqual(p, q) == 1 && table.AiVecNotEqual(p, q) == 0);
    VuxBox* b = table.AiBoxNew();
    /* Both corners are the wrong way round. Normalizing must swap each axis by itself, giving (5,
       3)-(10, 20), in the same box. */
    table.AiBoxSet(b, 10, 20, 5, 3);
    CHECK(4, table.AiBoxNormalize(b) == b);
    CHECK(5, table.AiBoxX1(b, 0, 0) == 5 && table.AiBoxY1(b, 0, 0) == 3 &&
                 table.AiBoxX2(b, 0, 0) == 10 && table.AiBoxY2(b, 0, 0) == 20);
    table.AiBoxSet(b, 7, 9, 7, 1);
    table.AiBoxNormalize(b);
    CHECK(6, table.AiBoxX1(b, 0, 0) == 7 && table.AiBoxX2(b, 0, 0) == 7 &&
                 table.AiBoxY1(b, 0, 0) == 1);
    /* The second argument says whether to store the third. 0x100 has a zero low byte and must
       count as a plain read, so 7 is still there before the second call stores 55. */
    CHECK(7, table.AiBoxX1(b, 0x100, 55) == 7 && table.AiBoxX1(b, 1, 55) == 55);
    table.AiBoxSet(b, 2, 2, 6, 10);
    /* The centre of (2, 2)-(6, 10) is (4, 6), written into q, which is also the result. */
    CHECK(8, table.AiBoxCenter(b, q) == q && table.AiVecX(q) == 4 && table.AiVecY(q) == 6);
    table.AiVecFree(p);
    table.AiVecFree(q);
    table.AiBoxFree(b);
    return 0;
}

static int CheckCommandsAndPoses(void) {
    VuxCommand* c = table.AiCmdNew();
    CHECK(20, c && table.AiCmdUnitId(c, -1) == -1);
    CHECK(21, table.AiCmdType(c, 6) == 6 && table.AiCmdType(c, -1) == 6);
    /* Type -1 only reads, while 0 is a real type and must be stored over the 6. */
    CHECK(22, table.AiCmdType(c, 0) == 0 && table.AiCmdType(c, -1) == 0);
    VuxPoint* p = table.AiVecNew();
    p->x = (VuxFixed)12 << 28;
    VuxPoint* inside = table.AiCmdPoint(c, 1, p);
    /* With a zero flag the point passed in is ignored, so the second point still reads 0 although
       p holds 12. */
    CHECK(23, table.AiVecX(inside) == 12 && table.AiVecX(table.AiCmdPoint2(c, 0, p)) == 0);
    CHECK(24, table.AiCmdHasFlags(table.AiCmdSetFlags(c, 6), 2) == 1);
    CHECK(25, table.AiCmdHasFlags(table.AiCmdClearFlags(c, 2), 2) == 0);
    /* The text "stop" must turn into type 5, replacing the 0 left by check 22. */
    CHECK(26, table.AiCmdParse(c, "stop", 0, -1) == 1 && table.AiCmdType(c, -1) == 5);
    CHECK(27, table.AiCmdExtra(c, 9) == 9);
    VuxPose* pose = table.AiPoseNew();
    table.AiPoseDirection(pose)->y = (VuxFixed)1 << 28;
    CHECK(28, table.AiPoseHeading(pose) == 180 && table.AiPosePosition(pose) == &pose->position);
    table.AiPoseFree(pose);
    table.AiVecFree(p);
    table.AiCmdFree(c);
    return 0;
}

static int CheckGameQueries(void) {
    CHECK(40, table.AiRandom(5, 3, 3) == 3);
    CHECK(41, table.AiCampaignAiSide(0) == 0 && table.AiCampaignAiSide(1) == 0);
    /* Expects the host to run at 16 units per yard. */
    CHECK(42, table.AiYardsToUnits(10) == 160 && table.AiUnitsToYards(160) == 10);
    /* The result is 10 * 3 / 2 = 15, and a zero divisor gives 0. The next check wants a product
       too large for 32 bits held at INT32_MAX instead of wrapping. */
    CHECK(43, table.AiScaleRatio(10, 3, 0) == 0 && table.AiScaleRatio(10, 3, 2) == 15);
    CHECK(44, table.AiScaleRatio(INT32_MAX, 4, 1) == INT32_MAX);
    CHECK(45, table.AiUnitById(-1) == NULL && table.AiIsMultiplayer() == 0);
    CHECK(46, table.AiVecX(NULL) == 0 && table.AiBoxNormalize(NULL) == NULL &&
                  table.AiCmdType(NULL, 5) == 0);
    CHECK(47, table.AiUnitRout(NULL) == 0 && table.AiHqOrderName(NULL) == NULL);
    CHECK(48, table.AiScriptTrigger(1, 2, 3) == 0);
    return 0;
}

/* Returns 0 when every check passes, else the number of the first that failed; later groups are
   then not run. */
VUX_AI_EXPORT int32_t TestAiCheckEntries(void) {
    int failed = CheckPointsAndBoxes();
    if (failed == 0)
        failed = CheckCommandsAndPoses();
    if (failed == 0)
        failed = CheckGameQueries();
    return failed;
}

/* Queues a command with an over-long text at the current time and logs a
 * text that looks like a format. */
VUX_AI_EXPORT void TestAiQueueAndLog(void) {
    char text[300];
    memset(text, 't', sizeof text - 1);
    text[sizeof text - 1] = '\0';
    VuxCommand* c = table.AiCmdNew();
    table.AiCmdType(c, 5);
    table.AiCmdSetText(c, 1, text);
    table.AiCmdSetText(c, 2, NULL);
    table.AiQueueCommandAt(c, table.AiGameTime());
    /* Freed right after queuing, so the test relies on the queue keeping no pointer to this
       command. */
    table.AiCmdFree(c);
    /* No arguments go with the text, so the host must log it as it stands; used as a format, it
       would reach for values that were not passed. */
    table.AiLog("odd %s %n text");
}

/* Marks the open major objectives inside the box (x1, y1)-(x2, y2) into
 * `marks`, raises script event type 5 for location 0 (its answer into
 * `triggered`) and schedules a command an hour ahead; the query's answer. */
VUX_AI_EXPORT int32_t TestAiObjectives(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                       int32_t* marks, int32_t* triggered) {
    VuxBox* box = table.AiBoxNew();
    table.AiBoxSet(box, x1, y1, x2, y2);
    const int32_t any = table.AiMapLocationQuery(box, marks);
    table.AiBoxFree(box);
    *triggered = table.AiScriptTrigger(0, 0, 5);
    VuxCommand* c = table.AiCmdNew();
    table.AiCmdType(c, 5);
    table.AiQueueCommandAt(c, table.AiGameTime() + 1296000);
    table.AiCmdFree(c);
    return any;
}
