// Callbacks 41-67: game-wide queries, the command queue, forts, the unit
// roster and generated battle plans.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpSession.h"
#include "game/battle/AiGameState.h"
#include "game/battle/MapLocationQueries.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/CHex.h"
#include "game/map/Forts.h"
#include "game/units/AiCallbackTable.h"
#include "game/units/BattleScript.h"
#include "game/units/CUnit.h"
#include "game/units/UnitForts.h"
#include "game/units/UnitList.h"
#include "game/units/UnitPlacement.h"
#include "game/units/UnitRules.h"

#include <algorithm>
#include <climits>

// The one instance behind the extern declaration. Until scenario start or the campaign writes to
// it, readers see the defaults given in the struct.
AiGameState AiGame;

namespace {

// Plan counterpart to the unit handles. It only changes the pointer's type, so ownership does not
// move and null stays null.
VuxPlan* HandleOf(BattlePlan* plan) {
    return reinterpret_cast<VuxPlan*>(plan);
}

int32_t Random(int32_t tag, int32_t lo, int32_t hi) {
    return LoggedRand(lo, hi, tag);
}
// The side opposite the player's, or 0 outside a campaign or with a nonzero flag. Player side 1
// gives 2; any other value gives 1, including 0 when no side is the player's.
int32_t CampaignAiSide(int32_t flag) {
    if (flag != 0 || !AiGame.campaignRunning)
        return 0;
    return AiGame.playerKey.levels[0] == 1 ? 2 : 1;
}
int32_t GameTime() {
    return CurrentGameTime;
}
int32_t RangeSquaredSet() {
    return TruthOf(TheUnitList.visibilitySq.raw != 0);
}
// The result is a whole number, so converting to units and back through UnitsToYards need not
// return the starting figure exactly.
int32_t YardsToUnits(int32_t yards) {
    return WholeInt(FixedMul(FixedPos::FromInt(yards), UnitsPerYard));
}
int32_t UnitsToYards(int32_t units) {
    return WholeInt(FixedDiv(FixedPos::FromInt(units), UnitsPerYard));
}
int32_t PlayOption() {
    return AiGame.playOption;
}
int32_t OrderOption() {
    return AiGame.orderOption;
}
// A running session overrides the stored mode, so a mode kept from a loaded game cannot show
// through in multiplayer.
int32_t GameMode() {
    return MpSession ? 2 : AiGame.storedGameMode;
}
int32_t SideOption() {
    return AiGame.sideOption;
}
int32_t MapExtent() {
    return GetMapExtent();
}
int32_t ScriptTrigger(int32_t id, int32_t key, int32_t type) {
    return TheBattleScript.Trigger(id, key, type);
}
// Computes a * (b / c), with 0 instead of a division by zero. For a = 10, b = 3, c = 2 the ratio
// is 1.5 and the result 15.
int32_t ScaleRatio(int32_t a, int32_t b, int32_t c) {
    if (c == 0)
        return 0;
    const FixedPos ratio = FixedPos::DivInt(FixedPos::FromInt(b), c);
    // The raw ratio times a can outgrow 64 bits, hence the wide product. The division cuts toward
    // zero, so -7.5 becomes -7.
    const __int128 whole = static_cast<__int128>(ratio.raw) * a / FixedPos::One;
    // Clamping must come before the narrowing cast, or a result such as 3,000,000,000 would wrap
    // to a negative number instead of stopping at INT32_MAX.
    return static_cast<int32_t>(std::clamp<__int128>(whole, INT32_MIN, INT32_MAX));
}
int32_t IsFrontTile(VuxPoint* point) {
    return TruthOf(point && TheHex && TheHex->IsFrontTile(ReadPoint(point)));
}
int32_t MapLocationQuery(VuxBox* box, int32_t* out) {
    if (!box || !out || !TheMapLocations)
        return 0;
    const FixedVec2 a = ReadPoint(&box->corner1);
    const FixedVec2 b = ReadPoint(&box->corner2);
    // The caller may give any two opposite corners. (9, 2) and (4, 7) become the area 4, 2, 9, 7:
    // least x, least y, greatest x, greatest y.
    const FixedPos area[4] = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                              std::max(a.y, b.y)};
    // The span's length is fixed here and not taken from the caller, whose array must have room
    // for VUX_AI_MAX_OBJECTIVES numbers.
    return TruthOf(MarkMajorObjectivesInArea(*TheMapLocations, area,
                                             std::span<int32_t>(out, VUX_AI_MAX_OBJECTIVES)));
}
int32_t IsMultiplayer() {
    return TruthOf(MpSession != nullptr);
}
// The text is passed as an argument and not as the format, so a percent sign in it is logged as it
// stands.
void AiLog(const char* text) {
    if (text)
        Log("%s", text);
}
void QueueCommand(VuxCommand* command) {
    if (command)
        App.QueueCommands(1, CommandOf(command));
}
void QueueCommandAt(VuxCommand* command, int32_t time) {
    if (command)
        App.QueueCommandAt(time, *CommandOf(command));
}
void FindNearestFortFor(VuxUnit* unit, int32_t yards, VuxPoint* out) {
    if (!unit || !out)
        return;
    FixedVec2 found;
    // The distance stays in fixed point here, so it keeps the fraction that YardsToUnits would
    // lose by returning a whole number.
    FindNearestFort(FixedMul(FixedPos::FromInt(yards), UnitsPerYard), found, *UnitOf(unit));
    WritePoint(out, found);
}
VuxUnit* UnitById(int32_t id) {
    return HandleOf(TheUnitList.GetUnit(id));
}
VuxPlan* NewRandomPlan() {
    return HandleOf(UnitRules.battlePlans.NewRandomPlan());
}
VuxPlan* NewRandomPlanAlt() {
    return HandleOf(UnitRules.battlePlans.NewRandomPlanAlt());
}
VuxPlan* NewBoxPlan(VuxBox* box) {
    if (!box)
        return nullptr;
    return HandleOf(
        UnitRules.battlePlans.NewBoxPlan(ReadPoint(&box->corner1), ReadPoint(&box->corner2)));
}
// Only `unit` is tested here; `other` goes on to the unit's own method unchecked.
int32_t UnitCompassQuarter(VuxUnit* unit, VuxUnit* other) {
    return unit ? UnitOf(unit)->CompassQuarterOf(UnitOf(other)) : 0;
}
int32_t CompassQuarterOf(VuxUnit* unit, VuxPose* pose) {
    if (!unit)
        return 0;
    // A missing pose is a valid request and is passed on as null, while a missing unit gives 0.
    if (!pose)
        return CompassQuarter(nullptr, *UnitOf(unit));
    // The pose is a local copy whose address is lent for the length of the call only.
    const FixedPose at = ReadPose(pose);
    return CompassQuarter(&at, *UnitOf(unit));
}
int32_t FootprintsOverlap(VuxUnit* a, VuxUnit* b) {
    return TruthOf(a && b && CHex::FootprintsOverlap(UnitOf(a)->m_tiles, UnitOf(b)->m_tiles));
}

} // namespace

// Each entry must match its slot's signature, so a changed parameter list shows up as a compile
// error here.
void FillGameEntries(AiCallbackTable& t) {
    t.AiRandom = Random;
    t.AiCampaignAiSide = CampaignAiSide;
    t.AiGameTime = GameTime;
    t.AiRangeSquaredSet = RangeSquaredSet;
    t.AiYardsToUnits = YardsToUnits;
    t.AiUnitsToYards = UnitsToYards;
    t.AiPlayOption = PlayOption;
    t.AiOrderOption = OrderOption;
    t.AiGameMode = GameMode;
    t.AiSideOption = SideOption;
    t.AiMapExtent = MapExtent;
    t.AiScriptTrigger = ScriptTrigger;
    t.AiScaleRatio = ScaleRatio;
    t.AiIsFrontTile = IsFrontTile;
    t.AiMapLocationQuery = MapLocationQuery;
    t.AiIsMultiplayer = IsMultiplayer;
    t.AiLog = AiLog;
    t.AiQueueCommand = QueueCommand;
    t.AiQueueCommandAt = QueueCommandAt;
    t.AiFindNearestFort = FindNearestFortFor;
    t.AiUnitById = UnitById;
    t.AiNewRandomPlan = NewRandomPlan;
    t.AiNewRandomPlanAlt = NewRandomPlanAlt;
    t.AiNewBoxPlan = NewBoxPlan;
    t.AiUnitCompassQuarter = UnitCompassQuarter;
    t.AiCompassQuarterOf = CompassQuarterOf;
    t.AiFootprintsOverlap = FootprintsOverlap;
}
