// Unit icons on the 2D map widgets: which icon a unit shows, where it sits on
// the icon sheet, how much of the battle the difficulty lets the map show,
// and the drawing calls the map overlays make (through a sink, so that the
// overlay pass can be checked without a device).
#pragma once

#include "game/foundation/fixed/FixedPos.h"
#include "game/map/GfxSprite.h"

#include <cstdint>

class CUnit;

// Icon kinds: the frame of an icon within its side's block of the sheet.
enum MapIconKind : int32_t {
    kIconTopCommander = 0,
    kIconDivision = 1,
    kIconBrigade = 2,
    kIconLowCommander = 3,
    kIconInfantry = 4,
    kIconInfantryCommandable = 5,
    kIconWagon = 6,
    kIconCourier = 11,
    kIconUnseenEnemy = 12,
    kIconOwnUnit = 13,
    kIconDestination = 14,
    kIconObjectiveBox = 16,
    kIconLowMorale = 17,
    kIconArtillery = 18,
    kIconArtilleryCommandable = 19,
    kIconCavalry = 20,
    kIconCavalryCommandable = 21,
    kIconAutomatic = -1,
};

// Frames of one side's block on the icon sheet.
inline constexpr int32_t kMapIconsPerSide = 22;

// The icon the unit shows on the map; with `checkVisibility` an enemy of
// the player's side that is not seen shows the unseen-enemy icon.
int32_t UnitMapIconKind(const CUnit& unit, bool checkVisibility);
// The sheet frame of the kind for the army byte; -1 when it lies outside
// the sheet (army 0, or more armies than the sheet holds).
int32_t MapIconFrame(const GfxSprite& sheet, int32_t army, int32_t kind);

// How much the map shows: 0 everything where it is, 1-3 unseen enemies at
// their last-seen place (1 and 3 only near the player's own unit), 4 only
// the player's own unit, the current unit and the markers. The difficulty's
// level, the custom "minimap" at difficulty 7; 0 in replay playback and
// with the AlphaOmega debug switch.
int32_t MapOverlayLevel();
// The squared distance from the player's own unit within which map levels 1
// and 3 show units; 0 (no limit) for the other levels.
FixedPos MapLevelDistanceSq(int32_t level);

// Where the overlays go: the engine's 2D drawing, or a recording in tests.
class MapIconSink {
public:
    virtual ~MapIconSink() = default;
    // Frame n of the sheet scaled into the rectangle.
    virtual void DrawIcon(GfxSprite* sheet, const SpriteRect& rect, int32_t frame, float depth) = 0;
    // Makes frame n the sheet's picture for ShowSelected; false when it
    // cannot be drawn.
    virtual bool SelectIcon(GfxSprite* sheet, int32_t frame) = 0;
    // The selected picture at exactly the rectangle.
    virtual void ShowSelected(GfxSprite* sheet, const SpriteRect& rect, float depth) = 0;
    // A black outline: two horizontal and two vertical lines.
    virtual void Outline(const SpriteRect& rect) = 0;
};

// Draws through GfxSprite and the engine's 2D lines.
class EngineMapIconSink : public MapIconSink {
public:
    void DrawIcon(GfxSprite* sheet, const SpriteRect& rect, int32_t frame, float depth) override;
    bool SelectIcon(GfxSprite* sheet, int32_t frame) override;
    void ShowSelected(GfxSprite* sheet, const SpriteRect& rect, float depth) override;
    void Outline(const SpriteRect& rect) override;
};

// Draws the unit's icon (kind -1: chosen by UnitMapIconKind) of its army's
// block; nothing when the frame lies outside the sheet.
void DrawUnitMapIcon(int32_t kind, const CUnit& unit, float depth, const SpriteRect& rect,
                     GfxSprite* sheet, bool checkVisibility, MapIconSink& sink);
