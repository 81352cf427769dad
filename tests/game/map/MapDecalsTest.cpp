// Terrain markers on a flat 4000-unit map with a memory device: each kind's
// decal gets a material of its own, and the render-method setup of method
// 135 records which decal the engine drew, where and how turned.
#include "game/map/MapDecals.h"
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/world/terrain/QVTerrainDecal.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/foundation/tables/RuleDefines.h"
#include "tests/engine/core/HubDevice.h"
#include "tests/support/MapFixture.h"

#include <optional>

namespace {

using namespace maptest;

// Runs terrain markers through whole frames and records each draw. SetUp swaps RecordDecal into
// the render-method table, and Load makes the decals and gives each the material at its kind's
// index, which is how the recorder tells the kinds apart. Tests then place marks through
// MarkRequests, PlaceDecal or AddGroundMark and call Frame, which renders once and returns the
// draws in order. Marks other than craters last for one frame and must be asked for again.
struct DecalDraw {
    int32_t kind;
    float x;
    float z;
    float rotation;
};
// File-wide because a render method takes no arguments and so cannot be handed a place to record
// to. Frame empties it before each render.
std::vector<DecalDraw> drawn;
// Start of the running test's material array. The array belongs to the fixture, so SetUp has to
// set this anew for each test.
Quorvane::QVMaterial* kindMaterials = nullptr;
// The decal render method, which the recording runs before it records.
Quorvane::QVRenderMethod decalMethod = nullptr;

void RecordDecal() {
    if (decalMethod) {
        decalMethod();
    }
    // The distance from the start of the array is the kind: a current material of &materials[8]
    // gives 8. This holds only while every recorded decal uses a material from that array.
    const auto kind = static_cast<int32_t>(QV.currentMaterial - kindMaterials);
    const Quorvane::QVTerrainDecal* decal = MapDecals[static_cast<size_t>(kind)].decal;
    // The values are copied at once, because one decal serves all requests of its kind and the
    // next request moves it.
    drawn.push_back({kind, decal->position.x, decal->position.z, decal->rotation});
}

class MapDecalsTest : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        hub.emplace(D3DCREATE_MIXED_VERTEXPROCESSING);
        ASSERT_TRUE(hub->Created());
        QV.GetDeviceStates(QV.device);
        // The slot's own method is saved before it is replaced; RecordDecal calls it and TearDown
        // puts it back.
        decalMethod = QV.renderMethods[135];
        QV.renderMethods[135] = RecordDecal;
        kindMaterials = materials;
        RuleDefines.clear();
        // The terrain has to exist before Load, since without it the kinds get no decals.
        MakeTerrain(40, 100, [](int32_t, int32_t) { return uint16_t{0}; });
        Load("");
        // The view covers the corner from 0 to 2000 of the map, so a mark at (3000, 3000) is on
        // the map but out of sight.
        TheMap.viewQuad[0] = FixedVec2::FromInts(0, 0);
        TheMap.viewQuad[1] = FixedVec2::FromInts(2000, 0);
        TheMap.viewQuad[2] = FixedVec2::FromInts(2000, 2000);
        TheMap.viewQuad[3] = FixedVec2::FromInts(0, 2000);
    }
    void TearDown() override {
        ClearDecalLists();
        MarkRequests = DecalRequests{};
        QV.renderMethods[135] = decalMethod;
        // The materials die with the fixture, so the engine must not keep a pointer to one.
        QV.currentMaterial = nullptr;
        RuleDefines.clear();
        IsCampaignMap = 0;
        MapFixture::TearDown();
        hub.reset();
    }
    // Loads the map with these "Defines" lines; every decal made gets its
    // kind's material.
    void Load(const std::string& defines) {
        // Defines from an earlier load would otherwise still apply where the new text leaves a key
        // out.
        RuleDefines.clear();
        Write("Logistics\\defines.ini", "[Defines]\n" + defines);
        LoadMapFromText(MapCsv({Brush("Grass", 0, "1.0")}), Picture(40, std::string(40, '0')),
                        {{'0', 0}});
        for (size_t kind = 0; kind < MapDecals.size(); ++kind) {
            // A kind whose size the engine refused has no decal, so its material stays unused.
            if (MapDecals[kind].decal) {
                materials[kind].SetRenderMethod(135);
                MapDecals[kind].decal->material = &materials[kind];
            }
        }
    }
    // Returns a copy, so the result of one frame stays valid after the next one clears the list.
    static std::vector<DecalDraw> Frame(int32_t ticks) {
        drawn.clear();
        RenderMapDecals(ticks);
        return drawn;
    }
    static std::vector<int32_t> Kinds(const std::vector<DecalDraw>& draws) {
        std::vector<int32_t> kinds;
        for (const DecalDraw& d : draws) {
            kinds.push_back(d.kind);
        }
        return kinds;
    }
    static FixedPose Facing(int x, int y, int fx, int fy) {
        return {FixedVec2::FromInts(x, y), FixedVec2::FromInts(fx, fy)};
    }

    std::optional<HubDevice> hub;
    Quorvane::QVMaterial materials[kDecalKinds];
};

TEST_F(MapDecalsTest, EachKindIsMadeFromItsDefines) {
    ASSERT_EQ(MapDecals.size(), static_cast<size_t>(kDecalKinds));
    const Quorvane::QVTerrainDecal& selected = *MapDecals[kDecalSelected].decal;
    EXPECT_EQ(selected.width, 300.0f);
    EXPECT_EQ(selected.lift, 100.0f);
    EXPECT_EQ(selected.group, 1);
    EXPECT_EQ(selected.visible, 0) << "hidden until asked for";
    Load("SelShadowDimX=120\nSelShadowDimY=80\nSelShadowHeight=7\nGroundDimX=-5\n");
    EXPECT_EQ(MapDecals[kDecalSelected].decal->width, 120.0f);
    EXPECT_EQ(MapDecals[kDecalSelected].decal->depth, 80.0f);
    EXPECT_EQ(MapDecals[kDecalSelected].decal->lift, 7.0f);
    // The crater kinds share GroundDimX, so one bad value leaves all of them without a decal,
    // while the selection decal from the same load is made.
    for (int32_t kind = 0; kind < kGroundMarkKinds; ++kind) {
        EXPECT_EQ(MapDecals[static_cast<size_t>(kind)].decal, nullptr) << "the engine refused -5";
    }
    AddGroundMark(FixedVec2::FromInts(500, 500));
    EXPECT_TRUE(Frame(6).empty()) << "craters without a decal are skipped";
}

TEST_F(MapDecalsTest, AFrameDrawsItsRequestsInKindOrderAndForgetsThem) {
    PlaceDecal(MapDecals, FixedVec2::FromInts(100, 100), 6);
    MarkRequests.leadMark = FixedVec2::FromInts(200, 200);
    MarkRequests.selMark = FixedVec2::FromInts(300, 300);
    MarkRequests.destMark = Facing(400, 400, 1, 0);
    MarkRequests.mouseMark = Facing(500, 500, 0, 1);
    MarkRequests.subMarks = {FixedVec2::FromInts(610, 600), FixedVec2::FromInts(620, 600),
                             FixedVec2::FromInts(630, 600)};
    MarkRequests.pathMarks = {FixedVec2::FromInts(700, 700)};
    MarkRequests.destMarks = {Facing(800, 800, -1, 0)};
    // Has to be set before the crater is added, because the limit is applied when a mark is added.
    FindOption("maxdecals")->value = 5;
    AddGroundMark(FixedVec2::FromInts(900, 900));
    const std::vector<DecalDraw> draws = Frame(6);
    const int32_t crater = GroundMarks.front().kind;
    // The drawing order is fixed but does not follow the kind numbers: 9 comes before 7 and 6.
    // Kind 8 appears twice, first for destMark and later for destMarks. The crater's kind is read
    // from its mark because it can be any of the ground kinds.
    EXPECT_EQ(Kinds(draws), (std::vector<int32_t>{4, 5, 8, 9, 7, 6, 6, 6, 10, 8, crater}));
    ASSERT_EQ(draws.size(), 11u);
    EXPECT_EQ(draws[2].rotation, 270.0f) << "the destination faces +x";
    EXPECT_EQ(draws[3].rotation, 180.0f) << "the mouse mark faces +y";
    EXPECT_EQ(draws[9].rotation, 90.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(draws[static_cast<size_t>(5 + i)].x, 610.0f + 10.0f * static_cast<float>(i))
            << "each subordinate at its own place";
    }
    EXPECT_EQ(draws[10].x, 900.0f);
    EXPECT_EQ(draws[10].rotation, 0.0f);
    EXPECT_TRUE(MarkRequests.subMarks.empty());
    EXPECT_TRUE(MarkRequests.destMarks.empty());
    EXPECT_EQ(Kinds(Frame(6)), (std::vector<int32_t>{crater})) << "only the crater stays";
}

// In hardware mode the decal method lights the material's colours, not the
// mesh's blank vertex colours, and blends by the material's alpha.
TEST_F(MapDecalsTest, ADecalIsDrawnInItsRenderMethodsStates) {
    QV.InitializeRenderMethods();
    const Quorvane::QVCapabilities capabilities = QV.capabilities;
    QV.settings.pipelineMode = 1;
    QV.capabilities.alphaBlend = 1;
    QV.renderMethodCache[0] = 0;
    QV.renderMethodCache[1] = -1;
    // The three states start out opposite to what is expected below, so the checks pass only if
    // drawing the decal changed them.
    QV.SetRenderState(D3DRS_COLORVERTEX, 1);
    QV.SetRenderState(D3DRS_LIGHTING, 0);
    QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    MarkRequests.selMark = FixedVec2::FromInts(300, 300);
    ASSERT_EQ(Frame(6).size(), 1u);
    const auto state = [](D3DRENDERSTATETYPE which) {
        DWORD value = 0;
        QV.device->GetRenderState(which, &value);
        return value;
    };
    EXPECT_EQ(state(D3DRS_COLORVERTEX), 0u);
    EXPECT_EQ(state(D3DRS_LIGHTING), 1u);
    EXPECT_EQ(state(D3DRS_ALPHABLENDENABLE), 1u);
    DWORD op = 0;
    QV.device->GetTextureStageState(0, D3DTSS_ALPHAOP, &op);
    EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_MODULATE));
    QV.capabilities = capabilities;
}

TEST_F(MapDecalsTest, TheObjectiveMarkerIsDrawnOnceAtItsLastPlace) {
    PlaceDecal(MapDecals, FixedVec2::FromInts(100, 100), 6);
    // The second call moves the one objective decal instead of adding another, so the first place
    // is lost.
    PlaceDecal(MapDecals, FixedVec2::FromInts(300, 700), 6);
    const std::vector<DecalDraw> draws = Frame(6);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].x, 300.0f);
    EXPECT_EQ(draws[0].z, 700.0f);
    EXPECT_TRUE(Frame(6).empty()) << "not placed again";
}

TEST_F(MapDecalsTest, AMarkAtTheOriginIsNoRequest) {
    MarkRequests.destMark = Facing(0, 0, 1, 0);
    MarkRequests.leadMark = FixedVec2::FromInts(0, 0);
    EXPECT_TRUE(Frame(6).empty());
    // One coordinate other than 0 is enough to make a request; only (0, 0) stands for "no mark".
    MarkRequests.destMark = Facing(0, 1, 1, 0);
    EXPECT_EQ(Kinds(Frame(6)), (std::vector<int32_t>{kDecalDestination}));
}

TEST_F(MapDecalsTest, ASpinPeriodTurnsTheDecalWithGameTime) {
    // A full turn in 10 game seconds is 36 degrees a second, and 360 ticks make one second. The
    // turn is added after drawing, so the first frame still shows 0 and leaves the decal at 36.
    MapDecals[kDecalSelected].spinPeriod = 10;
    MarkRequests.selMark = FixedVec2::FromInts(300, 300);
    EXPECT_EQ(Frame(360)[0].rotation, 0.0f);
    EXPECT_EQ(MapDecals[kDecalSelected].decal->rotation, 36.0f) << "36 degrees per game second";
    MarkRequests.selMark = FixedVec2::FromInts(300, 300);
    EXPECT_EQ(Frame(360)[0].rotation, 36.0f);
    // The frame before left the decal at 72. Nine seconds add 324, and 396 wraps to 36. No mark is
    // requested here, so the decal turns even when it is not drawn.
    Frame(360 * 9);
    EXPECT_EQ(MapDecals[kDecalSelected].decal->rotation, 36.0f) << "kept below 360";
    EXPECT_EQ(MapDecals[kDecalLeader].decal->rotation, 0.0f) << "a period of 0 stays still";
}

TEST_F(MapDecalsTest, CratersBeyondMaxDecalsDropTheOldest) {
    FindOption("maxdecals")->value = 2;
    for (int i = 1; i <= 3; ++i) {
        AddGroundMark(FixedVec2::FromInts(100 * i, 100));
    }
    ASSERT_EQ(GroundMarks.size(), 2u);
    EXPECT_EQ(GroundMarks.front().position, FixedVec2::FromInts(200, 100));
    for (const GroundMark& mark : GroundMarks) {
        EXPECT_GE(mark.kind, 0);
        EXPECT_LT(mark.kind, kGroundMarkKinds);
    }
    // The limit of 2 drops the crater at (200, 100), leaving one in view at (300, 100) and this
    // one outside.
    AddGroundMark(FixedVec2::FromInts(3000, 3000));
    EXPECT_EQ(Frame(6).size(), 1u) << "the crater outside the view is not drawn";
    IsCampaignMap = 1;
    EXPECT_EQ(Frame(6).size(), 2u) << "the campaign map draws every crater";
    FindOption("maxdecals")->value = -3;
    // Lowering the option does not trim the list by itself; the next added mark does, and with a
    // limit of 0 it goes too.
    AddGroundMark(FixedVec2::FromInts(100, 100));
    EXPECT_TRUE(GroundMarks.empty()) << "below 0 counts as 0";
}

TEST_F(MapDecalsTest, WithoutTerrainNothingIsMadeOrDrawn) {
    TheMap.terrain = nullptr;
    CreateTerrainDecals();
    // The list keeps an entry for each kind even without decals, so indexing it by kind stays
    // valid.
    ASSERT_EQ(MapDecals.size(), static_cast<size_t>(kDecalKinds));
    for (const MapDecal& kind : MapDecals) {
        EXPECT_EQ(kind.decal, nullptr);
    }
    PlaceDecal(MapDecals, FixedVec2::FromInts(100, 100), 6);
    MarkRequests.subMarks = {FixedVec2::FromInts(100, 100)};
    AddGroundMark(FixedVec2::FromInts(100, 100));
    EXPECT_TRUE(Frame(6).empty());
    // Requests are forgotten even when nothing could be drawn, so they do not pile up.
    EXPECT_TRUE(MarkRequests.subMarks.empty());
    std::vector<MapDecal> none;
    // An empty list has no entry for the objective kind, and the call has to cope with that.
    PlaceDecal(none, FixedVec2::FromInts(100, 100), 6);
}

} // namespace
