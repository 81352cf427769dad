// A flat 16384-unit map of one coarse cell and 8 x 8 grid cells (2048 units
// each), loaded with a SOUNDS section and decorated through a recorder in
// place of the engine's drawing and sound.
#pragma once

#include "game/map/MapDecor.h"
#include "game/map/SpriteDraw.h"
#include "tests/support/MapFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace decortest {

// Lets a test decorate a small map and inspect what the decor asks to be drawn and played.
// DecorFixture installs its Recorder as the decor output, and Load builds the map from text, fills
// the coarse grid, makes everything visible and creates the MapDecor. Requests from the decor then
// pile up in the recorder as DrawCall and SoundCall entries, in the order they came; Load does not
// empty these lists. The sprite, sound and map tables are global, so TearDown resets them for the
// next test.
struct DrawCall {
    std::string key;
    int32_t frame = 0;
    SpritePlacement at;
};

// Both pointers are borrowed: the entry belongs to Sfx.table and the owner to the loaded map, so
// compare them before either is cleared or loaded again.
struct SoundCall {
    SfxEntry* entry = nullptr;
    MapSprite* owner = nullptr;
};

class Recorder : public DecorOutput {
public:
    void Draw(GfxSprite* sprite, GfxSprite* const[2], int32_t frame,
              const SpritePlacement& at) override {
        // The key is copied, so the record does not depend on the sprite staying in its table. The
        // unnamed pair of sprites is not recorded.
        draws.push_back({sprite->key, frame, at});
    }
    void PlaySound(SfxEntry* entry, MapSprite& ms) override { sounds.push_back({entry, &ms}); }
    // The draws of one sprite key.
    std::vector<DrawCall> Of(const std::string& key) const {
        std::vector<DrawCall> out;
        for (const DrawCall& call : draws) {
            if (call.key == key) {
                out.push_back(call);
            }
        }
        return out;
    }

    std::vector<DrawCall> draws;
    std::vector<SoundCall> sounds;
};

class DecorFixture : public maptest::MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        MakeTerrain(32, 512, [](int32_t, int32_t) { return uint16_t{0}; });
        InstallDecorOutput(&recorder);
        OptionLimits.treeTransparencySq = FixedPos::FromInt(1100);
        OptionLimits.treeClipSq = FixedPos::FromInt(2000000);
    }
    void TearDown() override {
        // The decor goes first, while the output, the tables and the map it was built on still
        // exist.
        decor.reset();
        // The recorder is a member of the fixture, so the global output must let go of it before
        // the fixture is destroyed.
        InstallDecorOutput(nullptr);
        Sfx.table.clear();
        MapAmbientSfx = nullptr;
        TreeDisplayMode = 0;
        IsCampaignMap = 0;
        CoarseGridSize = 0;
        CurrentScenarioName.clear();
        OptionLimits = OptionConstants{};
        MapFixture::TearDown();
    }

    // A table sprite with its animation measures.
    static GfxSprite* Sprite(const std::string& key, int16_t variants = 1, int16_t directions = 1,
                             int32_t value = 0) {
        maptest::AddTableSprite(key);
        GfxSprite* sprite = SpriteTable[key].get();
        sprite->variants = variants;
        sprite->directions = directions;
        sprite->value = value;
        // The division is between whole numbers: 8 directions give 45 degrees and a half step of
        // 22.5, while 7 would give 51. A count of 0 must not be passed.
        sprite->angleStep = FixedPos::FromInt(360 / directions);
        sprite->halfAngleStep = FixedPos::DivInt(sprite->angleStep, 2);
        return sprite;
    }
    // A unitpack.csv sprite.
    static GfxSprite* UnitSprite(const std::string& key, int16_t variants = 1,
                                 int16_t directions = 1, int32_t value = 0) {
        GfxSprite* sprite = Sprite(key, variants, directions, value);
        // This value is all that sets a unit sprite apart from one made by Sprite.
        sprite->unitFrame = 0;
        return sprite;
    }
    static SfxEntry* Sound(const std::string& key) {
        auto entry = std::make_unique<SfxEntry>();
        entry->soundId = 1;
        // Taken before the move into the table. The pointer stays good until the key is registered
        // again or the table is cleared.
        SfxEntry* out = entry.get();
        Sfx.table[key] = std::move(entry);
        return out;
    }
    // Loads the map with its SOUNDS rows, every coarse cell visible, and
    // decorates it.
    void Load(const std::vector<std::string>& brushes, const maptest::Picture& rows,
              const std::vector<std::string>& sounds, bool skipCasualties = true,
              const std::vector<std::string>& forts = {}) {
        // The old decor must go before LoadMapFromText replaces the map under it.
        decor.reset();
        // The SOUNDS section is added as text behind the rest of the map file: its title, the
        // column names, then one line per row given by the test.
        std::string csv =
            maptest::MapCsv(brushes, {}, forts) + "TERRAIN TABLE SOUNDS\nx,z,fx,fz,sprite\n";
        for (const std::string& row : sounds) {
            csv += row + "\n";
        }
        LoadMapFromText(csv, rows, {{'.', 0}, {'w', 1}, {'r', 2}});
        // Must be set before BuildCoarseGrid, and follows from the MapSize that loading has just
        // left.
        CoarseGridSize = MapSize / kCoarseCellSize;
        BuildCoarseGrid(TheMap);
        for (CoarseCell& cell : TheMap.coarseCells) {
            cell.visible = 1;
        }
        SeeAll();
        decor = std::make_unique<MapDecor>();
        decor->Load(skipCasualties);
    }
    static void SeeAll() {
        // The corners lie far outside the 16384-unit map, so the view takes in every point of it.
        TheMap.viewQuad[0] = FixedVec2::FromInts(-100000, -100000);
        TheMap.viewQuad[1] = FixedVec2::FromInts(-100000, 100000);
        TheMap.viewQuad[2] = FixedVec2::FromInts(100000, 100000);
        TheMap.viewQuad[3] = FixedVec2::FromInts(100000, -100000);
    }
    // The ground objects in planting order.
    static std::vector<MapSprite*> Objects() {
        std::vector<MapSprite*> out;
        for (const CoarseCell& cell : TheMap.coarseCells) {
            // The items are untyped, and the cast holds only because ground objects are kept there
            // as MapSprite.
            for (void* item : cell.items) {
                out.push_back(static_cast<MapSprite*>(item));
            }
        }
        return out;
    }

    // Declared before decor, so it is destroyed after it and the decor never outlives its output.
    Recorder recorder;
    std::unique_ptr<MapDecor> decor;
};

// One character per grid cell, 8 x 8, all of them '.', which Load maps to brush 0.
inline const maptest::Picture kOpen(8, std::string(8, '.'));

} // namespace decortest
