// The battlefield's dressing: the trees planted over the brushes, the map's
// SOUNDS objects (buildings, fires, fort debris, sound sources), the
// casualty sprites that fallen men and wrecked guns leave behind and the
// campaign towns. Ground objects live in the coarse grid cells; animated
// ones in the decoration's pending list until they settle, expire or end.
#pragma once

#include "game/app/shared/SoundEffects.h"
#include "game/foundation/fixed/FixedVec.h"
#include "game/foundation/kdtree/KdTree.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct GfxSprite;
struct MapBrush;
struct SpritePlacement;
struct CampaignTown;
class CWFile;
class SaveArchive;

// Bits of MapSprite::flags.
enum MapSpriteFlag : uint8_t {
    kDecorSettled = 0x01,    // drawn in its last variant
    kDecorOneShot = 0x02,    // removed after its last variant
    kDecorSeeThrough = 0x04, // hidden near the camera, fading in with distance
    kDecorExpiring = 0x10,   // removed when its variant reaches 255
    kDecorThinned = 0x20,    // not drawn beyond the thinning distance
    kDecorDetailLow = 0x40,  // hidden by tree display modes 1 and 2
    kDecorDetailHigh = 0x80, // hidden by tree display mode 2
};

// One sprite instance on the map. x, height and z stay together: they are
// the position its sound follows.
struct MapSprite {
    uint8_t variant = 0;
    uint8_t flags = 0;
    uint8_t fortId = 0;
    int32_t phase = 0;
    int32_t damageThreshold = 0;
    FixedVec2 facing;
    float x = 0.0f;
    float height = 0.0f;
    float z = 0.0f;
    // Played once when the fort's damage first reaches damageThreshold.
    SfxEntry* fortSound = nullptr;
    GfxSprite* sprite = nullptr;
    GfxSprite* extraSprites[2] = {};
    // The instance of the object's own sound; it stops with the object.
    SfxHandle sound;

    // The sprite record through the archive; a loaded sprite is a settled
    // casualty in the last variant of its sprite.
    void Serialize(SaveArchive& archive);

    // Fills the record from one SOUNDS row; a row naming a town makes `town`.
    // True when the row's sprite was found.
    static bool ParseSoundsRow(MapSprite& ms, const std::string& row,
                               std::unique_ptr<CampaignTown>& town);
};

// A town of the campaign map: a SOUNDS object with a name and the rates at
// which units resting there recover.
struct CampaignTown {
    MapSprite* mapSprite = nullptr;
    // A language key.
    std::string name;
    // At most 255 characters each.
    std::string text1;
    std::string text2;
    // The corner of the cell of the road point nearest to the row's position.
    FixedVec2 position;
    int32_t cellX = 0;
    int32_t cellY = 0;
    int32_t fatigueRecovery = 0;
    int32_t moraleRecovery = 0;
    int32_t woundedRecovery = 0;
    // Unit attribute trainingSkill + 9.
    int32_t trainingSkill = 0;
};

// One battle's decorations.
class MapDecor {
public:
    MapDecor() = default;
    ~MapDecor();
    MapDecor(const MapDecor&) = delete;
    MapDecor& operator=(const MapDecor&) = delete;

    // Plants the forests, reads the map's SOUNDS objects and, unless
    // `skipCasualties`, the scenario's casfx.csv.
    void Load(bool skipCasualties);
    // Draws and animates the ground objects of the visible coarse cells and
    // the pending sprites; `ticks` elapsed since the previous frame.
    void Draw(int32_t ticks);

    // Adds the settled casualties of one casfx.csv copy (its first line a
    // header).
    void ReadCasualtyRows(CWFile& file);

    // The casualty sprites through the archive: those of the cells in grid
    // order, then the pending ones. Loading replaces them (and drops every
    // pending sprite).
    void SerializeCasualtySprites(SaveArchive& archive);

    // The first town (in cell order) of exactly that name, or null.
    CampaignTown* FindTown(const std::string& name) const;
    // Fills the list with the towns nearest the point; how many were found
    // (0 on a map without towns).
    int32_t FindTownsNear(FixedVec2 position, NearestList& list) const;
    // Whether the screen point lies over a town; with `buildTip` the town's
    // tip is written to the UI variables.
    bool TownTipAt(FixedVec2& outPosition, FixedPos& outDistance, bool buildTip, POINT point) const;

    // SOUNDS rows whose sprite was not found, kept as sound sources.
    std::vector<std::unique_ptr<MapSprite>> soundSources;
    // Settled casualties by cell key; the records belong to the coarse cells.
    std::map<std::string, MapSprite*> settled;
    std::vector<std::unique_ptr<MapSprite>> pending;
    // Towns by cell (x, y).
    std::map<std::pair<int32_t, int32_t>, std::unique_ptr<CampaignTown>> towns;
    // The town cells, tagged kTownTag; only on a campaign map with towns.
    std::unique_ptr<KdTree> townIndex;
    static constexpr uint8_t kTownTag = 1;

private:
    void LoadSoundsRows();
    void LoadCasualties();
    void DrawGroundObjects(int32_t ticks);
    void AnimatePending(int32_t ticks);
};

// The game-wide tree display mode (0-3), cycled by "toggletrees".
extern int32_t TreeDisplayMode;
// The map-wide ambient sound: set by the first SOUNDS row at (0, 0).
extern SfxEntry* MapAmbientSfx;
// Squared distance beyond which thinned objects are not drawn.
extern double DecorThinningDistanceSq;

// Where decorations are drawn and their sounds played; tests put a
// recorder in its place.
class DecorOutput {
public:
    virtual ~DecorOutput() = default;
    virtual void Draw(GfxSprite* sprite, GfxSprite* const extras[2], int32_t frame,
                      const SpritePlacement& at);
    // Plays the sound once on the object's handle at its position.
    virtual void PlaySound(SfxEntry* entry, MapSprite& ms);
};
DecorOutput& ActiveDecorOutput();
// Makes `output` the active one (null restores the engine's); returns the old one.
DecorOutput* InstallDecorOutput(DecorOutput* output);

// The key of the 100 x 100 square around a multiple of 100 that holds (x, z).
std::string CasualtyCellKey(float x, float z);
// Common set-up of a new record, with a brush for vegetation.
void PlaceMapSprite(const MapBrush* brush, FixedVec2 position, MapSprite& ms, GfxSprite* sprite);
// Makes a loaded casualty a settled ground object; every third is thinned.
// False when the map has no coarse cell for it: the record is then freed.
bool RegisterMapSprite(MapSprite* ms, MapDecor& decor);
// Plants one vegetation object of the brush at a random point of the cell.
void ScatterBrushObject(int cellY, int cellX, MapBrush& brush);
// Adds a casualty (main sprite and two extras) that settles or expires.
void AddScatteredMapSprite(FixedVec2 position, GfxSprite* const spriteSet[3], MapDecor& decor,
                           bool settle);
// Adds a one-shot animated sprite; a non-zero height replaces the ground's.
void AddMapSprite(MapDecor& decor, FixedVec2 position, GfxSprite* sprite, float height);
// Writes one casfx.csv row per settled sprite, in cell-key order.
void WriteCasFxRows(FILE* file, const MapDecor& decor);
