/*
 * Checks how transforming an entity enters it in the hub's selection list, for a point, a precise
 * point and a region. A pass sets the mode and the point or region, empties the list and switches
 * the test on; the entities are then transformed and the list is read back. This state lives in
 * QV.selection and outlasts a test, so the base fixture's TearDown frees the list and resets the
 * mode, and SetUp makes room again.
 */
#include "tests/engine/scene/SceneFixture.h"

#include <cmath>

namespace scenetest {
namespace {

class SelectionTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        QV.selection.SetMaxEntities(100);
    }
    // A selectable square of half size `half` around (x, y, z).
    QVEntity* Selectable(const std::string& name, float x, float y, float z, float half = 1.0f) {
        QVObject* object = NewObject(name);
        AddMesh(object, "square",
                {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}},
                {{0, 1, 2}, {0, 2, 3}});
        object->CalculateBoundingBox();
        QVEntity* entity = QV.CreateEntity(object, name);
        entity->SetPosition(D3DXVECTOR3(x, y, z));
        entity->SetSelectionTest(true);
        return entity;
    }
    static void Pass(long x, long y) {
        QV.selection.SetMode(QV_SELECT_POINT, 0);
        QV.selection.SetPoint(x, y);
        QV.selection.ClearList();
        QV.selection.SetTest(1);
    }
    // The world x at depth 100 that the camera shows at screen column `column`.
    static float WorldX(float column) {
        // Inverts the perspective at z = 0, which is 100 units from the camera: column 400 gives
        // 0, column 600 gives 0.5 * 100 * tan(30 degrees), about 28.9.
        return (column - 400.0f) / 400.0f * 100.0f * std::tan(1.04716671f * 0.5f);
    }
};

TEST_F(SelectionTest, ModesCapacityAndTheList) {
    QVSelectionTest& test = QV.selection;
    // Region mode drops the precise flag it is given, while mode 2 keeps it.
    test.SetMode(QV_SELECT_REGION, 1);
    EXPECT_EQ(test.precise, 0);
    test.SetMode(2, 1);
    EXPECT_EQ(test.precise, 1);
    test.SetMaxEntities(0);
    EXPECT_EQ(test.maxEntities, 1);
    test.ClearList();
    EXPECT_EQ(test.count, 0);
    EXPECT_EQ(test.nearestDepth, 100000000.0f);
    EXPECT_EQ(test.GetEntity(0), nullptr);
    EXPECT_EQ(test.GetEntity(-1), nullptr);
    // With the list freed, ClearList has nothing to empty and logs one line instead.
    test.FreeList();
    test.ClearList();
    EXPECT_EQ(LogLines("no room for entities").size(), 1u);
}

TEST_F(SelectionTest, ThePointPicksTheNearestEntityStrictlyInside) {
    QVEntity* far = Selectable("far", 0, 0, 0);
    QVEntity* near = Selectable("near", 0, 0, -50);
    // At z = -60 this one is nearest to the camera, so it would win if its flag did not keep it
    // out.
    QVEntity* hidden = Selectable("hidden", 0, 0, -60);
    hidden->entityFlags |= QV_ENTITY_NO_TRANSFORM;
    Pass(400, 300);
    far->Transform();
    near->Transform();
    hidden->Transform();
    // Transformed again after the nearer one, the far entity must not take its place: the result
    // may not depend on the order.
    far->Transform();
    ASSERT_EQ(QV.selection.GetEntityCount(), 1);
    EXPECT_EQ(QV.selection.GetEntity(0), near);
    D3DXVECTOR3 low, high;
    near->GetBBox(&low, &high);
    EXPECT_EQ(QV.selection.nearestDepth, low.z);
    EXPECT_EQ(near->entityData[kSelectionRectWord], static_cast<int32_t>(low.x));
    EXPECT_EQ(near->entityData[kSelectionRectWord + 3], static_cast<int32_t>(high.y));

    // A point on the rectangle's border is not inside it.
    Pass(static_cast<long>(low.x), 300);
    near->Transform();
    EXPECT_EQ(QV.selection.GetEntityCount(), 0);
    // With the test off nothing is picked.
    Pass(400, 300);
    QV.selection.SetTest(0);
    near->Transform();
    EXPECT_EQ(QV.selection.GetEntityCount(), 0);
}

TEST_F(SelectionTest, ThePreciseTestNeedsATriangleUnderThePoint) {
    QVObject* object = NewObject("wedge");
    AddMesh(object, "wedge", {{-10, -10, 0}, {10, -10, 0}, {-10, 10, 0}}, {{0, 2, 1}});
    object->CalculateBoundingBox();
    QVEntity* wedge = QV.CreateEntity(object, "wedge");
    wedge->SetSelectionTest(true);
    QV.selection.SetMode(QV_SELECT_POINT, 1);
    // Inside the box, beside the triangle's long edge.
    QV.selection.SetPoint(440, 260);
    QV.selection.ClearList();
    QV.selection.SetTest(1);
    wedge->Transform();
    EXPECT_EQ(QV.selection.GetEntityCount(), 0);
    EXPECT_EQ(QV.settings.pipelineMode, 1);
    QV.selection.SetPoint(380, 320);
    wedge->Transform();
    ASSERT_EQ(QV.selection.GetEntityCount(), 1);
    EXPECT_FLOAT_EQ(QV.selection.nearestDepth, 100.0f);
}

TEST_F(SelectionTest, TheRegionTakesEveryOverlappingRectangleUpToTheCapacity) {
    // Screen columns 40-60, 90-120, 140-200 and 160-200 against the region
    // from column 100 to 150.
    const float spans[4][2] = {{40, 60}, {90, 120}, {140, 200}, {160, 200}};
    std::vector<QVEntity*> entities;
    for (const auto& span : spans) {
        // Half a column is added so that an edge falls mid-column, where rounding cannot move it
        // into the neighbouring one.
        const float low = WorldX(span[0] + 0.5f);
        const float high = WorldX(span[1] + 0.5f);
        entities.push_back(Selectable("span" + std::to_string(entities.size()), (low + high) / 2, 0,
                                      0, (high - low) / 2));
    }
    QVSelectionTest& test = QV.selection;
    test.SetMode(QV_SELECT_REGION, 0);
    test.SetRegion(D3DXVECTOR3(100, 0, 0), D3DXVECTOR3(150, 600, 1000));
    test.ClearList();
    test.SetTest(1);
    for (QVEntity* entity : entities) {
        entity->Transform();
    }
    // Partial overlap is enough: 90-120 crosses the left border and 140-200 the right one. Entries
    // stand in the order of the transforms.
    ASSERT_EQ(test.GetEntityCount(), 2);
    EXPECT_EQ(test.GetEntity(0), entities[1]);
    EXPECT_EQ(test.GetEntity(1), entities[2]);

    test.SetMaxEntities(1);
    test.ClearList();
    for (QVEntity* entity : entities) {
        entity->Transform();
    }
    EXPECT_EQ(test.GetEntityCount(), 1);
}

} // namespace
} // namespace scenetest
