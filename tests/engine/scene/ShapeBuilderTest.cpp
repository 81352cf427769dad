/*
 * Builds the basic shapes and checks the single segment each one returns: its counts, names,
 * material, bounds, normals and texture coordinates. The shape tests go from a builder through the
 * object to segment 0 and read its arrays directly. The last test leaves the shapes aside and
 * calls the heading and projection functions on chosen points; there the centre, size, tiling,
 * type and axis have to be set on the builder before a coordinate is generated.
 */
#include "tests/engine/scene/ModelFixture.h"

#include <cmath>

namespace scenetest {
namespace {

using ShapeBuilderTest = ModelTest;

TEST_F(ShapeBuilderTest, PrimitivesHaveTheirCountsNamesAndMaterials) {
    QVShapeBuilder b;
    QVTexture* t = Texture("grass.png");
    struct Case {
        QVObject* object;
        const char* name;
        int32_t faces;
        int32_t vertices;
        bool converted;
    };
    // A grid of 3 by 3 points has 2 * 2 cells of two triangles, 8 faces, and with three vertices
    // to each face 24 vertices. One point along a side makes no cell, so the object still comes
    // back, but with an empty segment.
    const Case cases[] = {
        {b.BuildCube("box", t, 2, 4, 6), "CUBE", 12, 8, true},
        {b.BuildCone("cone", t, 2, 1, 0, 8), "CONE", 16, 11, true},
        {b.BuildCylinder("pipe", t, 2, 1, 0, 4), "CYLINDER", 16, 22, true},
        {b.BuildSphere("ball", t, 1, 8, 16), "SPHERE", 272, 153, true},
        {b.BuildGrid("grid", t, 3, 3, 10, 10, 1, 1), "GRID", 8, 24, false},
        {b.BuildGrid("line", t, 1, 3, 10, 10, 1, 1), "GRID", 0, 0, false},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.object, nullptr) << c.name;
        EXPECT_EQ(c.object->name, c.name);
        ASSERT_EQ(c.object->GetNumSegments(), 1);
        const QVSegment* s = c.object->GetSegment(0);
        EXPECT_EQ(s->name, "MAINSEG");
        EXPECT_EQ(s->faceCount, c.faces) << c.name;
        EXPECT_EQ(s->vertexCount, c.vertices) << c.name;
        EXPECT_EQ(c.object->segmentBuffers != nullptr, c.converted) << c.name;
    }
    const QVSegment* box = cases[0].object->GetSegment(0);
    EXPECT_EQ(box->faces[0].frontMaterial->name, "box");
    EXPECT_EQ(box->faces[0].frontMaterial->renderMethod, 32);
    EXPECT_EQ(box->boundingBox.minimum, D3DXVECTOR3(-1, -2, -3));
    EXPECT_EQ(box->boundingBox.maximum, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(cases[4].object->GetSegment(0)->faces[0].frontMaterial->renderMethod, 8);
}

TEST_F(ShapeBuilderTest, CoordinatesOfTheShapes) {
    QVShapeBuilder b;
    QVTexture* t = Texture("rock.png");
    const QVSegment* cone = b.BuildCone("cone", t, 2, 1, 0, 8)->GetSegment(0);
    for (int32_t f = 0; f < cone->faceCount; ++f) {
        EXPECT_FLOAT_EQ(cone->faces[f].u[0], 0.5f);
        EXPECT_FLOAT_EQ(cone->faces[f].v[0], 0.0f);
    }
    // The ring has 9 vertices for 8 sides: number 10 repeats number 2, which closes it.
    const QV_VERTEX& first = cone->vertices[2];
    const QV_VERTEX& last = cone->vertices[10];
    EXPECT_NEAR(first.y, last.y, 1e-5f);
    EXPECT_NEAR(first.z, last.z, 1e-5f);

    const QVSegment* grid = b.BuildGrid("grid", t, 3, 3, 10, 10, 1, 1)->GetSegment(0);
    EXPECT_FLOAT_EQ(grid->vertices[0].x, -5.0f);
    EXPECT_FLOAT_EQ(grid->vertices[23].x, 5.0f);
    EXPECT_FLOAT_EQ(grid->vertices[23].z, 0.0f);
    // Three points make two cells and each cell takes one whole texture, so the coordinate ends at
    // 2.
    EXPECT_FLOAT_EQ(grid->faces[7].u[1], 2.0f);
    EXPECT_FLOAT_EQ(grid->faces[7].v[1], 2.0f);

    const QVSegment* sphere = b.BuildSphere("ball", t, 3, 8, 16)->GetSegment(0);
    for (int32_t v = 0; v < sphere->vertexCount; ++v) {
        const QV_VERTEX& p = sphere->vertices[v];
        EXPECT_NEAR(std::sqrt(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz), 1.0f, 1e-5f);
        // A normal pointing inwards would give a negative product with the position.
        EXPECT_GE(p.nx * p.x + p.ny * p.y + p.nz * p.z, 0.0f) << v;
    }
    EXPECT_FLOAT_EQ(sphere->vertices[0].ny, 1.0f);
    EXPECT_FLOAT_EQ(sphere->vertices[152].ny, -1.0f);

    // Without a texture on a new builder every coordinate is 0.
    QVShapeBuilder plain;
    const QVSegment* bare = plain.BuildCube("bare", nullptr, 1, 1, 1)->GetSegment(0);
    EXPECT_EQ(bare->faces[0].frontMaterial->renderMethod, 1);
    EXPECT_EQ(bare->faces[1].u[1], 0.0f);
}

TEST_F(ShapeBuilderTest, HeadingsAndCylindricalProjection) {
    struct Case {
        float x, y, z, heading;
    };
    // The expected quarter turn is 1.57075, not pi / 2 = 1.570796, and EXPECT_FLOAT_EQ is strict
    // enough to tell them apart. A point straight above has no horizontal direction and gets
    // heading 0.
    for (const Case c : {Case{1, 0, 1, -0.7853982f}, Case{-1, 0, 0, 1.57075f}, Case{0, 5, 0, 0.0f},
                         Case{0, 0, -1, 3.1415927f}}) {
        // 99 is no possible heading, so a case that left h unwritten would fail.
        float h = 99.0f;
        QVShapeBuilder::xyztoh(c.x, c.y, c.z, &h);
        EXPECT_FLOAT_EQ(h, c.heading) << c.x << "," << c.z;
    }
    float h = 0, p = 0;
    QVShapeBuilder::xyztohp(0, -2, 0, &h, &p);
    EXPECT_FLOAT_EQ(p, -1.57075f);
    QVShapeBuilder b;
    b.projectionCentre[0] = b.projectionCentre[1] = b.projectionCentre[2] = 0.5f;
    b.projectionSize[0] = b.projectionSize[1] = b.projectionSize[2] = 1.0f;
    b.tilesU = b.tilesV = 1.0f;
    b.projectionType = QV_PROJECT_CYLINDRICAL;
    b.projectionAxis = 2;
    float u = -1, v = -1;
    b.GenerateUV(0.5f, -0.5f, 0.75f, &u, &v);
    EXPECT_FLOAT_EQ(u, 0.0f);
    EXPECT_FLOAT_EQ(v, 0.25f);
}

} // namespace
} // namespace scenetest
