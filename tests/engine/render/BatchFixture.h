// Game entities drawn through the batched renderer on the hub's 64x64
// pipeline: a camera 100 units in front of the origin looking along +z
// (near 1, far 1000), draw mode 1, no terrain, the renderer made.
#pragma once

#include "engine/core/QVEngine.h"
#include "engine/render/CZelkRend.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVArrays.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSegment.h"
#include "engine/world/entities/QVGameEntity.h"

#include <deque>
#include <string>

// Makes figures: objects of separate triangles in one segment, shown by
// entities, placed by game entities.
class FigureMaker {
public:
    // Points the camera at the origin from `distance` in front of it.
    static void Aim(Quorvane::QVCamera& camera, float distance = 100.0f) {
        camera.SetPosition(D3DXVECTOR3(0.0f, 0.0f, -distance));
        camera.SetTarget(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        camera.aspectRatio = 1.0f;
        camera.nearClip = 1.0f;
        camera.farClip = 1000.0f;
        camera.SetActive();
        D3DXMatrixIdentity(&QV.attachmentMatrix);
        D3DXMatrixIdentity(&QV.sceneMatrix);
    }

    // A figure of `triangles` copies of one front-facing triangle of size
    // `size` (screen-clockwise corners (-s, s), (s, s), (-s, -s)) at z = 0.
    Quorvane::QVGameEntity& Figure(int32_t triangles, Quorvane::QVMaterial* material,
                                   float size = 10.0f) {
        using namespace Quorvane;
        const std::string name = "figure" + std::to_string(games.size());
        auto* object = static_cast<QVObject*>(QV.CreateResource(name, QV_RESOURCE_OBJECT));
        QVSegment* s = object->AddSegment("body");
        s->vertexCount = triangles * 3;
        s->faceCount = triangles;
        s->vertices = AllocArray<QV_VERTEX>(s->vertexCount);
        s->vertexData = AllocArray<QV_VERTEX_DATA>(s->vertexCount);
        s->faces = AllocArray<QV_FACE>(s->faceCount);
        const float corners[3][2] = {{-size, size}, {size, size}, {-size, -size}};
        for (int32_t f = 0; f < triangles; ++f) {
            QV_FACE& face = s->faces[f];
            face.frontMaterial = face.backMaterial = material;
            for (int32_t k = 0; k < 3; ++k) {
                QV_VERTEX& v = s->vertices[f * 3 + k];
                v.x = corners[k][0];
                v.y = corners[k][1];
                v.nz = -1.0f;
                v.data = &s->vertexData[f * 3 + k];
                face.corners[k] = &v;
                face.vertexNumbers[k] = f * 3 + k;
            }
            face.u[1] = 1.0f;
            face.v[2] = 1.0f;
        }
        object->CalculateBoundingBox();
        QVEntity* entity = QV.CreateEntity(object, name);
        games.emplace_back();
        games.back().sceneEntity = entity;
        games.back().flags = QV_GE_IN_RANGE;
        return games.back();
    }

    // Deletes the entities and objects the figures made.
    void Clear() {
        games.clear();
        QV.DeleteAllResource(Quorvane::QV_RESOURCE_ENTITY);
        QV.DeleteAllResource(Quorvane::QV_RESOURCE_OBJECT);
    }

    std::deque<Quorvane::QVGameEntity> games;
};
