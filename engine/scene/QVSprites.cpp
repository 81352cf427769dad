// Sprite objects: one flat rectangle of two double-sided faces around the
// origin, flagged so that entities turn it toward the camera. The size comes
// from the material's texture or from the caller.
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVArrays.h"
#include "engine/scene/QVObject.h"

namespace Quorvane {
namespace {

constexpr uint8_t kFaceFlags = QV_FACE_MADE | QV_FACE_DOUBLE_SIDED;
// The corners of the two faces (vertex 0, the centre, is in neither).
constexpr int32_t kFaceCorners[kSpriteFaces][3] = {{2, 1, 3}, {3, 1, 4}};

// Half sizes and the coordinates of corners 1 (bottom left), 2 (bottom
// right), 3 (top right) and 4 (top left).
struct SpriteShape {
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    float u[kSpriteVertices] = {};
    float v[kSpriteVertices] = {};

    void SetCorner(int32_t corner, float cu, float cv) {
        u[corner] = cu;
        v[corner] = cv;
    }
};

// The size of the texture in the material's first slot; zero without one.
SpriteShape TextureSized(const QVMaterial* material) {
    SpriteShape shape;
    if (const QVTexture* texture = material->textures[0]) {
        shape.halfWidth = static_cast<float>(texture->width);
        shape.halfHeight = static_cast<float>(texture->height);
    }
    return shape;
}

void FillSegment(QVSegment* s, QVMaterial* material, const SpriteShape& shape) {
    const float w = shape.halfWidth;
    const float h = shape.halfHeight;
    const D3DXVECTOR3 at[kSpriteVertices] = {
        {0, 0, 0}, {-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}};
    for (int32_t i = 0; i < kSpriteVertices; ++i) {
        QV_VERTEX& vertex = s->vertices[i];
        vertex.x = at[i].x;
        vertex.y = at[i].y;
        vertex.z = at[i].z;
        vertex.nz = 1.0f;
        vertex.data = &s->vertexData[i];
    }
    for (int32_t f = 0; f < kSpriteFaces; ++f) {
        QV_FACE& face = s->faces[f];
        face.frontMaterial = material;
        face.backMaterial = material;
        face.flags = kFaceFlags;
        face.normal[2] = 1.0f;
        for (int32_t slot = 0; slot < 3; ++slot) {
            const int32_t corner = kFaceCorners[f][slot];
            face.corners[slot] = &s->vertices[corner];
            face.u[slot] = shape.u[corner];
            face.v[slot] = shape.v[corner];
        }
    }
    // A cube around the rectangle, so that the sprite is culled as a whole
    // whatever its turn.
    const float r = w > h ? w : h;
    s->boundingBox.SetExtent(D3DXVECTOR3(-r, -r, -r), D3DXVECTOR3(r, r, r));
    s->boundingSphere.centre = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f);
    s->boundingSphere.radius = r;
}

QVObject* MakeSprite(QVMaterial* material, const SpriteShape& shape) {
    auto* sprite = static_cast<QVObject*>(QV.CreateResource(material->name, QV_RESOURCE_OBJECT));
    if (!sprite) {
        return nullptr;
    }
    sprite->animationLength = -1;
    QVSegment* s = sprite->AddSegment("sprite");
    s->flags = QV_SEGMENT_SPRITE;
    s->faces = AllocArray<QV_FACE>(kSpriteFaces);
    s->vertices = AllocArray<QV_VERTEX>(kSpriteVertices);
    s->vertexData = AllocArray<QV_VERTEX_DATA>(kSpriteVertices);
    if (s->faces && s->vertices && s->vertexData) {
        s->faceCount = kSpriteFaces;
        s->vertexCount = kSpriteVertices;
        FillSegment(s, material, shape);
    }
    return sprite;
}

bool HasMaterial(const QVMaterial* material, const char* operation) {
    if (!material) {
        QV.LogMessage(QV_LOG_ERROR, "%s: no material", operation);
    }
    return material != nullptr;
}

} // namespace

QVObject* QVEngine::AllocSprite(QVMaterial* material) {
    if (!HasMaterial(material, "AllocSprite")) {
        return nullptr;
    }
    SpriteShape shape = TextureSized(material);
    if (const QVTexture* texture = material->textures[0]) {
        // Slightly inside the texture's far edges, from the low bound.
        const float uMax = texture->scaleU * 254.0f;
        const float vMax = texture->scaleV * 254.0f;
        const float low = settings.minTextureCoordinate;
        shape.SetCorner(1, low, vMax);
        shape.SetCorner(2, uMax, vMax);
        shape.SetCorner(3, uMax, low);
        shape.SetCorner(4, low, low);
    }
    return MakeSprite(material, shape);
}

QVObject* QVEngine::AllocSpriteExact(QVMaterial* material) {
    if (!HasMaterial(material, "AllocSpriteExact")) {
        return nullptr;
    }
    SpriteShape shape = TextureSized(material);
    shape.SetCorner(1, 0.0f, 1.0f);
    shape.SetCorner(2, 1.0f, 1.0f);
    shape.SetCorner(3, 1.0f, 0.0f);
    shape.SetCorner(4, 0.0f, 0.0f);
    return MakeSprite(material, shape);
}

QVObject* QVEngine::AllocSpriteUV(QVMaterial* material, float halfWidth, float halfHeight,
                                  const float* uv) {
    if (!HasMaterial(material, "AllocSpriteUV")) {
        return nullptr;
    }
    if (!uv) {
        LogMessage(QV_LOG_ERROR, "AllocSpriteUV: no texture coordinates");
        return nullptr;
    }
    SpriteShape shape;
    shape.halfWidth = halfWidth;
    shape.halfHeight = halfHeight;
    // The pairs come top left, top right, bottom right, bottom left.
    for (int32_t pair = 0; pair < 4; ++pair) {
        shape.SetCorner(4 - pair, uv[2 * pair], uv[2 * pair + 1]);
    }
    return MakeSprite(material, shape);
}

} // namespace Quorvane
