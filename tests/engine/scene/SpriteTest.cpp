/*
 * Checks the flat rectangles built for sprites: their corner positions, texture coordinates, faces
 * and bounds. The tests get a sprite from one of three allocators, read its first segment back
 * through Corners and compare the four corners with ExpectCorners. The corner order runs from
 * bottom left to bottom right, top right and top left, so expected lists must follow it.
 */
#include "tests/engine/scene/SceneFixture.h"

namespace scenetest {
namespace {

using SpriteTest = SceneTest;

struct Corner {
    float x, y, u, v;
};

// Position and coordinates of sprite corners 1 to 4, the coordinates read
// from the faces (2, 1, 3) and (3, 1, 4).
std::vector<Corner> Corners(const QVObject* sprite) {
    const QVSegment& s = *sprite->GetSegment(0);
    const QV_FACE* f = s.faces;
    const auto at = [&](int k, const QV_FACE& face, int slot) {
        return Corner{s.vertices[k].x, s.vertices[k].y, face.u[slot], face.v[slot]};
    };
    // Slots follow the face order: corner 2 sits in slot 0 of the first face, corner 1 in slot 1
    // and corner 3 in slot 2. Corner 4 belongs to the second face alone. Vertex 0 is no corner and
    // is left out.
    return {at(1, f[0], 1), at(2, f[0], 0), at(3, f[0], 2), at(4, f[1], 2)};
}

// At most four corners may be expected, since a longer list would index past the end of what
// Corners returns.
void ExpectCorners(const QVObject* sprite, const std::vector<Corner>& expected) {
    const std::vector<Corner> got = Corners(sprite);
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_FLOAT_EQ(got[k].x, expected[k].x) << "corner " << k + 1;
        EXPECT_FLOAT_EQ(got[k].y, expected[k].y) << "corner " << k + 1;
        EXPECT_FLOAT_EQ(got[k].u, expected[k].u) << "corner " << k + 1;
        EXPECT_FLOAT_EQ(got[k].v, expected[k].v) << "corner " << k + 1;
    }
}

TEST_F(SpriteTest, ExactSpriteCoversItsTextureSize) {
    QVMaterial* material = TexturedMaterial("flag", 64, 32);
    QVObject* sprite = QV.AllocSpriteExact(material);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->name, "flag");
    EXPECT_EQ(sprite->animationLength, -1);
    ASSERT_EQ(sprite->GetNumSegments(), 1);
    const QVSegment& s = *sprite->GetSegment(0);
    EXPECT_EQ(s.name, "sprite");
    EXPECT_EQ(s.flags, QV_SEGMENT_SPRITE);
    EXPECT_EQ(s.faceCount, 2);
    EXPECT_EQ(s.vertexCount, 5);
    EXPECT_EQ(s.layerCount, 0);
    // The texture size serves as half extents, so 64 by 32 gives a rectangle 128 wide and 64 high.
    // The v coordinate is 1 along the bottom edge.
    ExpectCorners(sprite, {{-64, -32, 0, 1}, {64, -32, 1, 1}, {64, 32, 1, 0}, {-64, 32, 0, 0}});
    for (int f = 0; f < 2; ++f) {
        const QV_FACE& face = s.faces[f];
        EXPECT_EQ(face.frontMaterial, material);
        EXPECT_EQ(face.backMaterial, material);
        EXPECT_EQ(face.flags, QV_FACE_MADE | QV_FACE_DOUBLE_SIDED);
        EXPECT_EQ(face.normal[2], 1.0f);
    }
    EXPECT_EQ(s.faces[1].corners[0], &s.vertices[3]);
    EXPECT_EQ(s.vertices[0].x, 0.0f);
    EXPECT_EQ(s.vertices[4].data, &s.vertexData[4]);
    EXPECT_EQ(s.vertices[2].nz, 1.0f);
    // The bounds follow the larger half extent on all three axes: 64 in y and z too, although the
    // sprite reaches only 32 in y.
    EXPECT_EQ(s.boundingBox.minimum, D3DXVECTOR3(-64, -64, -64));
    EXPECT_EQ(s.boundingBox.corners[6], D3DXVECTOR3(64, 64, 64));
    EXPECT_EQ(s.boundingSphere.radius, 64.0f);
    EXPECT_EQ(s.boundingSphere.centre.w, 1.0f);
}

TEST_F(SpriteTest, InsetSpriteStopsShortOfTheFarEdges) {
    QVMaterial* material = TexturedMaterial("flag", 64, 32);
    // Pinned before the sprite is made, so that the near edges can be expected at exactly 0.
    QV.settings.minTextureCoordinate = 0.0f;
    const float far = 254.0f / 255.0f;
    ExpectCorners(QV.AllocSprite(material),
                  {{-64, -32, 0, far}, {64, -32, far, far}, {64, 32, far, 0}, {-64, 32, 0, 0}});
}

TEST_F(SpriteTest, CallerSizedSpriteTakesCornersTopLeftFirst) {
    auto* material = static_cast<QVMaterial*>(QV.CreateResource("plain", QV_RESOURCE_MATERIAL));
    const float uv[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    QVObject* sprite = QV.AllocSpriteUV(material, 2.0f, 5.0f, uv);
    // The caller's pairs start at top left and go clockwise, while corners start at bottom left,
    // so the four pairs appear here in reverse order.
    ExpectCorners(
        sprite,
        {{-2, -5, 0.7f, 0.8f}, {2, -5, 0.5f, 0.6f}, {2, 5, 0.3f, 0.4f}, {-2, 5, 0.1f, 0.2f}});
    EXPECT_EQ(sprite->GetSegment(0)->boundingSphere.radius, 5.0f);
    EXPECT_EQ(QV.AllocSpriteUV(material, 3.0f, 3.0f, uv)->GetSegment(0)->boundingSphere.radius,
              3.0f);
    EXPECT_EQ(QV.AllocSpriteUV(material, 1.0f, 1.0f, nullptr), nullptr);
}

TEST_F(SpriteTest, WithoutATextureTheRectangleHasNoSize) {
    auto* material = static_cast<QVMaterial*>(QV.CreateResource("bare", QV_RESOURCE_MATERIAL));
    ExpectCorners(QV.AllocSprite(material),
                  {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    // Half extents are zero without a texture, yet the exact variant still spans 0 to 1 in its
    // coordinates, unlike the inset one above.
    ExpectCorners(QV.AllocSpriteExact(material),
                  {{0, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 1, 0}, {0, 0, 0, 0}});
    EXPECT_EQ(QV.AllocSprite(nullptr), nullptr);
    EXPECT_EQ(LogLines("AllocSprite: no material").size(), 1u);
}

TEST_F(SpriteTest, EverySpriteIsAnObjectOfItsOwn) {
    QVMaterial* material = TexturedMaterial("unit", 16, 16);
    QVObject* first = QV.AllocSpriteExact(material);
    QVObject* second = QV.AllocSpriteExact(material);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->name, "unit");
    // Sharing a material and a name must not lead to shared geometry.
    EXPECT_NE(first->GetSegment(0)->vertices, second->GetSegment(0)->vertices);
}

} // namespace
} // namespace scenetest
