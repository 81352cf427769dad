// Triangle soups for the mesh collision tests: a mesh object of one segment
// made from corner lists, quads wound to face a wanted way, and an entity
// showing it.
#pragma once

#include "engine/core/QVEngine.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVShapeBuilder.h"

#include <array>
#include <string>
#include <vector>

namespace soup {

using Quorvane::QVObject;

struct Mesh {
    std::vector<D3DXVECTOR3> vertices;
    std::vector<std::array<int32_t, 3>> faces;

    // Two triangles over the corners, wound so that the plane normal
    // (V1 - V0) x (V2 - V1) points along `facing`.
    Mesh& Quad(D3DXVECTOR3 a, D3DXVECTOR3 b, D3DXVECTOR3 c, D3DXVECTOR3 d, D3DXVECTOR3 facing) {
        const int32_t base = static_cast<int32_t>(vertices.size());
        vertices.insert(vertices.end(), {a, b, c, d});
        D3DXVECTOR3 e1 = b - a;
        D3DXVECTOR3 e2 = c - b;
        D3DXVECTOR3 n;
        D3DXVec3Cross(&n, &e1, &e2);
        if (D3DXVec3Dot(&n, &facing) > 0.0f) {
            faces.push_back({base, base + 1, base + 2});
            faces.push_back({base, base + 2, base + 3});
        } else {
            faces.push_back({base, base + 3, base + 2});
            faces.push_back({base, base + 2, base + 1});
        }
        return *this;
    }
    Mesh& Triangle(D3DXVECTOR3 a, D3DXVECTOR3 b, D3DXVECTOR3 c) {
        const int32_t base = static_cast<int32_t>(vertices.size());
        vertices.insert(vertices.end(), {a, b, c});
        faces.push_back({base, base + 1, base + 2});
        return *this;
    }
    // A square of side 2h at height y facing up (or down).
    Mesh& Floor(float h, float y, bool up = true) {
        return Quad({-h, y, -h}, {-h, y, h}, {h, y, h}, {h, y, -h},
                    {0.0f, up ? 1.0f : -1.0f, 0.0f});
    }

    QVObject* Build(const std::string& name) const {
        Quorvane::QVShapeBuilder builder;
        QVObject* object = builder.BeginObject(name, 0);
        builder.BeginSegment("MAINSEG", static_cast<int32_t>(faces.size()),
                             static_cast<int32_t>(vertices.size()));
        for (const D3DXVECTOR3& v : vertices) {
            builder.SetVertex(v.x, v.y, v.z);
        }
        for (const auto& f : faces) {
            builder.BeginFace();
            builder.SetFaceVertices(f[0], f[1], f[2]);
            builder.EndFace();
        }
        builder.EndSegment();
        builder.EndObject();
        return object;
    }
};

// An entity at the origin, unrotated, showing the object.
inline Quorvane::QVEntity* Show(QVObject* object, const std::string& name) {
    Quorvane::QVEntity* entity = QV.CreateEntity(object, name);
    entity->SetRotation(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    return entity;
}

} // namespace soup
