// Drawing and animating the decorations: fort debris, see-through trees,
// display modes and thinning, and casualties that settle, end or expire;
// the casfx.csv rows of the settled ones.
#include "engine/scene/QVCamera.h"
#include "game/app/shared/Options.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/Forts.h"
#include "tests/game/map/DecorFixture.h"

#include <cstdio>

namespace {

using namespace decortest;

// Draws the map's decorations into a recorder and checks which sprites, frames, alphas and sounds
// come out. A test loads a map, puts objects on it or adds one-shots and casualties, then calls
// Draw with the ticks that have passed. Added sprites wait in pending while they animate; from
// there they end, expire or move to settled, where a key made from their place allows one to a
// square. Settled casualties are also what the casfx.csv rows are written from.
const std::string kGrass = maptest::Brush("Grass", 0, "1.0");

// Camera at (1000, 1000); with 2 units a yard, tree near (100 yards²) is 20
// units away and tree far (700) about 53.
class DecorDrawTest : public DecorFixture {
protected:
    void SetUp() override {
        DecorFixture::SetUp();
        OptionLimits.treeTransparencySq = FixedPos::FromInt(700);
        camera.position = D3DXVECTOR3(1000.0f, 0.0f, 1000.0f);
        tree = Sprite("OAK");
        // Three variants of eight facings, ten ticks each. A frame number is the variant times 8
        // plus the facing, so dividing it by 8 gives the variant.
        fallen = UnitSprite("FALLEN", 3, 8, 10);
        puff = Sprite("PUFF", 2, 1, 10);
    }
    void LoadOpen(const std::vector<std::string>& sounds = {},
                  const std::vector<std::string>& forts = {}) {
        Load({kGrass}, kOpen, sounds, true, forts);
        TheMap.camera = &camera;
    }
    // A ground object `dx` units east of the camera.
    MapSprite* Put(float dx, uint8_t flags) {
        // The coarse cell is found from the x and z that PlaceMapSprite fills in, so placing has
        // to come before adding. The object is handed to the map and not freed here.
        auto* ms = new MapSprite;
        PlaceMapSprite(nullptr, FixedVec2::FromFloats(1000.0f + dx, 1000.0f), *ms, tree);
        ms->flags = flags;
        AddToCoarseCell(TheMap, FixedVec2::FromFloats(ms->x, ms->z), ms);
        return ms;
    }
    std::vector<int32_t> TreeAlphas() {
        recorder.draws.clear();
        // Zero ticks, so asking for the alphas does not move any animation on.
        decor->Draw(0);
        std::vector<int32_t> alphas;
        for (const DrawCall& call : recorder.Of("OAK")) {
            alphas.push_back(call.at.alpha);
        }
        return alphas;
    }
    GfxSprite* Set(GfxSprite* main) {
        spriteSet[0] = main;
        return main;
    }

    Quorvane::QVCamera camera;
    GfxSprite* tree = nullptr;
    GfxSprite* fallen = nullptr;
    GfxSprite* puff = nullptr;
    GfxSprite* spriteSet[3] = {};
};

TEST_F(DecorDrawTest, FortDebrisShowsFromItsDamageWithOneCrash) {
    Sprite("DEBRIS");
    SfxEntry* crash = Sound("CRASH");
    // The debris row names fort brush 40 and a damage of 50. Its sprite and sound are registered
    // before the load so that the names can be found.
    LoadOpen({"1200,1000,1,0,Debris,Crash,40,,50"}, {"Redoubt,40,0,40,300,300"});
    MapBrush& fort = *TheMap.Brush(40);
    FortLines.assign(1, FortLine{});
    // -1 marks an unused slot; only slot 0 then leads to a fort line, so its damage alone decides.
    std::fill(std::begin(fort.fortLines), std::end(fort.fortLines), -1);
    fort.fortLines[0] = 0;
    FortLines[0].damage = 49;
    decor->Draw(0);
    EXPECT_TRUE(recorder.Of("DEBRIS").empty());
    EXPECT_TRUE(recorder.sounds.empty());
    FortLines[0].damage = 50;
    decor->Draw(0);
    decor->Draw(0);
    // The debris is drawn in both frames at 50 damage, but the crash sounds only in the first.
    EXPECT_EQ(recorder.Of("DEBRIS").size(), 2u);
    ASSERT_EQ(recorder.sounds.size(), 1u);
    EXPECT_EQ(recorder.sounds[0].entry, crash);
}

TEST_F(DecorDrawTest, SeeThroughTreesFadeInWithDistance) {
    LoadOpen();
    Put(20.0f, kDecorSeeThrough);
    EXPECT_TRUE(TreeAlphas().empty()) << "at the near distance";
    Put(40.0f, kDecorSeeThrough);
    Put(200.0f, kDecorSeeThrough);
    // 40 units are 20 yards, squared 400, and (400 - 100) / (700 - 100) is a half, which gives 127
    // of 254. The tree at 20 units is still there and still not drawn, hence two values and not
    // three.
    EXPECT_EQ(TreeAlphas(), (std::vector<int32_t>{127, 254})) << "half way, then beyond far";
}

TEST_F(DecorDrawTest, DisplayModesThinningAndTheDrawLimit) {
    LoadOpen();
    Put(100.0f, 0);
    Put(100.0f, kDecorDetailLow);
    Put(100.0f, kDecorDetailHigh);
    Put(2400.0f, kDecorThinned);
    Put(2400.0f, 0);
    Put(3000.0f, 0);
    const struct {
        int32_t mode;
        size_t drawn;
    } cases[] = {{0, 4}, {1, 3}, {2, 2}, {3, 0}};
    // Mode 0 leaves out the thinned object at 2400 and the one at 3000, so 4 of 6 are drawn. Modes
    // 1 and 2 each drop one more of the two detail objects, and mode 3 drops all.
    for (const auto& c : cases) {
        TreeDisplayMode = c.mode;
        EXPECT_EQ(TreeAlphas().size(), c.drawn) << "mode " << c.mode;
    }
}

TEST_F(DecorDrawTest, ObjectsOutsideTheViewQuadAreSkipped) {
    LoadOpen();
    Put(100.0f, 0);
    TheMap.viewQuad[0] = FixedVec2::FromInts(5000, 5000);
    TheMap.viewQuad[1] = FixedVec2::FromInts(5000, 6000);
    TheMap.viewQuad[2] = FixedVec2::FromInts(6000, 6000);
    TheMap.viewQuad[3] = FixedVec2::FromInts(6000, 5000);
    EXPECT_TRUE(TreeAlphas().empty());
    IsCampaignMap = 1;
    EXPECT_EQ(TreeAlphas().size(), 1u) << "the campaign map draws everything";
}

TEST_F(DecorDrawTest, CasualtiesSettleAndATakenSquareDropsTheLater) {
    LoadOpen();
    AddScatteredMapSprite(FixedVec2::FromInts(3000, 3000), spriteSet, *decor, true);
    EXPECT_TRUE(decor->pending.empty()) << "no main sprite: nothing";
    Set(fallen);
    AddScatteredMapSprite(FixedVec2::FromInts(3000, 3000), spriteSet, *decor, true);
    // To the nearest hundred both casualties lie at 3000, 3000, so they compete for one square.
    AddScatteredMapSprite(FixedVec2::FromInts(3020, 2990), spriteSet, *decor, true);
    // 11 ticks pass the 10 of a variant, so each call moves one variant on: 1 after this one, then
    // 2, the last, where the casualty settles.
    decor->Draw(11);
    ASSERT_EQ(decor->pending.size(), 2u);
    EXPECT_EQ(recorder.Of("FALLEN").size(), 2u);
    EXPECT_EQ(decor->pending[0]->variant, 1);
    decor->Draw(11);
    EXPECT_TRUE(decor->pending.empty());
    ASSERT_EQ(decor->settled.size(), 1u) << "the second found its square taken";
    EXPECT_EQ(Objects().size(), 1u);
    recorder.draws.clear();
    decor->Draw(11);
    ASSERT_EQ(recorder.Of("FALLEN").size(), 1u);
    EXPECT_EQ(recorder.Of("FALLEN")[0].frame / 8, 2) << "its last variant";
}

TEST_F(DecorDrawTest, OneShotsEndAfterTheLastVariantAndCasualtiesExpire) {
    LoadOpen();
    TreeDisplayMode = 3;
    AddMapSprite(*decor, FixedVec2::FromInts(3000, 3000), puff, 0.0f);
    decor->Draw(5);
    // 5 + 6 = 11 ticks bring the second variant. The third call ends the sprite before drawing it,
    // so three calls make two draws.
    decor->Draw(6);
    decor->Draw(11);
    EXPECT_TRUE(decor->pending.empty());
    ASSERT_EQ(recorder.Of("PUFF").size(), 2u) << "pending sprites draw in mode 3";
    EXPECT_EQ(recorder.Of("PUFF")[1].frame, 1) << "the last variant, once";

    Set(fallen);
    AddScatteredMapSprite(FixedVec2::FromInts(3000, 3000), spriteSet, *decor, false);
    // These 254 calls each move the count on by one, far beyond the three variants the sprite has.
    // A casualty added with false does not settle at its last variant but stays pending until 255.
    for (int frame = 1; frame < 255; ++frame) {
        decor->Draw(11);
    }
    ASSERT_EQ(decor->pending.size(), 1u);
    decor->Draw(11);
    EXPECT_TRUE(decor->pending.empty()) << "gone at 255";
    EXPECT_TRUE(decor->settled.empty());

    FindOption("keepdead")->value = 1;
    AddScatteredMapSprite(FixedVec2::FromInts(3000, 3000), spriteSet, *decor, false);
    decor->Draw(11);
    decor->Draw(11);
    EXPECT_EQ(decor->settled.size(), 1u) << "keepdead settles";
}

TEST_F(DecorDrawTest, CasFxRowsAreWrittenInKeyOrderAndReadBack) {
    UnitSprite("SABRE");
    CurrentScenarioName = "Ridge";
    // The rows are given with the higher x first, so the expected text shows sorting by key. Its
    // heights are 0 although one row says 50, so the height given in a row is not what gets
    // written.
    Write("Scenarios\\Ridge\\casfx.csv", "sprite,loc x,loc z,dir x,dir z,height\n"
                                         "Fallen,5000,3000,0,1,0,,,\n"
                                         "Fallen,1000,1200,1,0,50,Sabre,,\n");
    Load({kGrass}, kOpen, {}, false);
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    WriteCasFxRows(file, *decor);
    // The file is written and then read through the same handle, so it has to go back to the start
    // in between.
    std::rewind(file);
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    EXPECT_EQ(text, "FALLEN,1000.000000,1200.000000,1.000000,0.000000,0.000000,SABRE,,\n"
                    "FALLEN,5000.000000,3000.000000,0.000000,1.000000,0.000000,,,\n");

    CurrentScenarioName = "Next";
    // The writer puts out rows without a heading, so the heading is added before the text is read
    // back.
    Write("Scenarios\\Next\\casfx.csv", "sprite,loc x,loc z,dir x,dir z,height\n" + text);
    Load({kGrass}, kOpen, {}, false);
    ASSERT_EQ(decor->settled.size(), 2u);
    // The key is x and z in hundreds, five digits each: 1000 and 1200 become 00010 and 00012.
    EXPECT_EQ(decor->settled.at("0001000012")->extraSprites[0], SpriteTable["SABRE"].get());
    EXPECT_EQ(decor->settled.at("0005000030")->facing, FixedVec2::FromInts(0, 1));
}

} // namespace
