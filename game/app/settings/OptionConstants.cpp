/*
 * Derives the limits used by simulation, camera and drawing from the option rows and the game's
 * ini settings. LoadOptions drives it: before a battle it stores UnitsPerYard and then builds
 * everything, while during one it refreshes only the speed multiplier and the camera and clip
 * values. YardDistance and YardDistanceSq read tables filled by that full load, so it must come
 * first. Many distances are kept squared, ready to compare with squared lengths.
 */
#include "game/app/shared/Options.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/IniMap.h"
#include "game/map/BattleMap.h"

#include <algorithm>
#include <array>
#include <iterator>

OptionConstants OptionLimits;

namespace {

// The yard distances the simulation reads, plain and squared.
constexpr std::array<int32_t, 15> kYardValues = {5,  10,  15,  20,  30,  40,  50,  60,
                                                 75, 100, 125, 200, 300, 600, 1600};
constexpr std::array<int32_t, 10> kSquaredYardValues = {15,  40,  50,  75,  80,
                                                        100, 150, 200, 400, 500};
// Entry i is the converted form of entry i in the matching value list, and takes its size from
// that list.
std::array<FixedPos, kYardValues.size()> yardDistances;
std::array<FixedPos, kSquaredYardValues.size()> squaredYardDistances;

// A row's value as a fixed-point number.
FixedPos OptionFixed(const char* key) {
    return FixedPos::FromInt(OptionValue(key));
}

FixedPos Squared(FixedPos x) {
    return FixedMul(x, x);
}

// The view-radius presets: terrain window, sprite base, sprite far, far clip.
struct ViewPreset {
    int32_t terrainViewSize;
    int32_t spriteBase;
    int32_t spriteFar;
    int32_t viewDistance;
};
constexpr ViewPreset kViewPresets[4] = {
    {128, 100, 20000, 20000},
    {256, 100, 30000, 40000},
    {512, 100, 34000, 60000},
    {512, 100, 40000, 65000},
};

void ReadDebugSettings() {
    OptionLimits.debug3dLines = GameIniGetInt("Debug", "3dlines", 0);
    TheMap.showObjects = GameIniGetInt("Debug", "objects", 1);
    OptionLimits.aiCount = GameIniGetInt("Debug", "aicount", 40);
    OptionLimits.noAi = GameIniGetInt("Debug", "NoAI", 0);
    // The current value is the fallback, so a missing key keeps it. The floor of 5 applies either
    // way: 3 becomes 5.
    OptionLimits.losTicks = std::max(5, GameIniGetInt("Debug", "losticks", OptionLimits.losTicks));
    OptionLimits.mouseWheelReversed = GameIniGetInt("Options", "MouseWheelRev", 0) != 0;
    OptionLimits.numAiCouriers = GameIniGetInt("Options", "NumAICouriers", 2);
}

// The values that may change while a battle is loaded.
void DeriveCameraAndClip() {
    // Values below 51 are raised, so 20 gives 51 and a stored square of 2601.
    const int32_t transtree = std::max(51, OptionValue("transtree"));
    OptionLimits.treeTransparencySq = Squared(FixedPos::FromInt(transtree));
    OptionLimits.camForwardSpeed = OptionFixed("CamFwdSpeed");
    OptionLimits.camPanSpeed = OptionFixed("CamPanSpeed");
    OptionLimits.camRiseSpeed = OptionFixed("CamUpSpeed");
    OptionLimits.decorationScale = FixedPos::FromInt(100);
    // The row holds tenths: 25 becomes a step of 2.5.
    OptionLimits.camTurnStep = FixedDiv(OptionFixed("CamTurnSpeed"), FixedPos::FromInt(10));
    OptionLimits.objectClipSq = Squared(OptionFixed("ObjClip"));
    OptionLimits.treeClipSq = Squared(OptionFixed("TreeClip"));
    OptionLimits.unitClipSq = Squared(OptionFixed("UnitClip"));
}

// Goes from map units to yards, the reverse of the yard tables. At 10 units per yard, 100 units
// are 10 yards and give 100. UnitsPerYard must not be zero.
FixedPos YardsSquared(int32_t units) {
    return Squared(FixedDiv(FixedPos::FromInt(units), UnitsPerYard));
}

void DeriveViewPreset() {
    // Keeps the index inside the four presets; a setting of 7 uses the last.
    const int32_t index = std::clamp(OptionValue("visradius"), 0, 3);
    const ViewPreset& preset = kViewPresets[index];
    TheMap.terrainViewSize = preset.terrainViewSize;
    TheMap.viewDistance = preset.viewDistance;
    TheMap.worldWrap = OptionValue("worldwrap");
    OptionLimits.spriteFarSq = YardsSquared(preset.spriteFar);
    // The near edge lies 2000 units before the far one: 18000 and 20000 for the first preset.
    OptionLimits.spriteNearSq = YardsSquared(preset.spriteFar - 2000);
    OptionLimits.spriteBaseSq = YardsSquared(preset.spriteBase);
}

// At 10 units per yard, 75 yards are stored as 750 in the plain table, and 15 yards as 150
// squared, 22500, in the other.
void DeriveYardConstants() {
    for (size_t i = 0; i < kYardValues.size(); ++i) {
        yardDistances[i] = FixedPos::MulInt(UnitsPerYard, kYardValues[i]);
    }
    for (size_t i = 0; i < kSquaredYardValues.size(); ++i) {
        squaredYardDistances[i] = Squared(FixedPos::MulInt(UnitsPerYard, kSquaredYardValues[i]));
    }
}

template <size_t N>
FixedPos LookUpYards(const std::array<int32_t, N>& values, const std::array<FixedPos, N>& table,
                     int32_t yards, const char* kind) {
    const auto found = std::find(values.begin(), values.end(), yards);
    // Only exact entries are found; nothing is interpolated. A new distance must first be added to
    // the value list.
    if (found == values.end()) {
        Log("No %s yard constant for %d yards", kind, yards);
        return FixedPos{};
    }
    return table[static_cast<size_t>(std::distance(values.begin(), found))];
}

} // namespace

void LoadOptions(FixedPos unitsPerYard, bool readSettings) {
    OptionLimits.speedMulti = GameIniGetInt("Debug", "speedmulti", 1);
    // With a battle loaded, both arguments are ignored, and the yard scale, view preset and yard
    // tables stay as they were.
    if (BattleMapLoaded) {
        DeriveCameraAndClip();
        return;
    }
    // Must be set before the derive calls, which convert with it.
    UnitsPerYard = unitsPerYard;
    if (readSettings) {
        ReadDebugSettings();
    }
    DeriveCameraAndClip();
    DeriveViewPreset();
    DeriveYardConstants();
}

FixedPos YardDistance(int32_t yards) {
    return LookUpYards(kYardValues, yardDistances, yards, "plain");
}

// Has its own list: 80 is found here but not in YardDistance, and 60 the other way round.
FixedPos YardDistanceSq(int32_t yards) {
    return LookUpYards(kSquaredYardValues, squaredYardDistances, yards, "squared");
}
