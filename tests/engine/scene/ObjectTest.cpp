/*
 * Checks scene objects whose meshes are built in memory, from normals and bounding boxes through
 * sorting, flipping and copying to picking and texture lists. A test makes its object with the
 * helpers of the base fixture and then writes directly into fields that the tested method reads,
 * such as transformed corners, camera positions, clip flags or material buffers. It then calls the
 * method and compares the fields or the result. No model file is read, and the input numbers are
 * small enough to work out the expected values by hand.
 */
#include "tests/engine/scene/SceneFixture.h"

#include "engine/world/collision/QVRay.h"

#include <cmath>
#include <cstring>

namespace scenetest {
namespace {

using ObjectTest = SceneTest;

// Turns the three floats into a vector, so that one comparison covers all of them. The comparison
// is exact, which suits the axis-aligned normals here but not the rounded ones.
D3DXVECTOR3 Normal(const QV_FACE& face) {
    return D3DXVECTOR3(face.normal[0], face.normal[1], face.normal[2]);
}

D3DXVECTOR3 Normal(const QV_VERTEX& v) {
    return D3DXVECTOR3(v.nx, v.ny, v.nz);
}

// Materials at increasing addresses, so that their order is known.
struct TwoMaterials {
    // An array, because its elements are sure to lie at increasing addresses; two separate
    // variables are not.
    QVMaterial pair[2];
    // Points into this same struct. A copy of the struct would still point at the materials of the
    // original, so use it in place.
    QVMaterial* a = &pair[0];
    QVMaterial* b = &pair[1];
};

TEST_F(ObjectTest, NormalsOfFacesAndOfTheVerticesTheyShare) {
    QVObject* object = NewObject("mesh");
    // Three faces around vertex 0 (the corner of a cube), a line, and an
    // unused vertex.
    AddMesh(object, "corner",
            {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 2, 2}, {3, 3, 3}, {9, 9, 9}},
            {{0, 2, 1}, {0, 3, 2}, {0, 1, 3}, {0, 4, 5}});
    // Face normals come first, since the vertex normals are built from them.
    object->InitializeFaceNormals();
    object->InitializeVertexNormals();
    const QVSegment& s = *object->GetSegment(0);
    // The edges from vertex 0 are (0, 1, 0) and (1, 0, 0), and their cross product is (0, 0, -1).
    // The other two triangles give (-1, 0, 0) and (0, -1, 0), so the sum at vertex 0 is (-1, -1,
    // -1), which has the length of the root of 3.
    EXPECT_EQ(Normal(s.faces[0]), D3DXVECTOR3(0, 0, -1));
    // The corners of the last face lie on one line, so the cross product is zero and must stay
    // zero instead of being divided by its length.
    EXPECT_EQ(Normal(s.faces[3]), D3DXVECTOR3(0, 0, 0));
    const float third = 1.0f / std::sqrt(3.0f);
    EXPECT_NEAR(s.vertices[0].nx, -third, 1e-6f);
    EXPECT_NEAR(s.vertices[0].ny, -third, 1e-6f);
    EXPECT_NEAR(s.vertices[0].nz, -third, 1e-6f);
    EXPECT_EQ(Normal(s.vertices[6]), D3DXVECTOR3(0, 0, 0));
    // The use counts stay in the lighting stamps.
    EXPECT_EQ(s.vertexData[0].litStamp, 4);
}

TEST_F(ObjectTest, BoundingBoxSphereAndGroundRectangle) {
    QVObject* object = NewObject("boxed");
    QVSegment* s = AddMesh(object, "a", {{-1, 0, 2}, {3, 4, 6}}, {});
    AddMesh(object, "b", {{0, 0, 0}, {1, 1, 1}}, {});
    for (int k = 0; k < kBoxCorners; ++k) {
        // Each corner gets its own x and z, so the result tells which corners were read: 7 has x
        // 17, yet the rectangle ends at 16, the x of corner 6. The second segment has another y
        // and w to show that these are not taken from it.
        s->boundingBox.transformedCorners[k] = D3DXVECTOR4(10.0f + k, 5, 20.0f + k, 1);
        object->GetSegment(1)->boundingBox.transformedCorners[k] = D3DXVECTOR4(-3, 6, 50, 2);
    }
    object->CalculateBoundingBox();
    EXPECT_EQ(s->boundingBox.centre, D3DXVECTOR3(1, 2, 4));
    EXPECT_EQ(s->boundingBox.corners[0], D3DXVECTOR3(-1, 0, 2));
    EXPECT_EQ(s->boundingBox.corners[6], D3DXVECTOR3(3, 4, 6));
    // The box of "a" is 4 long on each axis, so its centre is 2 away from each side and 2 times
    // the root of 3 away from a corner.
    EXPECT_FLOAT_EQ(s->boundingSphere.radius, 2.0f * std::sqrt(3.0f));
    EXPECT_EQ(s->boundingSphere.centre.w, 1.0f);
    // The box of the object encloses both segments: the lowest z, 0, comes from "b" and the rest
    // of the upper end from "a".
    EXPECT_EQ(object->boundingBox.minimum, D3DXVECTOR3(-1, 0, 0));
    EXPECT_EQ(object->boundingBox.maximum, D3DXVECTOR3(3, 4, 6));
    // The ground rectangle starts from the first segment's corners 0 and 6
    // and grows over every segment's corners 0, 1, 4 and 5: x -3 .. 16,
    // z 20 .. 50; y and w stay as the first segment's.
    const D3DXVECTOR4* ground = object->boundingBox.transformedCorners;
    EXPECT_EQ(ground[0], D3DXVECTOR4(-3, 5, 20, 1));
    EXPECT_EQ(ground[1].x, 16.0f);
    EXPECT_EQ(ground[1].z, 20.0f);
    EXPECT_EQ(ground[4].x, -3.0f);
    EXPECT_EQ(ground[4].z, 50.0f);
    EXPECT_EQ(ground[6], D3DXVECTOR4(16, 5, 50, 1));
    // The segments' own transformed corners are not touched.
    EXPECT_EQ(s->boundingBox.transformedCorners[0].x, 10.0f);

    QVObject* empty = NewObject("empty");
    empty->boundingBox.centre = D3DXVECTOR3(7, 7, 7);
    // Without segments there is nothing to measure, and the box keeps the values it had.
    empty->CalculateBoundingBox();
    EXPECT_EQ(empty->boundingBox.centre, D3DXVECTOR3(7, 7, 7));
}

TEST_F(ObjectTest, SegmentsAreFoundByWholeNameWithoutRegardToCase) {
    QVObject* object = NewObject("named");
    QVSegment* main = object->AddSegment("MAINSEG");
    object->AddSegment("other");
    EXPECT_EQ(object->FindSegment("mainseg"), main);
    // The start of a name is not enough for a match, and a number past the last segment gives null
    // as well.
    EXPECT_EQ(object->FindSegment("MAIN"), nullptr);
    EXPECT_EQ(object->GetSegment(1)->index, 1);
    EXPECT_EQ(object->GetSegment(2), nullptr);
}

TEST_F(ObjectTest, FaceFlagsAreSetClearedOrReplaced) {
    const struct {
        uint8_t bits;
        int32_t mode;
        // From 0x06, mode 0 adds bits (0x04 is already there), mode 1 removes them (0x02 is left),
        // mode 2 takes the new value alone, and mode 3 changes nothing.
        uint8_t expected;
    } cases[] = {{0x04, 0, 0x06}, {0x04, 1, 0x02}, {0x10, 2, 0x10}, {0x10, 3, 0x06}};
    for (const auto& c : cases) {
        QVObject* object = Square("flags");
        object->GetSegment(0)->faces[0].flags = 0x06;
        object->SetFaceFlags(c.bits, c.mode);
        EXPECT_EQ(object->GetSegment(0)->faces[0].flags, c.expected) << c.mode;
    }
}

TEST_F(ObjectTest, SortingGroupsFacesByMaterialWithTheirLayers) {
    TwoMaterials m;
    QVObject* object = NewObject("sorted");
    QVSegment* s = AddMesh(object, "s", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                           {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}});
    QVMaterial* order[] = {m.b, m.a, m.b, m.a};
    s->layerCount = 1;
    s->layers[0] = AllocArray<QV_FACE_LAYER>(4);
    for (int f = 0; f < 4; ++f) {
        s->faces[f].frontMaterial = order[f];
        // The original place of the face is stored in the face and in its layer. After sorting the
        // two must still agree, or the layer was not moved along with its face.
        s->faces[f].u[0] = static_cast<float>(f);
        s->layers[0][f].u[0] = static_cast<float>(f);
    }
    // Counts runs of equal materials, not different ones: b, a, b, a makes four before sorting and
    // a, a, b, b makes two after.
    EXPECT_EQ(s->GetNumberOfMaterials(), 4);
    s->SortMaterials();
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(s->faces[f].frontMaterial, f < 2 ? m.a : m.b);
        EXPECT_EQ(s->layers[0][f].u[0], s->faces[f].u[0]);
    }
    EXPECT_EQ(s->GetNumberOfMaterials(), 2);
    // A leading run without material is not counted.
    QVMaterial* runs[] = {nullptr, nullptr, m.a, m.a};
    for (int f = 0; f < 4; ++f) {
        s->faces[f].frontMaterial = runs[f];
    }
    EXPECT_EQ(s->GetNumberOfMaterials(), 1);
}

TEST_F(ObjectTest, FlippingTwiceRestoresEveryFace) {
    QVObject* object = Square("flip");
    QV_FACE& face = object->GetSegment(0)->faces[0];
    face.u[0] = 0.25f;
    face.colour[2] = 0xFF;
    // A copy of the whole struct, so that the final memcmp notices any field that the second flip
    // does not put back.
    const QV_FACE before = face;
    object->FlipFaceNormals();
    // Corners 0 and 2 change places to turn the face around, and their coordinates and colours
    // must move with them.
    EXPECT_EQ(face.corners[0], before.corners[2]);
    EXPECT_EQ(face.u[2], 0.25f);
    EXPECT_EQ(face.colour[0], 0xFFu);
    object->FlipFaceNormals();
    EXPECT_EQ(std::memcmp(&face, &before, sizeof(QV_FACE)), 0);
}

TEST_F(ObjectTest, ADuplicateOwnsItsMeshAndLinks) {
    QVObject* source = NewObject("source");
    QVSegment* root = AddMesh(source, "root", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    QVSegment* arm = AddMesh(source, "arm", {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}, {{2, 1, 0}});
    root->firstChild = arm;
    arm->parent = root;
    arm->flags = QV_SEGMENT_CHILD;
    arm->layerCount = 1;
    arm->layers[0] = AllocArray<QV_FACE_LAYER>(1);
    arm->layers[0][0].v[1] = 0.5f;
    arm->keyframes.positions->AddKey()->position = D3DXVECTOR3(4, 5, 6);
    source->animationLength = 30;
    source->CalculateBoundingBox();

    QVObject* copy = source->Duplicate("copy");
    ASSERT_NE(copy, nullptr);
    // The source is deleted before the checks. Links, corners and data pointers that still led
    // into it would now be dangling, so they must point at the copy's own arrays.
    QV.DeleteResource(source);
    ASSERT_EQ(copy->GetNumSegments(), 2);
    QVSegment* copyRoot = copy->GetSegment(0);
    QVSegment* copyArm = copy->GetSegment(1);
    EXPECT_EQ(copy->name, "copy");
    EXPECT_EQ(copy->animationLength, 30);
    EXPECT_EQ(copyRoot->firstChild, copyArm);
    EXPECT_EQ(copyArm->parent, copyRoot);
    EXPECT_EQ(copyArm->flags, QV_SEGMENT_CHILD);
    // The arm's face was made from the corners 2, 1, 0, so its first corner must be vertex 2 of
    // the copied array.
    EXPECT_EQ(copyArm->faces[0].corners[0], &copyArm->vertices[2]);
    EXPECT_EQ(copyArm->vertices[1].data, &copyArm->vertexData[1]);
    EXPECT_EQ(copyArm->vertices[2].z, 5.0f);
    EXPECT_EQ(copyArm->layers[0][0].v[1], 0.5f);
    EXPECT_EQ(copyArm->keyframes.positions->GetNumKeys(), 1);
    EXPECT_EQ(copy->boundingBox.maximum, D3DXVECTOR3(1, 1, 5));
    EXPECT_EQ(copy->boundingSphere.radius, 0.0f);
}

TEST_F(ObjectTest, ScreenRectangleOfTheCornersInFrontOfTheEye) {
    QVObject* object = Square("rect");
    QVSegment* s = object->GetSegment(0);
    // All corners start behind the eye and are skipped, so the limits keep their starting values,
    // with low above high. A caller can tell from this that nothing was in front.
    for (D3DXVECTOR4& corner : s->boundingBox.transformedCorners) {
        corner = D3DXVECTOR4(0, 0, -1, 1);
    }
    D3DXVECTOR3 low, high;
    s->GetBBox(&low, &high);
    EXPECT_EQ(low, D3DXVECTOR3(999999, 999999, 999999));
    EXPECT_EQ(high, D3DXVECTOR3(-999999, -999999, -999999));
    s->boundingBox.transformedCorners[0] = D3DXVECTOR4(50.5f, 25, 100, 1);
    // This corner gives x -0.05 * 400 + 400 = 380 and y 300 + 0.05 * 300 = 315. The z limits are
    // the plain depths, 100 and 200.
    s->boundingBox.transformedCorners[1] = D3DXVECTOR4(-10, -10, 200, 1);
    s->GetBBox(&low, &high);
    // x: 0.505 * 400 + 400 = 602 (whole), y: 300 - 0.25 * 300 = 225.
    EXPECT_EQ(low, D3DXVECTOR3(380, 225, 100));
    EXPECT_EQ(high, D3DXVECTOR3(602, 315, 200));
}

TEST_F(ObjectTest, PickingFindsTheNearestUnclippedFace) {
    QVObject* object = NewObject("pick");
    QVSegment* s = AddMesh(
        object, "s",
        {{-10, -10, 100}, {10, -10, 100}, {0, 10, 40}, {-10, -10, 30}, {10, -10, 30}, {0, 10, 30}},
        {{0, 1, 2}, {3, 4, 5}});
    for (int i = 0; i < 6; ++i) {
        // Picking works on the camera positions, which are filled in here by hand with the model
        // coordinates.
        s->vertexData[i].cameraX = s->vertices[i].x;
        s->vertexData[i].cameraY = s->vertices[i].y;
        s->vertexData[i].cameraZ = s->vertices[i].z;
    }
    QVRay ray;
    ray.FromPoints(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 65535));
    float distance = -1.0f;
    EXPECT_EQ(object->PickTriangle(&distance, ray), 1);
    EXPECT_EQ(distance, 30.0f);
    // A clipped corner takes the nearer face out; the other reports the
    // depth of its nearest corner, the third.
    s->vertexData[4].clipFlags = QV_CLIP_NEAR;
    EXPECT_EQ(object->PickTriangle(&distance, ray), 0);
    // The ray meets this slanted face at a depth of 70, but 40, the depth of its nearest corner,
    // is reported. The 30 left from the call before does not act as a limit.
    EXPECT_EQ(distance, 40.0f);
    s->vertexData[0].clipFlags = QV_CLIP_FAR;
    // Both faces now have a clipped corner. With no hit the distance is left as the caller set it.
    distance = -1.0f;
    EXPECT_EQ(object->PickTriangle(&distance, ray), -1);
    EXPECT_EQ(distance, -1.0f);
}

TEST_F(ObjectTest, TexturesAreListedFromTheConvertedMaterials) {
    QVMaterial* grass = TexturedMaterial("grass", 8, 8);
    QVMaterial* bark = TexturedMaterial("bark", 8, 8);
    // Bark now uses two textures, one of them shared with grass. The shared one must count once,
    // giving 2 and not 3.
    bark->SetTexture(3, grass->textures[0]);
    QVObject* object = Square("listed");
    EXPECT_EQ(object->GetNumTexturesUsed(), 0);
    object->segmentBuffers = AllocArray<QV_SEGMENTBUFFER>(1);
    // The count must match the length of the array allocated for the material buffers.
    object->segmentBuffers[0].count = 2;
    object->segmentBuffers[0].materialBuffers = AllocArray<QV_MATERIALBUFFER>(2);
    object->segmentBuffers[0].materialBuffers[0].material = grass;
    object->segmentBuffers[0].materialBuffers[1].material = bark;
    EXPECT_EQ(object->GetNumTexturesUsed(), 2);
    // Bark comes first although its buffer is second, so the numbers do not follow the order of
    // the buffers. Numbers outside the list give an empty name.
    EXPECT_EQ(object->GetTextureNum(0), "bark");
    EXPECT_EQ(object->GetTextureNum(1), "grass");
    EXPECT_EQ(object->GetTextureNum(2), "");
    EXPECT_EQ(object->GetTextureNum(-1), "");
}

} // namespace
} // namespace scenetest
