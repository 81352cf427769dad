// Collision objects from game entities made in code: which are kept, dropped
// or left as scenery at each object detail (traced in the sync log), the
// cells they claim, fort works, and the queries over them.
#include "game/map/CollisionPolys.h"
#include "engine/core/QVEngine.h"
#include "engine/core/QVViewport.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSegment.h"
#include "engine/world/entities/QVGameEntity.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/GroundHeight.h"
#include "game/map/PlantMapCells.h"
#include "platform/d3d9/memory/MemoryDevice.h"
#include "platform/win32/Files.h"
#include "tests/engine/core/HubDevice.h"
#include "tests/support/DrawnVertices.h"
#include "tests/support/MapFixture.h"

namespace {

using namespace maptest;
using namespace Quorvane;

// A flat map of 2048 units, 32 x 32 cells of 64 units.
class CollisionPolysTest : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        // Clears entities a former test may have left, since the build walks the engine's whole
        // level and the tests count what it finds.
        QV.gameEngine.FreeLevel();
        QV.activeCamera = &camera;
        QV.attachmentMatrix = D3DXMATRIX{};
        D3DXMatrixIdentity(&QV.attachmentMatrix);
        D3DXMatrixIdentity(&QV.sceneMatrix);
        view.Open(0, 0, 799, 599);
        QV.activeViewport = &view;
        MakeTerrain(32, 64, [](int32_t, int32_t) { return uint16_t{0}; });
        LoadMapFromText(MapCsv({Brush("Grass", 0, "1.0"), Brush("Road", 1, "1.5")}),
                        Picture(32, std::string(32, '.')), {{'.', 0}, {'r', 1}});
        // The trail goes to the fixture's own directory, where Trail looks for it by this prefix.
        MpLogPrefix = dir.path() + "/vuxmp_log_";
        GameIniSetInt("Debug", "MPLog", 1);
        MpLogOpen(true);
        // The game time leads the trace lines, hence the 360 in "360,BUILDPOLYS,5".
        CurrentGameTime = 360;
    }
    void TearDown() override {
        MpLogOpen(false);
        CurrentGameTime = 0;
        QV.gameEngine.FreeLevel();
        // Camera and viewport are members of the fixture, so the engine must not keep pointers to
        // them once it is gone.
        QV.activeCamera = nullptr;
        QV.activeViewport = nullptr;
        MapFixture::TearDown();
    }
    // Flushes first, because lines still in the buffer would be missing from the file read here.
    // Exactly one log may exist; otherwise the text returned matches none of the expected lines
    // and the counts come out as 0.
    std::string Trail() {
        MpLogFile.Flush();
        const auto files = plat::ListFiles(dir.path() + "/vuxmp_log_*.log");
        if (files.size() != 1) {
            return "<no trail>";
        }
        std::ifstream in(dir.path() + "/" + files[0].name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Counts plain substring matches, not whole lines, so a search for "POLYKEEP" counts the kept
    // objects whatever their names.
    int InTrail(const std::string& text) {
        const std::string trail = Trail();
        int n = 0;
        for (size_t at = trail.find(text); at != std::string::npos; at = trail.find(text, at + 1)) {
            ++n;
        }
        return n;
    }

    // Describes one entity to be made by Add. Tests fill it by position, so the order of the
    // fields matters. The mesh box and the cylinder are separate: halfSize and height shape the
    // mesh, while radius and top go to the entity's cylinder and may disagree with it.
    struct Placed {
        std::string name;
        D3DXVECTOR3 at;
        float halfSize = 30.0f; // the mesh box: ±halfSize across, 0 .. height up
        float height = 40.0f;
        float radius = 20.0f;
        float top = 40.0f;
        std::vector<std::pair<std::string, long>> attributes{{"HP", 5}};
        bool mesh = true;
    };
    // Builds an object, its mesh and its script variables, then places one instance of it. The
    // names of the attributes are declared on the object, while their values are set on the
    // instance. The returned entity is the engine's, so tests may still change its flags before
    // BuildCollisionPolys runs.
    QVGameEntity* Add(const Placed& s) {
        QVGameObject* object = QV.gameEngine.AddObject();
        object->name = s.name;
        if (s.mesh) {
            auto* mesh =
                static_cast<QVObject*>(QV.CreateResource(s.name + "mesh", QV_RESOURCE_OBJECT));
            QVSegment* segment = mesh->AddSegment("box");
            segment->boundingBox.SetExtent(D3DXVECTOR3(-s.halfSize, 0.0f, -s.halfSize),
                                           D3DXVECTOR3(s.halfSize, s.height, s.halfSize));
            mesh->boundingSphere.radius = s.halfSize * 2.0f;
            object->lodObjects[0] = mesh;
        }
        for (size_t i = 0; i < s.attributes.size(); ++i) {
            // Each integer variable takes four bytes, so the second one starts at offset 4 and two
            // of them make a variableSize of 8.
            ScriptToken token{QV_TOKEN_INTEGER, static_cast<int32_t>(4 * i), {}};
            std::snprintf(token.name, sizeof token.name, "%s", s.attributes[i].first.c_str());
            object->variables.push_back(token);
        }
        object->variableCount = static_cast<int32_t>(s.attributes.size());
        object->variableSize = static_cast<int32_t>(4 * s.attributes.size());
        // AddInstance wants a pointer it may write through, and s is const, so it gets a local
        // copy.
        D3DXVECTOR3 at = s.at;
        QVGameEntity* e = QV.gameEngine.AddInstance(object, &at);
        e->name = s.name;
        e->cylinder.radius = s.radius;
        e->cylinder.top = s.top;
        for (const auto& [name, value] : s.attributes) {
            e->SetIntVariable(name, value);
        }
        return e;
    }
    // Index 0 is taken by an entry that belongs to no added entity, so the first kept object is
    // Obj(1) and the list is one longer than the number kept.
    const CollisionObj& Obj(size_t i) { return *TheMap.collisionObjs.at(i); }
    // Cells lie column after column along x: cell (6, 9) is at 6 x 32 + 9 = 201. Neither index is
    // checked.
    const MapCell& Cell(int x, int y) { return TheMap.cells[static_cast<size_t>(x * 32 + y)]; }

    QVCamera camera;
    QVViewport view;
};

TEST_F(CollisionPolysTest, DetailLevelsDecideWhatIsKept) {
    struct Case {
        int detail;
        int keep; // POLYKEEP lines
        std::vector<const char*> dropped;
    };
    // The dropped lists are not complete. At detail 0 one object is kept and three are listed,
    // which leaves one of the five without an expected line.
    const Case cases[] = {
        {0, 1, {"POLYDEL6,house", "POLYDEL2,pebble", "POLYDEL6,rock"}},
        {1, 3, {"POLYDEL2,pebble", "POLYDEL7,shrub"}},
        {2, 2, {"POLYDEL7,house"}},
        {3, 3, {}},
    };
    for (const Case& c : cases) {
        QV.gameEngine.FreeLevel();
        // The log has to be closed and its file removed for each case, since Trail accepts one
        // file only and old lines would add to the counts.
        MpLogOpen(false);
        for (const auto& f : plat::ListFiles(dir.path() + "/vuxmp_log_*.log")) {
            std::remove((dir.path() + "/" + f.name).c_str());
        }
        MpLogOpen(true);
        FindOption("objlevel")->value = c.detail;
        Add({"house", {500, 0, 500}});
        Add({"bridge", {800, 0, 800}, 30, 10, 20, 10, {{"ONTOPOF", 1}}});
        Add({"rock", {300, 0, 900}, 30, 10, 25, 10, {{"ontopof", 1}}});
        // Its box is as wide as the others', so the cylinder radius of 0.5 is what marks it as
        // small.
        Add({"pebble", {1000, 0, 300}, 30, 10, 0.5f, 10});
        QVGameEntity* shrub = Add({"shrub", {1200, 0, 1200}});
        shrub->flags |= QV_GE_NO_COLLISION;
        BuildCollisionPolys();
        // The 5 counts the entities looked at, not those kept, so it is the same at every detail.
        EXPECT_EQ(InTrail("360,BUILDPOLYS,5"), 1) << c.detail;
        EXPECT_EQ(InTrail("POLYKEEP"), c.keep) << c.detail << Trail();
        for (const char* line : c.dropped) {
            EXPECT_EQ(InTrail(line), 1) << c.detail << " " << line;
        }
    }
}

TEST_F(CollisionPolysTest, DroppedForPlaceAndHeight) {
    FindOption("objlevel")->value = 3;
    Add({"gone", {500, 0, 500}})->flags |= QV_GE_DESTROYED;
    // Together with the next entity this brackets the map's edge margin: x 9 is dropped and x 11
    // is kept.
    Add({"near", {9, 0, 500}});
    Add({"kept", {11, 0, 700}});
    // One map size past the edge: 2059 - 2048 = 11, and the trace shows it kept there.
    Add({"wrapped", {2048 + 11, 0, 900}});
    // Over ground at 0, 501 is too high while the 499 of the next entity still passes.
    Add({"flying", {500, 501, 1000}});
    Add({"high", {500, 499, 1200}});
    // Its top offset of 10 puts the deck at -50 + 10 = -40, below the flat ground at 0.
    Add({"sunk", {700, -50, 700}, 30, 10, 20, 10, {{"ONTOPOF", 1}}});
    Add({"nomesh", {900, 0, 900}, 30, 40, 20, 40, {{"HP", 1}}, false});
    Add({"noattr", {1100, 0, 1100}, 30, 40, 20, 40, {}});
    // A half size and height of 0 shrink the mesh box to a single point, though the cylinder keeps
    // its size.
    Add({"point", {1300, 0, 1300}, 0, 0, 20, 40});
    BuildCollisionPolys();
    EXPECT_EQ(InTrail("POLYDEL1,gone,500.00,500.00"), 1);
    EXPECT_EQ(InTrail("POLYDEL3,near,9.00,500.00"), 1);
    EXPECT_EQ(InTrail("POLYKEEP,kept,11.00,700.00"), 1);
    EXPECT_EQ(InTrail("POLYKEEP,wrapped,11.00,900.00"), 1);
    EXPECT_EQ(InTrail("POLYDEL4,flying"), 1);
    EXPECT_EQ(InTrail("POLYKEEP,high"), 1);
    EXPECT_EQ(InTrail("POLYDEL5,sunk"), 1) << "ONTOPOF under the ground";
    EXPECT_EQ(InTrail("nomesh"), 0) << "dropped without a trace";
    EXPECT_EQ(InTrail("noattr"), 0);
    EXPECT_EQ(InTrail("POLYDEL8,point"), 1) << "an outline of one point";
    // Three are kept, "kept", "wrapped" and "high", and the entry at index 0 makes four.
    EXPECT_EQ(TheMap.collisionObjs.size(), 4u);
}

TEST_F(CollisionPolysTest, ObjectsClaimTheirCellsAndAnswerQueries) {
    FindOption("objlevel")->value = 3;
    Add({"house", {500, 100, 500}, 30, 60, 20, 40});
    Add({"bridge", {900, 0, 900}, 60, 10, 20, 25, {{"ONTOPOF", 1}}});
    BuildCollisionPolys();
    ASSERT_EQ(TheMap.collisionObjs.size(), 3u);
    const CollisionObj& house = Obj(1);
    EXPECT_EQ(house.flags, kObjBlocking);
    EXPECT_EQ(FixedPos::ToInt(house.height), 100) << "its base; the top offset goes";
    EXPECT_EQ(house.poly.size(), 4u);
    // The box spans 500 - 30 to 500 + 30, and the outline stands 3 units further out on each side.
    EXPECT_EQ(InTrail("POLYADDED,467.00,467.00,533.00,533.00"), 1) << Trail();
    // 467 .. 533 lies in cells 7 .. 8, widened to 6 .. 9.
    EXPECT_EQ(Cell(6, 6).sightCost, 10000);
    EXPECT_EQ(Cell(9, 9).height, 100);
    // Cell 10 is the first beyond the widened range, so this pins how far the claim reaches.
    EXPECT_EQ(Cell(10, 9).sightCost, 0);
    const CollisionObj& bridge = Obj(2);
    EXPECT_EQ(bridge.flags, kObjWalkablePolygon);
    EXPECT_EQ(FixedPos::ToInt(bridge.height), 25) << "the deck: y + top offset";

    FixedPos ground;
    GroundHeightAt(TheMap, ground, FixedVec2::FromInts(900, 900));
    EXPECT_EQ(FixedPos::ToInt(ground), 25) << "the bridge raises the ground";
    const FixedVec2 onBridge[4] = {FixedVec2::FromInts(890, 890), FixedVec2::FromInts(910, 890),
                                   FixedVec2::FromInts(910, 910), FixedVec2::FromInts(890, 910)};
    EXPECT_TRUE(IsQuadClear(onBridge));
    const FixedVec2 inHouse[4] = {FixedVec2::FromInts(490, 490), FixedVec2::FromInts(510, 490),
                                  FixedVec2::FromInts(510, 510), FixedVec2::FromInts(490, 510)};
    EXPECT_FALSE(IsQuadClear(inHouse));
    // Holds a stray point beforehand, so the comparison below fails if the outline is appended
    // instead of replacing the contents.
    std::vector<FixedVec2> out{FixedVec2::FromInts(1, 1)};
    EXPECT_TRUE(GetCollisionPolyAt(out, FixedVec2::FromInts(500, 500)));
    EXPECT_EQ(out, house.poly);
    // A miss leaves the caller's vector alone, which is why it still holds the house's outline
    // afterwards.
    EXPECT_FALSE(GetCollisionPolyAt(out, FixedVec2::FromInts(900, 900))) << "not blocking";
    EXPECT_EQ(out, house.poly);
}

TEST_F(CollisionPolysTest, RocksAreCirclesAndFortWorksClaimTheirQuad) {
    FindOption("objlevel")->value = 3;
    Add({"rock", {600, 0, 600}, 30, 10, 20, 15, {{"ONTOPOF", 1}}});
    Add({"redoubt", {1000, 0, 1000}, 100, 20, 20, 20, {{"HP", 3}, {"FORT", 40}}});
    Add({"bigfort", {1400, 0, 1400}, 30, 20, 20, 20, {{"FORT", 300}}});
    BuildCollisionPolys();
    ASSERT_EQ(TheMap.collisionObjs.size(), 4u);
    EXPECT_EQ(Obj(1).flags, kObjWalkableCircle);
    // A circle uses the point list in its own way: the first entry is the centre and the second
    // holds the squared radius in x. Here 20 x 20 = 400, from the cylinder's radius and not the
    // mesh's half size of 30. Code that reads poly must look at the flags first.
    EXPECT_EQ(Obj(1).poly,
              (std::vector<FixedVec2>{FixedVec2::FromInts(600, 600), FixedVec2::FromInts(400, 0)}));
    EXPECT_EQ(Obj(2).flags, kObjFortWork | kObjBlocking);
    // The FORT value becomes the fort index, and the same 40 turns up as the brush of the cells
    // inside its quad.
    EXPECT_EQ(Obj(2).fortIdx, 40);
    // An id of 300 is refused and logged, yet the object is kept as a plain blocking one.
    EXPECT_EQ(Obj(3).flags, kObjBlocking) << "a fort id above 255";
    EXPECT_EQ(CountInLog("fort id 300 above 255"), 1);
    // The mesh spans 900 to 1100, so a fort's quad reaches 10 units beyond it, where the house's
    // outline had 3.
    EXPECT_EQ(InTrail("FORTADDED,890.00,890.00,1110.00,1110.00"), 1) << Trail();
    EXPECT_EQ(Cell(15, 15).brush, 40) << "inside the fort's quad";
    EXPECT_EQ(Cell(15, 15).sightCost, 10000);
    // The quad starts at 890 / 64 = 13.9, in cell 13, so cell 12 lies outside it and keeps its
    // brush.
    EXPECT_EQ(Cell(12, 12).brush, 0);
    // The cell lists objects by their index in collisionObjs, and the redoubt is at 2.
    EXPECT_EQ(TheMap.cellObjects[CellKey({15, 15})], std::vector<int32_t>{2});
}

// Must match the drawn vertices byte for byte, position first and then the colour, 16 bytes in
// all, because the recorded data is read straight into it.
struct LineVertex {
    float x, y, z;
    uint32_t diffuse;
};

TEST_F(CollisionPolysTest, DrawsTheOutlinesOfBlockingObjects) {
    FindOption("objlevel")->value = 3;
    Add({"house", {500, 100, 500}, 30, 60, 20, 40});
    Add({"bridge", {900, 0, 900}, 60, 10, 20, 25, {{"ONTOPOF", 1}}});
    BuildCollisionPolys();
    HubDevice device(D3DCREATE_HARDWARE_VERTEXPROCESSING);
    ASSERT_TRUE(device.Created());
    auto* memory = plat::memd3d::AsMemoryDevice(QV.device);
    // Empties the record of device calls so that the vertices read below come from
    // DrawCollisionPolys alone.
    memory->Log().Clear();
    // An unusual colour, set so the last check can tell that drawing in yellow put the old one
    // back.
    QV.graphics.SetColor(Quorvane::QVGraphics::MakeColor(1, 2, 3));
    QV.device->BeginScene();
    DrawCollisionPolys();
    QV.device->EndScene();
    const std::vector<LineVertex> v = DrawnVertices<LineVertex>(memory->Log());
    // Each edge is a separate line with two vertices, so 4 x 2 = 8.
    ASSERT_EQ(v.size(), 8u) << "four edges of the house, none of the bridge";
    EXPECT_EQ(v[0].diffuse, 0xFFFFFF00u);
    EXPECT_EQ(v[0].y, 120.0f) << "20 above the top";
    EXPECT_EQ(v[7].x, v[0].x) << "the last edge closes the outline";
    EXPECT_EQ(v[7].z, v[0].z);
    EXPECT_EQ(QV.graphics.color, Quorvane::QVGraphics::MakeColor(1, 2, 3));
}

} // namespace
