/*
 * Picks the icon a unit shows on the 2D map, turns it into a frame of the icon sheet and draws it
 * through a sink. DrawUnitMapIcon runs the chain: UnitMapIconKind chooses a kind unless the caller
 * gives one, MapIconFrame places it in the army's block, and the sink receives the valid frames.
 * MapOverlayLevel and MapLevelDistanceSq separately tell an overlay pass how much to show, judged
 * by the options and the replay and debug state.
 */
#include "game/battle/MapIcons.h"

#include "engine/core/QVEngine.h"
#include "engine/core/QVGraphics.h"
#include "engine/scene/QVEntity.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/Options.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/units/CUnit.h"

#include <algorithm>
#include <array>

namespace {

// Map level of difficulties 0 to 6; 7 takes the custom option.
constexpr std::array<int32_t, 7> kMapLevel = {0, 2, 2, 3, 3, 4, 4};
// How far from the player's own unit levels 1 and 3 show units, in yards.
constexpr int32_t kLevel1Yards = 500;
constexpr int32_t kLevel3Yards = 400;
constexpr int kMoraleAttribute = 8;
constexpr int32_t kLowMoraleLevel = 3;

// The count must not exceed the number of levels in the key.
bool AllSet(const OobKey& key, int count) {
    return std::all_of(key.levels, key.levels + count, [](uint8_t b) { return b != 0; });
}

int32_t CommanderKind(const CUnit& unit) {
    if (!unit.m_superior)
        return kIconTopCommander;
    if (OobKey::IsLevel(unit.m_key, 2))
        return kIconBrigade;
    if (OobKey::IsLevel(unit.m_key, 3))
        return kIconDivision;
    // Reached only by a commander with a superior whose key is of neither level 2 nor level 3. One
    // with a gap in its first five levels falls through to the top commander's icon.
    if (AllSet(unit.m_key, 5))
        return kIconLowCommander;
    return kIconTopCommander;
}

int32_t ArmKind(const CUnit& unit) {
    const bool commandable = unit.PlayerCanCommand();
    switch (unit.BranchType()) {
    case kBranchArtillery:
        return commandable ? kIconArtilleryCommandable : kIconArtillery;
    case kBranchCavalry:
        return commandable ? kIconCavalryCommandable : kIconCavalry;
    // Any branch that is neither artillery nor cavalry is drawn as infantry.
    default:
        return commandable ? kIconInfantryCommandable : kIconInfantry;
    }
}

} // namespace

// The first match wins, so the order is a rule. The unseen test stands before all tests of type
// and morale, or the icon would give away what a hidden enemy is. Commanders, wagons and couriers
// return before the morale test and so do not show low morale.
int32_t UnitMapIconKind(const CUnit& unit, bool checkVisibility) {
    if (OobKey::Equals(unit.m_key, App.playerKey))
        return kIconOwnUnit;
    // While the player's key has no side (0), no unit counts as an enemy and none is hidden.
    const uint8_t side = App.playerKey.levels[0];
    if (checkVisibility && side != 0 && unit.m_key.levels[0] != side && !unit.m_seen)
        return kIconUnseenEnemy;
    if (unit.IsCommander())
        return CommanderKind(unit);
    if (unit.BranchType() == kBranchAmmunition)
        return kIconWagon;
    if (unit.BranchType() == kBranchCourier)
        return kIconCourier;
    if (unit.AttributeLevel(kMoraleAttribute) < kLowMoraleLevel)
        return kIconLowMorale;
    return ArmKind(unit);
}

int32_t MapIconFrame(const GfxSprite& sheet, int32_t army, int32_t kind) {
    if (army < 1 || kind < 0 || kind >= kMapIconsPerSide)
        return -1;
    // Army 2 with kind 4 gives 22 * 1 + 4 = 26, which fits a sheet of 44 frames; army 3 gives 48
    // and is refused. The 64-bit product keeps a large army number from overflowing.
    const int64_t frame = int64_t{kMapIconsPerSide} * (army - 1) + kind;
    const int64_t frames = std::max<int64_t>(1, int64_t{sheet.directions} * sheet.variants);
    return frame < frames ? static_cast<int32_t>(frame) : -1;
}

int32_t MapOverlayLevel() {
    if (App.replayMode || DebugAlphaOmega != 0)
        return 0;
    const int32_t difficulty = OptionValue("difficulty");
    // The custom option is returned as it stands, without a range check; a difficulty outside the
    // table shows everything.
    if (difficulty == kCustomDifficulty)
        return OptionValue("minimap");
    if (difficulty < 0 || static_cast<size_t>(difficulty) >= kMapLevel.size())
        return 0;
    return kMapLevel[static_cast<size_t>(difficulty)];
}

FixedPos MapLevelDistanceSq(int32_t level) {
    if (level == 1)
        return YardDistanceSq(kLevel1Yards);
    if (level == 3)
        return YardDistanceSq(kLevel3Yards);
    return FixedPos{};
}

void EngineMapIconSink::DrawIcon(GfxSprite* sheet, const SpriteRect& rect, int32_t frame,
                                 float depth) {
    GfxSprite::DrawOverlay(sheet, rect, frame, depth);
}

bool EngineMapIconSink::SelectIcon(GfxSprite* sheet, int32_t frame) {
    return GfxSprite::SelectFrame(sheet, frame, false) != nullptr;
}

// SelectIcon must have succeeded on the same sheet first, because this draws whatever picture the
// sheet's entity holds. Sheet and entity must not be null.
void EngineMapIconSink::ShowSelected(GfxSprite* sheet, const SpriteRect& rect, float depth) {
    sheet->entity->ShowOverlayExact(rect.left, rect.top, rect.right, rect.bottom, depth);
}

void EngineMapIconSink::Outline(const SpriteRect& rect) {
    Quorvane::QVGraphics& graphics = QV.graphics;
    graphics.SetColor(Quorvane::QVGraphics::MakeColor(0, 0, 0));
    graphics.HLine(rect.left, rect.right, rect.top);
    graphics.HLine(rect.left, rect.right, rect.bottom);
    graphics.VLine(rect.left, rect.top, rect.bottom);
    graphics.VLine(rect.right, rect.top, rect.bottom);
}

void DrawUnitMapIcon(int32_t kind, const CUnit& unit, float depth, const SpriteRect& rect,
                     GfxSprite* sheet, bool checkVisibility, MapIconSink& sink) {
    if (!sheet)
        return;
    // The automatic kind is -1, which MapIconFrame refuses, so it has to be resolved before the
    // frame is computed.
    if (kind == kIconAutomatic)
        kind = UnitMapIconKind(unit, checkVisibility);
    const int32_t frame = MapIconFrame(*sheet, unit.m_key.levels[0], kind);
    if (frame >= 0)
        sink.DrawIcon(sheet, rect, frame, depth);
}
