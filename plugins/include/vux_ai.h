/*
 * The interface between the game and its unit AI plug-ins.
 *
 * A plug-in is a shared library in the "Modules" folder beside the game
 * program. It exports:
 *   int32_t VuxAbiVersion(void)   returns VUX_AI_ABI_VERSION of the header it
 *                                 was built with; a module without it, or
 *                                 with another version, is not loaded;
 *   void VuxInit(VuxAiCallbackTable* table)
 *                                 called once per rule-table load; copies the
 *                                 callbacks it needs (the table lives only
 *                                 during the call) and writes the three data
 *                                 pointers;
 *   one decision function per unit type (VuxAiFunc), named in unittype.csv:
 *                                 0 = the plug-in handled the unit, anything
 *                                 else = the game's own decision code goes on.
 *
 * Layout (64-bit): the three data pointers, then the 328 callbacks in the
 * order of VUX_AI_ENTRIES; an entry is never moved, removed or inserted in
 * the middle. Points, boxes and poses are plain records; commands, units,
 * plans, munitions and towns are opaque. Results that are truth values are
 * 0 or 1. Value objects come from the *New entries and go back through the
 * matching *Free entry, never through the plug-in's own allocator.
 *
 * The data the plug-in hands over stays owned by it and must stay valid
 * while it is loaded:
 *   plays          array of VuxPlayRecord ended by a negative value;
 *   personalities  array of VuxPersonality ended by a record whose id
 *                  (values[0]) is 0;
 *   orders         array of VuxOrderRecord ended by a null or empty name.
 * The game reads at most VUX_AI_MAX_RECORDS records of each and names up to
 * 255 characters.
 */
#ifndef VUX_AI_H
#define VUX_AI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Both plug-ins return this macro from VuxAbiVersion, so the number is fixed in each one when it
   is built, not when it is loaded. Raise it when a record or the table changes shape, or when an
   entry keeps its place but changes its parameters or meaning: the size checks below cannot see
   that last kind of change, and a plug-in built earlier would go on calling with the former
   signature. Raising it also shuts out every plug-in that has not been rebuilt. */
#define VUX_AI_ABI_VERSION 1
/* Written by hand and not counted from the list, so that the two can be checked against each
   other. The indexes run from 0 to 327. Appending an entry takes four steps together: the line at
   the end of VUX_AI_ENTRIES, this count, the literal table size in the checks below, and a
   decision on the interface version. */
#define VUX_AI_ENTRY_COUNT 328
/* The three arrays cross the interface as bare pointers without a length, so their end marker is
   what tells the reader where to stop; this cap only bounds the reading. The marker needs room of
   its own: DemoAi.c keeps three plays in an array of four, and five orders followed by a row of
   nulls. */
#define VUX_AI_MAX_RECORDS 4096
/* Names cross as plain character pointers, so neither the types nor the checks below hold a
   plug-in to this limit. A longer literal in an order record still compiles. */
#define VUX_AI_MAX_NAME 255
/* The most ints that AiMapLocationQuery writes. */
#define VUX_AI_MAX_OBJECTIVES 64
/* Entries and pairs of a play. */
#define VUX_AI_PLAY_ENTRIES 13
/* Three arms times two wings. The number is part of the binary layout: six pairs of 16 bytes make
   a play entry of 96 bytes, and a seventh pair would add 13 * 16 = 208 bytes to each play record,
   which the size check below refuses. */
#define VUX_AI_PLAY_PAIRS 6
/* One more than the highest index, 50. The standing orders start at 35 and take 5 * 3 values plus
   one for the chance of the fourth: 35 + 15 + 1 = 51. */
#define VUX_AI_PERSONALITY_VALUES 51

#if defined(__GNUC__)
/* Keeps the entry points visible to a lookup by name even when the plug-in is built with hidden
   visibility as its default. The macro sets visibility only, not linkage, and this header gives no
   prototypes for the exported functions: a plug-in written in C++ has to put extern "C" on its
   definitions itself, or their names are mangled and the lookup by plain name does not find them. */
#define VUX_AI_EXPORT __attribute__((visibility("default")))
#else
#define VUX_AI_EXPORT
#endif

/* A map coordinate: whole units times 2^28. */
typedef int64_t VuxFixed;

/* Coordinates are fixed point with 28 fraction bits: 1.5 units are stored as 402653184. Sums and
   differences can be taken directly, but a product of two coordinates carries 56 fraction bits and
   leaves only 7 bits for whole units in a signed 64-bit value: 11 * 11 = 121 still fits, 12 * 12 =
   144 overflows. For distances it is simpler to call AiVecDistanceYards, as DemoAi.c does when it
   tests whether a rider has arrived. */
typedef struct VuxPoint {
    /* A raw coordinate needs the full 64 bits. In an int32_t it would overflow from 8 units on,
       since 8 * 2^28 is 2^31, so do not narrow it without scaling it down first. */
    VuxFixed x;
    /* Same scale as x, and directly behind it with no gap, which gives the 16 bytes that boxes and
       poses build on. */
    VuxFixed y;
} VuxPoint;

/* Corner 1, corner 2; a plan step's box is left, top, right, bottom. */
typedef struct VuxBox {
    /* For a plan step's box, x here is the left edge and y the top. The type itself does not
       demand that this corner holds the smaller coordinates, so code that compares a point with
       the edges has to know where the box came from or put the corners in order first. */
    VuxPoint corner1;
    /* For a plan step's box, x is the right edge and y the bottom. AiBoxSet takes its four numbers
       in this same member order, x1, y1, x2, y2, but as int32_t and not as VuxFixed. */
    VuxPoint corner2;
} VuxBox;

/* A place and a direction together. The record is open, so a plug-in may read the members itself,
   as CampAi.c does, or go through AiPosePosition, as DemoAi.c does. Both plug-ins test a pose they
   get from AiUnitLocation for null before they use it, and new code should do the same. */
typedef struct VuxPose {
    /* CampAi.c hands out the address of this member as the point to march to. That is a pointer
       into the pose and not a copy, so it is good only as long as the pose is; CampAi.c uses it at
       once, within the same event, and does not keep it. */
    VuxPoint position;
    /* A direction stored as a vector and not as an angle. It shares the type of a map position, so
       the compiler will not object if the two are mixed up in a call that takes a VuxPoint. */
    VuxPoint facing;
} VuxPose;

/* An order under construction or carried by a courier. MarchTo in CampAi.c shows the full course:
   AiCmdNew, a test for null, the setters, AiUnitExecute, then AiCmdFree by the same function that
   made it. Records read with AiCourierOrder are different: they belong to the courier's load, and
   DemoAi.c releases them all at once with AiCourierFreeOrders after running them. */
typedef struct VuxCommand VuxCommand;
/* One type stands for line units, wagons, couriers, headquarters and campaign armies, so the
   compiler cannot catch a headquarters call made on a battery. The caller has to ask first:
   DemoAi.c tests AiUnitIsCommander before it treats a unit as a headquarters, AiUnitKind before
   the courier calls, and a non-null AiDivBox before the steps of a division. Pointers of this type
   are handles to pass back; AiUnitId and AiUnitById turn them into numbers and back. */
typedef struct VuxUnit VuxUnit;
/* Comes from the AiNew...Plan entries or from AiArmyPlan. Its steps are read by index, with
   AiPlanStepCount giving their number, and the step entries want the unit as well as the plan. The
   table has no Free entry for plans, so a plug-in has no call to give one back, and its own free()
   must not be used on it. */
typedef struct VuxPlan VuxPlan;
/* AiArtyMunitionForRange is the one entry that returns this type, and no entry accepts it. A
   plug-in can therefore test the pointer for null or compare it, but not look inside. */
typedef struct VuxMunition VuxMunition;
/* Also serves as the cursor of AiNextTown. NearestFreeTown in CampAi.c starts with a null town,
   passes the address of the same variable on each call and stops when the result is 0. It returns
   the first town that its side does not hold, so it depends on the walk giving the nearer towns
   first. */
typedef struct VuxTown VuxTown;

/* One pair of a play entry: a position index or role, and an order name. */
typedef struct VuxPlayPair {
    /* Eight bits wide, so a plug-in that computes the number as an int has to keep it within 0 to
       255; 256 would be stored as 0. The plays of DemoAi.c use 1 to 13. */
    uint8_t number;
    /* Spells out the gap that the alignment of the pointer would cause anyway: 1 + 7 = 8 bytes,
       then the pointer. DemoAi.c clears its plays with memset before filling them, so these bytes
       are zero there. */
    uint8_t spare[7];
    /* Refers to an order by its text and not by its place in the orders array, so a spelling
       mistake compiles without a word. In DemoAi.c each name used in a play also stands in the
       orders array. Only the pointer is stored, so the text has to live as long as the plug-in is
       loaded; string literals meet that, a buffer on the stack would not. */
    const char* order;
} VuxPlayPair;

/* Pairs: left and right infantry, left and right cavalry, left and right
 * artillery. */
typedef struct VuxPlayEntry {
    /* The index is 2 * arm + wing, with infantry 0, cavalry 1, artillery 2, and left 0, right 1:
       right cavalry is 2 * 1 + 1 = 3. The flank row of DemoAi.c, {3, 8, 7, 7, 10, 10}, thus gives
       left infantry 3, right infantry 8, both cavalry wings 7 and both artillery wings 10. */
    VuxPlayPair pairs[VUX_AI_PLAY_PAIRS];
} VuxPlayEntry;

/* A division play; the array is ordered by value. */
typedef struct VuxPlayRecord {
    /* Doubles as the end marker, and only a negative number ends the array. A record that was
       merely cleared has the value 0 and still counts as a play, which is why DemoAi.c writes -1
       into its fourth record after the memset. The plug-in has to write the records in order
       itself: DemoAi.c lists 250, 550, 850, then -1. */
    int32_t value;
    /* Fills the four bytes before the entries, whose pointers need 8-byte alignment. Naming the
       gap keeps the offset of the entries visible, and a check below holds it at 8. */
    int32_t spare;
    /* Stored inside the record and not behind a pointer, so a play is one block of 8 + 13 * 96 =
       1256 bytes. DemoAi.c fills all 13 entries of each play, giving entry 0 one set of numbers
       and order and the other twelve another; an entry left out would keep null order names from
       the memset. */
    VuxPlayEntry entries[VUX_AI_PLAY_ENTRIES];
} VuxPlayRecord;

/* values[0] id; [1], [2] artillery range factors in tenths; [6] second and
 * [9] first distance in yards; [7] standing flag; [17] most enemies in sight
 * for a standing order below band 4; [34] preferred formation index; [35-50]
 * five standing orders of command code, range band 0-4 and minimum morale
 * (the fourth adds a chance in percent); a code of -1 ends them. */
typedef struct VuxPersonality {
    /* The three values of standing order n start at 35 + 3n, plus 1 for the last order, because
       the chance of the fourth sits between them. The starts are therefore 35, 38, 41, 44 and 48,
       with the chance at 47; SetOrder in DemoAi.c computes exactly this. A cleared slot holds code
       0, which is not the end code, so InitPersonality writes -1 into all five slots before any
       order is set. A cleared record as a whole has the id 0 and so ends the array. */
    int16_t values[VUX_AI_PERSONALITY_VALUES];
} VuxPersonality;

/* The members fill 32 bytes with no padding: two pointers, two 16-bit numbers, three phase ids and
   six single bytes. DemoAi.c initialises its rows by position, so moving a member, or swapping two
   of the same type, would shift meanings in those rows without an error from the compiler and
   without tripping the size check. */
typedef struct VuxOrderRecord {
    /* The key by which a play pair asks for this order, and at the same time the end marker of the
       array: a row without a name hides every row after it. The text stays in the plug-in's
       memory, so it must not be a temporary. */
    const char* name;
    /* A language key, shown translated. */
    const char* textKey;
    /* Strength on the 0-1000 scale of attribute 5. */
    int16_t value;
    /* Sits at offset 18, right behind the strength, and has the same type, so the two are easy to
       swap in a positional row. The demo rows carry 3, 2, 1, 0 and 0 here from Attack down to
       Reserve. */
    int16_t field;
    /* Personality ids of the three phases. */
    int16_t phases[3];
    /* First of six single bytes at offsets 26 to 31. They bring the record to a multiple of 8,
       which the pointers at its head require, so a seventh byte would not cost one byte but grow
       the record to 40. */
    uint8_t flag;
    /* The second of the six numbers that close a demo row; DemoAi.c sets it for Hold and Reserve
       and leaves it 0 in the other orders. */
    uint8_t hold;
    /* Zero in each demo row, but still written out there, because the members after it are reached
       only by position. */
    uint8_t flag2;
    /* Among the demo orders only Reserve sets this. The phase ids are filled in there all the
       same, as {1, 1, 1}. */
    uint8_t fixedPersonality;
    /* In a demo row this is the last number but one; again only Reserve sets it. */
    uint8_t noFormationRequest;
    /* Last number of a row and last byte of the record, at offset 31. Support is the one demo
       order that sets it, so its row ends in 1 where the others end in 0. */
    uint8_t keepOnNewOrder;
} VuxOrderRecord;

/* X(index, result, name, parameters) for every callback, in table order. */
/* clang-format off */
#define VUX_AI_ENTRIES(X)                                                                         \
    /* Points and boxes */                                                                        \
    X(0, VuxPoint*, AiVecNew, (void))                                                             \
    X(1, void, AiVecCopy, (VuxPoint* src, VuxPoint* dst))                                         \
    X(2, void, AiVecFree, (VuxPoint* point))                                                      \
    X(3, int32_t, AiVecEqual, (VuxPoint* a, VuxPoint* b))                                         \
    X(4, int32_t, AiVecNotEqual, (VuxPoint* a, VuxPoint* b))                                      \
    X(5, int32_t, AiVecDistanceYards, (VuxPoint* a, VuxPoint* b))                                 \
    X(6, int32_t, AiVecSquaredDistance, (VuxPoint* a, VuxPoint* b))                               \
    X(7, int32_t, AiVecIsZero, (VuxPoint* point))                                                 \
    X(8, int32_t, AiVecX, (VuxPoint* point))                                                      \
    X(9, int32_t, AiVecY, (VuxPoint* point))                                                      \
    X(10, VuxBox*, AiBoxNew, (void))                                                              \
    X(11, void, AiBoxCopy, (VuxBox* src, VuxBox* dst))                                            \
    X(12, void, AiBoxFree, (VuxBox* box))                                                         \
    X(13, void, AiBoxSet, (VuxBox* box, int32_t x1, int32_t y1, int32_t x2, int32_t y2))          \
    X(14, int32_t, AiBoxX1, (VuxBox* box, int32_t set, int32_t v))                                \
    X(15, int32_t, AiBoxY1, (VuxBox* box, int32_t set, int32_t v))                                \
    X(16, int32_t, AiBoxX2, (VuxBox* box, int32_t set, int32_t v))                                \
    X(17, int32_t, AiBoxY2, (VuxBox* box, int32_t set, int32_t v))                                \
    X(18, VuxBox*, AiBoxNormalize, (VuxBox* box))                                                 \
    X(19, VuxPoint*, AiBoxCenter, (VuxBox* box, VuxPoint* out))                                   \
    /* Command records */                                                                         \
    X(20, VuxCommand*, AiCmdNew, (void))                                                          \
    X(21, void, AiCmdCopy, (VuxCommand* src, VuxCommand* dst))                                    \
    X(22, void, AiCmdFree, (VuxCommand* command))                                                 \
    X(23, int32_t, AiCmdType, (VuxCommand* command, int32_t v))                                   \
    X(24, int32_t, AiCmdArg, (VuxCommand* command, int32_t v))                                    \
    X(25, int32_t, AiCmdUnitId, (VuxCommand* command, int32_t v))                                 \
    X(26, VuxPoint*, AiCmdPoint, (VuxCommand* command, int32_t set, VuxPoint* v))                 \
    X(27, VuxPoint*, AiCmdPoint2, (VuxCommand* command, int32_t set, VuxPoint* v))                \
    X(28, int32_t, AiCmdExtra, (VuxCommand* command, int32_t v))                                  \
    X(29, void, AiCmdSetText, (VuxCommand* command, int32_t kind, const char* text))              \
    X(30, VuxCommand*, AiCmdSetFlags, (VuxCommand* command, int32_t bits))                        \
    X(31, VuxCommand*, AiCmdClearFlags, (VuxCommand* command, int32_t bits))                      \
    X(32, int32_t, AiCmdHasFlags, (VuxCommand* command, int32_t bits))                            \
    X(33, int32_t, AiCmdParse,                                                                    \
        (VuxCommand* command, const char* text, int32_t arg, int32_t unitId))                     \
    /* Poses */                                                                                   \
    X(34, VuxPose*, AiPoseNew, (void))                                                            \
    X(35, void, AiPoseCopy, (VuxPose* src, VuxPose* dst))                                         \
    X(36, void, AiPoseFree, (VuxPose* pose))                                                      \
    X(37, VuxPoint*, AiPosePosition, (VuxPose* pose))                                             \
    X(38, VuxPoint*, AiPoseDirection, (VuxPose* pose))                                            \
    X(39, int32_t, AiPoseHeading, (VuxPose* pose))                                                \
    X(40, int32_t, AiPoseAngleTo, (VuxPose* pose, VuxPoint* point, int32_t flag))                 \
    /* Game-wide queries and the command queue */                                                 \
    X(41, int32_t, AiRandom, (int32_t tag, int32_t lo, int32_t hi))                               \
    X(42, int32_t, AiCampaignAiSide, (int32_t flag))                                              \
    X(43, int32_t, AiGameTime, (void))                                                            \
    X(44, int32_t, AiRangeSquaredSet, (void))                                                     \
    X(45, int32_t, AiYardsToUnits, (int32_t yards))                                               \
    X(46, int32_t, AiUnitsToYards, (int32_t units))                                               \
    X(47, int32_t, AiPlayOption, (void))                                                          \
    X(48, int32_t, AiOrderOption, (void))                                                         \
    X(49, int32_t, AiGameMode, (void))                                                            \
    X(50, int32_t, AiSideOption, (void))                                                          \
    X(51, int32_t, AiMapExtent, (void))                                                           \
    X(52, int32_t, AiScriptTrigger, (int32_t a, int32_t b, int32_t c))                            \
    X(53, int32_t, AiScaleRatio, (int32_t a, int32_t b, int32_t c))                               \
    X(54, int32_t, AiIsFrontTile, (VuxPoint* point))                                              \
    X(55, int32_t, AiMapLocationQuery, (VuxBox* box, int32_t* out))                               \
    X(56, int32_t, AiIsMultiplayer, (void))                                                       \
    X(57, void, AiLog, (const char* text))                                                        \
    X(58, void, AiQueueCommand, (VuxCommand* command))                                            \
    X(59, void, AiQueueCommandAt, (VuxCommand* command, int32_t time))                            \
    X(60, void, AiFindNearestFort, (VuxUnit* unit, int32_t yards, VuxPoint* out))                 \
    X(61, VuxUnit*, AiUnitById, (int32_t id))                                                     \
    X(62, VuxPlan*, AiNewRandomPlan, (void))                                                      \
    X(63, VuxPlan*, AiNewRandomPlanAlt, (void))                                                   \
    X(64, VuxPlan*, AiNewBoxPlan, (VuxBox* box))                                                  \
    X(65, int32_t, AiUnitCompassQuarter, (VuxUnit* unit, VuxUnit* other))                         \
    X(66, int32_t, AiCompassQuarterOf, (VuxUnit* unit, VuxPose* pose))                            \
    X(67, int32_t, AiFootprintsOverlap, (VuxUnit* a, VuxUnit* b))                                 \
    /* Units */                                                                                   \
    X(68, int32_t, AiUnitRout, (VuxUnit* unit))                                                   \
    X(69, VuxUnit*, AiUnitClearFollow, (VuxUnit* unit))                                           \
    X(70, int32_t, AiUnitChangeMorale, (VuxUnit* unit, int32_t v))                                \
    X(71, int32_t, AiUnitAddFatigue, (VuxUnit* unit, int32_t v))                                  \
    X(72, int32_t, AiUnitBelowStrength, (VuxUnit* unit))                                          \
    X(73, int32_t, AiUnitTypeParam, (VuxUnit* unit, int32_t n))                                   \
    X(74, VuxUnit*, AiUnitSetTargetUnit, (VuxUnit* unit, VuxUnit* target))                        \
    X(75, VuxUnit*, AiUnitTargetUnit, (VuxUnit* unit))                                            \
    X(76, VuxUnit*, AiUnitFollowUnit, (VuxUnit* unit))                                            \
    X(77, VuxUnit*, AiUnitFindSubordinateInState, (VuxUnit* unit))                                \
    X(78, int32_t, AiUnitAmmo, (VuxUnit* unit))                                                   \
    X(79, int32_t, AiUnitKeyByte, (VuxUnit* unit, int32_t n))                                     \
    X(80, int32_t, AiUnitPrimaryId, (VuxUnit* unit))                                              \
    X(81, int32_t, AiUnitState, (VuxUnit* unit))                                                  \
    X(82, int32_t, AiUnitMen, (VuxUnit* unit))                                                    \
    X(83, int32_t, AiUnitMoraleLevel, (VuxUnit* unit))                                            \
    X(84, int32_t, AiUnitPrevMoraleLevel, (VuxUnit* unit))                                        \
    X(85, int32_t, AiUnitLimberState, (VuxUnit* unit))                                            \
    X(86, int32_t, AiUnitKind, (VuxUnit* unit))                                                   \
    X(87, int32_t, AiUnitInitialMen, (VuxUnit* unit))                                             \
    X(88, int32_t, AiNearList2HasClosest, (VuxUnit* unit))                                        \
    X(89, int32_t, AiUnitBlockedTicks, (VuxUnit* unit))                                           \
    X(90, int32_t, AiUnitStateTime, (VuxUnit* unit))                                              \
    X(91, int32_t, AiUnitFigureCount, (VuxUnit* unit))                                            \
    X(92, int32_t, AiUnitMoraleTrend, (VuxUnit* unit))                                            \
    X(93, int32_t, AiUnitLeaderBonus, (VuxUnit* unit))                                            \
    X(94, int32_t, AiUnitSupportBonus, (VuxUnit* unit))                                           \
    X(95, int32_t, AiUnitModifierSum, (VuxUnit* unit, int32_t column))                            \
    X(96, int32_t, AiUnitShockTime, (VuxUnit* unit, int32_t v))                                   \
    X(97, int32_t, AiUnitGuardMode, (VuxUnit* unit, int32_t v))                                   \
    X(98, int32_t, AiUnitAiValue, (VuxUnit* unit, int32_t v))                                     \
    X(99, int32_t, AiUnitFormationSpacing, (VuxUnit* unit))                                       \
    X(100, int32_t, AiUnitFormationId, (VuxUnit* unit))                                           \
    X(101, int32_t, AiUnitTypeFormation, (VuxUnit* unit, int32_t n))                              \
    X(102, VuxPose*, AiUnitFormationAnchor, (VuxUnit* unit))                                      \
    X(103, VuxPose*, AiUnitLocation, (VuxUnit* unit))                                             \
    X(104, VuxPose*, AiUnitFacing, (VuxUnit* unit))                                               \
    X(105, VuxPose*, AiUnitDestination, (VuxUnit* unit))                                          \
    X(106, VuxPose*, AiUnitOwnDestination, (VuxUnit* unit))                                       \
    X(107, VuxPoint*, AiUnitMarkPoint, (VuxUnit* unit))                                           \
    X(108, int32_t, AiUnitFindNearestRoad,                                                        \
        (VuxUnit* unit, int32_t kind, int32_t yards, VuxPoint* out))                              \
    X(109, VuxUnit*, AiUnitSetMarkPoint, (VuxUnit* unit, VuxPoint* point))                        \
    X(110, int32_t, AiUnitIsArtillery, (VuxUnit* unit))                                           \
    X(111, int32_t, AiUnitCanMarch, (VuxUnit* unit))                                              \
    X(112, int32_t, AiUnitIsOffField, (VuxUnit* unit))                                            \
    X(113, int32_t, AiUnitEngaged, (VuxUnit* unit, int32_t v))                                    \
    X(114, int32_t, AiUnitIsMoving, (VuxUnit* unit, int32_t withSubordinates))                    \
    X(115, int32_t, AiUnitIsRouted, (VuxUnit* unit))                                              \
    X(116, int32_t, AiUnitViewBlocked, (VuxUnit* unit))                                           \
    X(117, int32_t, AiUnitNeedsToMove, (VuxUnit* unit))                                           \
    X(118, int32_t, AiUnitIsSteady, (VuxUnit* unit))                                              \
    X(119, int32_t, AiUnitIsPresent, (VuxUnit* unit))                                             \
    X(120, int32_t, AiUnitIsHuman, (VuxUnit* unit))                                               \
    X(121, int32_t, AiUnitNotDetached, (VuxUnit* unit))                                           \
    X(122, int32_t, AiUnitFlankHitRecently, (VuxUnit* unit))                                      \
    X(123, int32_t, AiUnitIsCommander, (VuxUnit* unit))                                           \
    X(124, int32_t, AiUnitIsAvailable, (VuxUnit* unit))                                           \
    X(125, int32_t, AiUnitWithin3Min, (VuxUnit* unit))                                            \
    X(126, int32_t, AiUnitHasCover, (VuxUnit* unit))                                              \
    X(127, int32_t, AiUnitHeightFireRecently, (VuxUnit* unit))                                    \
    X(128, int32_t, AiUnitWithin1Min, (VuxUnit* unit))                                            \
    X(129, int32_t, AiUnitInState10, (VuxUnit* unit))                                             \
    X(130, int32_t, AiUnitNoOrderCover, (VuxUnit* unit))                                          \
    X(131, int32_t, AiUnitSwitchAltClass, (VuxUnit* unit))                                        \
    X(132, int32_t, AiUnitCanEnter, (VuxUnit* unit, VuxPoint* point))                             \
    X(133, int32_t, AiUnitOrderValue, (VuxUnit* unit, int32_t code, int32_t value))               \
    X(134, int32_t, AiUnitOrder, (VuxUnit* unit, int32_t code, int32_t arg))                      \
    X(135, int32_t, AiUnitOrderToPoint, (VuxUnit* unit, int32_t code, VuxPoint* point))           \
    X(136, int32_t, AiUnitCanEngage, (VuxUnit* unit, VuxUnit* enemy, int32_t ignoreFormation))    \
    X(137, int32_t, AiUnitIsPassable, (VuxUnit* unit, VuxPoint* point))                           \
    X(138, int32_t, AiUnitCanEnterCell, (VuxUnit* unit, VuxPoint* point))                         \
    X(139, int32_t, AiUnitTileFree, (VuxUnit* unit, VuxPose* placement))                          \
    X(140, int32_t, AiManFlag3, (VuxUnit* unit, int32_t n))                                       \
    X(141, int32_t, AiManAlive, (VuxUnit* unit, int32_t n))                                       \
    X(142, int32_t, AiUnitFormationIs, (VuxUnit* unit, int32_t n))                                \
    X(143, int32_t, AiLeadManFacingRear, (VuxUnit* unit))                                         \
    X(144, int32_t, AiUnitCover, (VuxUnit* unit))                                                 \
    X(145, int32_t, AiUnitAttributeLevel, (VuxUnit* unit, int32_t i))                             \
    X(146, int32_t, AiUnitAttributeValue, (VuxUnit* unit, int32_t i))                             \
    X(147, int32_t, AiUnitTerrainValue, (VuxUnit* unit))                                          \
    X(148, int32_t, AiUnitTypeNumber, (VuxUnit* unit))                                            \
    X(149, int32_t, AiUnitHasWaypoints, (VuxUnit* unit))                                          \
    X(150, int32_t, AiUnitIsFortUnit, (VuxUnit* unit))                                            \
    X(151, int32_t, AiFormationFlag, (VuxUnit* unit))                                             \
    X(152, int32_t, AiUnitWheelTowardId, (VuxUnit* unit, int32_t id))                             \
    X(153, int32_t, AiUnitWheelToward, (VuxUnit* unit, VuxUnit* target))                          \
    X(154, int32_t, AiUnitTookCasualties, (VuxUnit* unit))                                        \
    X(155, int32_t, AiUnitFlag7, (VuxUnit* unit, int32_t n))                                      \
    X(156, int32_t, AiUnitVolleyState, (VuxUnit* unit))                                           \
    X(157, int32_t, AiUnitFlag5, (VuxUnit* unit, int32_t n))                                      \
    X(158, int32_t, AiUnitShaken, (VuxUnit* unit, int32_t n))                                     \
    X(159, int32_t, AiUnitAttackMarch, (VuxUnit* unit, int32_t n))                                \
    X(160, VuxUnit*, AiNearList2Rewind, (VuxUnit* unit))                                          \
    X(161, int32_t, AiNearList2Next, (VuxUnit* unit, VuxUnit** out, int32_t* yards))              \
    X(162, VuxUnit*, AiNearList1Rewind, (VuxUnit* unit))                                          \
    X(163, int32_t, AiNearList1Next, (VuxUnit* unit, VuxUnit** out, int32_t* yards))              \
    X(164, VuxUnit*, AiNearList3Rewind, (VuxUnit* unit))                                          \
    X(165, int32_t, AiNearList3Next, (VuxUnit* unit, VuxUnit** out, int32_t* yards))              \
    X(166, int32_t, AiUnitFindOpenSpot,                                                           \
        (VuxUnit* unit, VuxPose* placement, VuxPoint* out, int32_t flag))                         \
    X(167, void, AiUnitValidateRoute, (VuxUnit* unit))                                            \
    X(168, VuxUnit*, AiNearList2Closest, (VuxUnit* unit))                                         \
    X(169, void, AiNearList2Add, (VuxUnit* unit, VuxUnit* other, int32_t yards))                  \
    X(170, int32_t, AiNearList2ClosestYards, (VuxUnit* unit))                                     \
    X(171, int32_t, AiNearList2DistanceTo, (VuxUnit* unit, VuxUnit* other, int32_t* yards))       \
    X(172, int32_t, AiNearList1DistanceTo, (VuxUnit* unit, VuxUnit* other, int32_t* yards))       \
    X(173, int32_t, AiNearList1ClosestYards, (VuxUnit* unit))                                     \
    X(174, int32_t, AiUnitWeaponRange, (VuxUnit* unit))                                           \
    X(175, int32_t, AiUnitWeaponReach, (VuxUnit* unit))                                           \
    X(176, VuxUnit*, AiNearList1Closest, (VuxUnit* unit))                                         \
    X(177, VuxUnit*, AiNearList3Closest, (VuxUnit* unit))                                         \
    X(178, void, AiUnitPointLeft, (VuxUnit* unit, int32_t yards, VuxPoint* out))                  \
    X(179, void, AiUnitPointRight, (VuxUnit* unit, int32_t yards, VuxPoint* out))                 \
    X(180, void, AiUnitPointAhead, (VuxUnit* unit, int32_t yards, VuxPoint* out))                 \
    X(181, void, AiUnitPointBehind, (VuxUnit* unit, int32_t yards, VuxPoint* out))                \
    X(182, void, AiUnitSetMeleeTarget, (VuxUnit* unit, VuxUnit* c))                               \
    X(183, void, AiUnitSetFollowUnit, (VuxUnit* unit, VuxUnit* v))                                \
    X(184, void, AiUnitSetDestination, (VuxUnit* unit, VuxPose* placement))                       \
    X(185, void, AiUnitPlaceDestination, (VuxUnit* unit, VuxPose* placement))                     \
    X(186, int32_t, AiUnitExecute, (VuxUnit* unit, VuxCommand* command))                          \
    X(187, VuxUnit*, AiUnitSuperior, (VuxUnit* unit))                                             \
    X(188, VuxUnit*, AiUnitMeleeTarget, (VuxUnit* unit))                                          \
    X(189, void, AiUnitFollowPath, (VuxUnit* unit))                                               \
    X(190, int32_t, AiUnitCheckPath, (VuxUnit* unit))                                             \
    X(191, int32_t, AiCavMode, (VuxUnit* unit))                                                   \
    X(192, int32_t, AiCavValue, (VuxUnit* unit, int32_t v))                                       \
    X(193, int32_t, AiArtyFireTarget, (VuxUnit* unit))                                            \
    X(194, int32_t, AiArtyCommanderRange, (VuxUnit* unit))                                        \
    X(195, int32_t, AiArtyCommanderRange2, (VuxUnit* unit))                                       \
    X(196, void, AiArtyToggleLimber, (VuxUnit* unit))                                             \
    X(197, int32_t, AiArtyFixedMunition, (VuxUnit* unit))                                         \
    X(198, int32_t, AiArtyMunition, (VuxUnit* unit, int32_t v))                                   \
    X(199, VuxMunition*, AiArtyMunitionForRange, (VuxUnit* unit, int32_t yards, VuxUnit* target)) \
    X(200, int32_t, AiHqEnoughNearUnits, (VuxUnit* unit, int32_t* sqYards, int32_t n))            \
    X(201, int32_t, AiUnitWasEngaged, (VuxUnit* unit, int32_t v))                                 \
    X(202, int32_t, AiUnitId, (VuxUnit* unit))                                                    \
    X(203, int32_t, AiUnitOnSlowGround, (VuxUnit* unit))                                          \
    X(204, int32_t, AiWagonResupply, (VuxUnit* wagon, VuxUnit* unit))                             \
    X(205, int32_t, AiUnitNeedsResupply, (VuxUnit* unit, int32_t* shortfall))                     \
    X(206, int32_t, AiUnitIsActive, (VuxUnit* unit))                                              \
    X(207, int32_t, AiNearList3ClosestYards, (VuxUnit* unit))                                     \
    X(208, int32_t, AiNearList3Empty, (VuxUnit* unit))                                            \
    X(209, int32_t, AiUnitIsPlayers, (VuxUnit* unit))                                             \
    X(210, int32_t, AiUnitPlayerKeyMatch, (VuxUnit* unit))                                        \
    X(211, int32_t, AiUnitNoWaypoints, (VuxUnit* unit))                                           \
    X(212, int32_t, AiUnitPlayerCanCommand, (VuxUnit* unit))                                      \
    X(213, int32_t, AiUnitIsPlayerUnit, (VuxUnit* unit))                                          \
    X(214, int32_t, AiUnitTakeCommand, (VuxUnit* unit))                                           \
    X(215, int32_t, AiUnitLocked, (VuxUnit* unit))                                                \
    X(216, char*, AiUnitName, (VuxUnit* unit))                                                    \
    /* Headquarters */                                                                            \
    X(217, int32_t, AiHqUnitQualifies, (VuxUnit* hq, VuxUnit* unit, int32_t threshold))           \
    X(218, int32_t, AiHqOrderAllowsMove, (VuxUnit* hq, VuxUnit* unit))                            \
    X(219, int32_t, AiHqNeedsResupply, (VuxUnit* hq, VuxUnit* unit))                              \
    X(220, int32_t, AiHqNearestSupportPos,                                                        \
        (VuxUnit* hq, int32_t kind, VuxPoint* from, VuxPoint* out))                               \
    X(221, int32_t, AiHqOddsFavourable,                                                           \
        (VuxUnit* hq, int32_t subGiven, VuxUnit* enemy, VuxUnit* sub, int32_t effective))         \
    X(222, void, AiHqMapCornerTarget,                                                             \
        (VuxUnit* hq, VuxUnit* unit, VuxPoint* inout, int32_t force))                             \
    X(223, int32_t, AiHqAttribute5, (VuxUnit* hq))                                                \
    X(224, int32_t, AiHqOrderFrontageYards, (VuxUnit* hq))                                        \
    X(225, int32_t, AiHqPersonalityId, (VuxUnit* hq))                                             \
    X(226, void*, AiHqOrderData, (VuxUnit* hq))                                                   \
    X(227, int32_t, AiHqMemory, (VuxUnit* hq, int32_t i, int32_t v))                              \
    X(228, int32_t, AiHqPlaceUnit, (VuxUnit* hq, VuxUnit* unit, VuxPoint* out))                   \
    X(229, int32_t, AiHqPlaceUnitNear, (VuxUnit* hq, VuxUnit* unit, VuxPoint* out, VuxUnit* ref)) \
    X(230, int32_t, AiHqSpotAhead,                                                                \
        (VuxUnit* hq, VuxUnit* shooter, VuxPoint* out, VuxUnit* target))                          \
    X(231, int32_t, AiHqSpotInLine,                                                               \
        (VuxUnit* hq, VuxUnit* unit, VuxPoint* out, VuxPoint* facingOut))                         \
    X(232, VuxUnit*, AiHqPickEnemy, (VuxUnit* hq))                                                \
    X(233, VuxUnit*, AiHqEnemyInSight, (VuxUnit* hq, int32_t* yards))                             \
    X(234, int32_t, AiHqHasPersonality, (VuxUnit* hq))                                            \
    X(235, int32_t, AiHqObjectiveLost, (VuxUnit* hq))                                             \
    X(236, int32_t, AiHqSetOrder, (VuxUnit* hq, VuxCommand* command))                             \
    X(237, int32_t, AiHqRunScriptEvents, (VuxUnit* hq))                                           \
    X(238, int32_t, AiHqCheckTrouble, (VuxUnit* hq))                                              \
    X(239, int32_t, AiHqHasOrder, (VuxUnit* hq))                                                  \
    X(240, int32_t, AiHqIsEngaged, (VuxUnit* hq))                                                 \
    X(241, int32_t, AiHqAiValueA, (VuxUnit* hq, int32_t set, int32_t v))                          \
    X(242, int32_t, AiHqFormationId, (VuxUnit* hq))                                               \
    X(243, int32_t, AiHqTacticsCountdown, (VuxUnit* hq, int32_t set, int32_t v))                  \
    X(244, int32_t, AiHqTaskAreaSet, (VuxUnit* hq, int32_t set, int32_t v))                       \
    X(245, int32_t, AiHqRejoining, (VuxUnit* hq, int32_t set, int32_t v))                         \
    X(246, void, AiHqReportEnemySeen, (VuxUnit* hq))                                              \
    X(247, void, AiHqReportEngaged, (VuxUnit* hq))                                                \
    X(248, void, AiHqReEvalTactics, (VuxUnit* hq))                                                \
    X(249, void, AiHqTaskDone, (VuxUnit* hq))                                                     \
    X(250, int32_t, AiHqIsDeployed, (VuxUnit* hq))                                                \
    X(251, int32_t, AiHqRegimentEventRecent, (VuxUnit* hq))                                       \
    X(252, int32_t, AiHqTaskKind, (VuxUnit* hq))                                                  \
    X(253, int32_t, AiHqTaskIndex, (VuxUnit* hq))                                                 \
    X(254, VuxPoint*, AiHqTaskPoint, (VuxUnit* hq))                                               \
    X(255, char*, AiHqTaskLabel, (VuxUnit* hq))                                                   \
    X(256, int32_t, AiHqOrderField, (VuxUnit* hq))                                                \
    X(257, char*, AiHqCurrentOrderName, (VuxUnit* hq))                                            \
    X(258, int32_t, AiHqSubordinateCount, (VuxUnit* hq))                                          \
    X(259, VuxUnit*, AiHqSubordinate, (VuxUnit* hq, int32_t n))                                   \
    X(260, int32_t, AiHqBatteryCount, (VuxUnit* hq))                                              \
    X(261, VuxUnit*, AiHqBattery, (VuxUnit* hq, int32_t n))                                       \
    X(262, int32_t, AiHqDetachedCount, (VuxUnit* hq))                                             \
    X(263, VuxUnit*, AiHqDetached, (VuxUnit* hq, int32_t n))                                      \
    X(264, int32_t, AiHqObjectiveRadiusSq, (VuxUnit* hq))                                         \
    X(265, int32_t, AiHqObjectiveFlag, (VuxUnit* hq))                                             \
    X(266, VuxPoint*, AiHqObjectivePos, (VuxUnit* hq))                                            \
    X(267, int32_t, AiHqOrderFlag, (VuxUnit* hq))                                                 \
    X(268, int32_t, AiHqOrderPhase, (VuxUnit* hq, int32_t v))                                     \
    X(269, char*, AiHqOrderName, (VuxUnit* hq))                                                   \
    X(270, VuxUnit*, AiHqNearestTarget, (VuxUnit* hq, int32_t* yards, int32_t a))                 \
    X(271, VuxUnit*, AiHqTakePostBehind,                                                          \
        (VuxUnit* hq, int32_t preferDeployed, int32_t force, int32_t findOnly))                   \
    X(272, int32_t, AiHqWithdrawIfThreatened, (VuxUnit* hq))                                      \
    X(273, int32_t, AiHqHasDivisionPlan, (VuxUnit* hq))                                           \
    X(274, int32_t, AiHqOrderFlag2, (VuxUnit* hq))                                                \
    X(275, int32_t, AiHqOrderSubordinate,                                                         \
        (VuxUnit* hq, int32_t* yards, VuxUnit* enemy, VuxUnit* sub))                              \
    X(276, int32_t, AiHqIsHoldingObjective, (VuxUnit* hq))                                        \
    X(277, void, AiHqSendCourier,                                                                 \
        (VuxUnit* hq, VuxUnit* to, int32_t count, VuxCommand* records, int32_t dupCheck,          \
        const char* text))                                                                        \
    X(278, void, AiArtyOffBestGround, (VuxUnit* hq, int32_t radius, int32_t reEvaluate))          \
    X(279, int32_t, AiArtyOffGunsDeployed, (VuxUnit* hq))                                         \
    /* Divisions */                                                                               \
    X(280, void, AiDivRally, (VuxUnit* hq))                                                       \
    X(281, int32_t, AiDivHasPlay, (VuxUnit* hq))                                                  \
    X(282, VuxUnit*, AiDivClearPlay, (VuxUnit* hq))                                               \
    X(283, int32_t, AiDivValueA, (VuxUnit* hq, int32_t set, int32_t v))                           \
    X(284, int32_t, AiDivPlayValue, (VuxUnit* hq, int32_t n))                                     \
    X(285, void, AiDivEvalLoc, (VuxUnit* hq))                                                     \
    X(286, void, AiDivEvalQuad, (VuxUnit* hq))                                                    \
    X(287, void, AiDivEvalObj, (VuxUnit* hq))                                                     \
    X(288, void, AiDivCheckReserves, (VuxUnit* hq))                                               \
    X(289, int32_t, AiDivValueB, (VuxUnit* hq, int32_t set, int32_t v))                           \
    X(290, VuxPoint*, AiDivBox, (VuxUnit* hq, int32_t n))                                         \
    X(291, int32_t, AiDivByteA, (VuxUnit* hq, int32_t n, int32_t set, int32_t v))                 \
    X(292, int32_t, AiDivByteB, (VuxUnit* hq, int32_t n, int32_t set, int32_t v))                 \
    X(293, int32_t, AiDivListA, (VuxUnit* hq, int32_t n))                                         \
    X(294, int32_t, AiDivListB, (VuxUnit* hq, int32_t n))                                         \
    X(295, void, AiDivExecutePlay,                                                                \
        (VuxUnit* hq, int32_t set, int32_t n, int32_t ignored, int32_t b))                        \
    X(296, void, AiDivRunPlay, (VuxUnit* hq, VuxUnit* brigade, int32_t a))                        \
    X(297, int32_t, AiDivObjectiveBox, (VuxUnit* hq, VuxBox* out))                                \
    /* Armies and plan steps */                                                                   \
    X(298, VuxPlan*, AiArmyPlan, (VuxUnit* hq, int32_t set, VuxPlan* v))                          \
    X(299, int32_t, AiArmyListCount, (VuxUnit* hq))                                               \
    X(300, int32_t, AiArmyListItem, (VuxUnit* hq, int32_t n))                                     \
    X(301, int32_t, AiArmyQuarter, (VuxUnit* hq))                                                 \
    X(302, void, AiArmyListAdd, (VuxUnit* hq, int32_t v))                                         \
    X(303, int32_t, AiPlanStepKind, (VuxUnit* hq, VuxPlan* plan, int32_t n))                      \
    X(304, int32_t, AiPlanStepValue, (VuxUnit* hq, VuxPlan* plan, int32_t n))                     \
    X(305, int32_t, AiPlanStepCount, (VuxUnit* hq, VuxPlan* plan))                                \
    X(306, void, AiCorpsSendUnitTo, (VuxUnit* hq, VuxUnit* unit, VuxBox* box))                    \
    X(307, VuxBox*, AiPlanStepBox, (VuxUnit* unit, VuxPlan* plan, int32_t n))                     \
    /* Couriers */                                                                                \
    X(308, int32_t, AiCourierRecipientId, (VuxUnit* courier, int32_t set, int32_t v))             \
    X(309, int32_t, AiCourierOrderKind, (VuxUnit* courier, int32_t set, int32_t v))               \
    X(310, int32_t, AiCourierMark, (VuxUnit* courier, int32_t set, int32_t v))                    \
    X(311, char*, AiCourierMessage, (VuxUnit* courier))                                           \
    X(312, int32_t, AiCourierRiders, (VuxUnit* courier))                                          \
    X(313, int32_t, AiCourierOrderCount, (VuxUnit* courier, int32_t set, int32_t v))              \
    X(314, int32_t, AiCourierHasOrders, (VuxUnit* courier))                                       \
    X(315, VuxCommand*, AiCourierOrder, (VuxUnit* courier, int32_t n))                            \
    X(316, void, AiCourierFreeOrders, (VuxUnit* courier))                                         \
    X(317, void, AiCourierClear, (VuxUnit* courier))                                              \
    X(318, void, AiCourierShowMessage,                                                            \
        (VuxUnit* courier, int32_t intercepted, int32_t force, int32_t onDispatch))               \
    /* The sandbox campaign */                                                                    \
    X(319, VuxPoint*, AiTownPosition, (VuxTown* town))                                            \
    X(320, int32_t, AiSbcTownHolderSide, (VuxTown* town))                                         \
    X(321, int32_t, AiSbcObjectiveHoldTicks, (VuxTown* town))                                     \
    X(322, int32_t, AiNextTown, (VuxUnit* unit, VuxTown** inout, int32_t* yards))                 \
    X(323, VuxTown*, AiNearestTown, (VuxUnit* unit, int32_t* yards))                              \
    X(324, VuxTown*, AiFindTown, (void))                                                          \
    X(325, VuxTown*, AiFindTown2, (int32_t n))                                                    \
    X(326, void, AiSbcSetArmyData, (VuxUnit* unit, void* v))                                      \
    X(327, void*, AiSbcArmyData, (VuxUnit* unit))

/* clang-format on */

#define VUX_AI_DECLARE_ENTRY(index, result, name, parameters) result(*name) parameters;

/* Data goes both ways through this record: the callbacks come from the game, the three pointers at
   the head go back to it. Both plug-ins copy the whole struct in VuxInit and call through their
   copy later, since the given table does not outlast the call. Until then the static copy is all
   zero, so code that might run earlier needs a guard: DemoAi.c tests an entry for null, CampAi.c
   keeps a flag. */
typedef struct VuxAiCallbackTable {
    /* Has to be written into the table that was passed in; setting it in the plug-in's own copy
       would not reach the game. Only the address is handed over, so the array must be static or
       otherwise outlive VuxInit. DemoAi.c fills its plays first and stores the pointer afterwards.
       A plug-in without such data can leave the three pointers alone, as CampAi.c does. */
    const VuxPlayRecord* plays;
    /* Order records name personalities by id, not by place in this array. In DemoAi.c the ids 1, 2
       and 3 sit at the indexes 0, 1 and 2, so the two differ by one. */
    const VuxPersonality* personalities;
    /* Points at constant rows in DemoAi.c; the const here lets a plug-in offer a read-only array
       without a cast. */
    const VuxOrderRecord* orders;
    VUX_AI_ENTRIES(VUX_AI_DECLARE_ENTRY)
} VuxAiCallbackTable;

/* Takes no table, so the version can be asked for before anything whose layout depends on it
   changes hands. Keep this signature the same across versions, or a mismatch could not be detected
   in a reliable way. */
typedef int32_t (*VuxAbiVersionFunc)(void);
/* The table is not const because the plug-in writes its data pointers into it. As the call comes
   once per rule-table load, it can come again in the same process, and the function has to stand
   being repeated: DemoAi.c clears its plays and personalities and builds them anew, so a second
   call ends with the same contents as the first. */
typedef void (*VuxInitFunc)(VuxAiCallbackTable* table);
/* The result says who goes on with the unit, not whether anything was done. In DemoAi.c a rider
   still on its way gives 0, so that it is left running, while a wagon or a routed unit gives 1 and
   falls to the game's own code. A function found by name carries no type, so a definition with
   other parameters would still load and then misread its arguments; campaign functions have a
   separate type below for that reason. Both demo functions ignore the ticks. */
typedef int32_t (*VuxAiFunc)(int32_t ticks, VuxUnit* unit);
/* The campaign AI entry "VuxAIFunc" of "VuxCampAI": event, the army's
 * commanding unit (null when none) and the campaign's objective kind; the
 * result answers event 2 (248 fight, 249 retreat, -1 ask again). */
typedef int32_t (*VuxCampAiFunc)(int32_t event, VuxUnit* army, int32_t objectiveKind);

#ifdef __cplusplus
/* static_assert is a keyword in C++ from C++11 on, so a game or plug-in source in C++ needs no
   further header for the checks. */
#define VUX_AI_STATIC_ASSERT static_assert
#else
/* The C11 keyword. Plain static_assert was only a macro from assert.h in C before C23, and using
   this form spares the plug-ins that include. A C plug-in thus has to be built as C11 or later, or
   with a compiler that accepts the keyword as an extension. */
#define VUX_AI_STATIC_ASSERT _Static_assert
#endif

/* With 4-byte pointers the play pair, the order record and the whole table would shrink, and each
   side would look for entries in different places. The checks from here on run in every source
   that includes the header, so a compiler that lays a record out differently fails at build time
   and not in a call through a wrong pointer. */
VUX_AI_STATIC_ASSERT(sizeof(void*) == 8, "the interface is 64-bit");
/* Two 64-bit coordinates, 2 * 8. Boxes and poses are made of points, so a change here would show
   up in the next two checks as well. */
VUX_AI_STATIC_ASSERT(sizeof(VuxPoint) == 16, "point");
/* Two points, 2 * 16, with nothing between them. */
VUX_AI_STATIC_ASSERT(sizeof(VuxBox) == 32, "box");
/* Also two points, so a pose and a box have the same size. These checks could not tell one from
   the other; only the types in the entry signatures keep them apart. */
VUX_AI_STATIC_ASSERT(sizeof(VuxPose) == 32, "pose");
/* One byte for the number, seven spare and eight for the pointer. The size is also the step from
   one pair to the next within an entry. */
VUX_AI_STATIC_ASSERT(sizeof(VuxPlayPair) == 16, "play pair");
/* 8 bytes of head plus 13 entries of 6 pairs of 16 bytes: 8 + 13 * 6 * 16 = 1256. The reader steps
   through the array by this size, so a difference of a few bytes would spoil every record after
   the first. */
VUX_AI_STATIC_ASSERT(sizeof(VuxPlayRecord) == 1256, "play record");
/* 51 values of two bytes. The record holds nothing wider than 16 bits, so no padding follows and
   the next personality starts right at byte 102, even though that is not a multiple of 8. */
VUX_AI_STATIC_ASSERT(sizeof(VuxPersonality) == 102, "personality");
/* 16 for the pointers, 4 for the two numbers, 6 for the phases and 6 for the single bytes. */
VUX_AI_STATIC_ASSERT(sizeof(VuxOrderRecord) == 32, "order record");
/* Three pointers of 8 bytes and the callbacks behind them. This fails when a line is added to the
   list without raising the count, or the other way round. It says nothing about order: two swapped
   entries leave the size as it is. */
VUX_AI_STATIC_ASSERT(sizeof(VuxAiCallbackTable) == 24 + 8 * VUX_AI_ENTRY_COUNT, "table");
/* The same size as a plain number, 24 + 2624. The check above would still pass if list and count
   grew together; this one then stops the build until the number is changed as well, so that the
   interface cannot grow by accident. */
VUX_AI_STATIC_ASSERT(sizeof(VuxAiCallbackTable) == 2648, "table");
/* Entry 0 follows the three data pointers directly. A fourth data pointer put in front would move
   all callbacks by 8 bytes and be caught here. */
VUX_AI_STATIC_ASSERT(offsetof(VuxAiCallbackTable, AiVecNew) == 24, "first entry");
/* Entry 68 at byte 568. The size checks do not see an insertion that is made up for by a removal
   elsewhere; fixed points inside the table do, as long as the two changes lie on different sides
   of one of them. This one guards the entries before the units. */
VUX_AI_STATIC_ASSERT(offsetof(VuxAiCallbackTable, AiUnitRout) == 24 + 8 * 68, "unit entries");
/* Entry 217 at byte 1760, the second fixed point, which guards the unit entries between 68 and
   216. An exchange of two entries within one stretch still passes, so the order has to be kept by
   hand there. */
VUX_AI_STATIC_ASSERT(offsetof(VuxAiCallbackTable, AiHqUnitQualifies) == 24 + 8 * 217, "hq");
/* Entry 327 at byte 2640; its 8 bytes end at 2648, the size of the table. Appending a new entry
   leaves this check true, since existing entries keep their place, but the last index it names is
   then no longer the end of the table. */
VUX_AI_STATIC_ASSERT(offsetof(VuxAiCallbackTable, AiSbcArmyData) == 24 + 8 * 327, "last entry");
/* 4 bytes of value and 4 spare. Without the spare member the compiler would pad to the same
   offset, but widening the value to 64 bits and keeping the spare would push the entries to 16 and
   fail here. */
VUX_AI_STATIC_ASSERT(offsetof(VuxPlayRecord, entries) == 8, "play entries");
/* Behind the two text pointers, 2 * 8. A further pointer added among the names would be caught
   here. */
VUX_AI_STATIC_ASSERT(offsetof(VuxOrderRecord, value) == 16, "order value");
/* 16 + 2 + 2 + 3 * 2 = 26, the first of the single bytes. Together with the total of 32 this
   leaves exactly six bytes, one for each of the members from here to the end; their order among
   themselves is not checked. */
VUX_AI_STATIC_ASSERT(offsetof(VuxOrderRecord, flag) == 26, "order flags");

#ifdef __cplusplus
}
#endif

#endif
