// The hub set up for scene tests without starting it: an 800x600 viewport and
// a look-at camera 100 units in front of the origin made active, identity
// attachment and scene matrices, and helpers that build small objects. The
// resources a test makes are deleted after it.
#pragma once

#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVArrays.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSceneMath.h"
#include "tests/engine/core/LogLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace scenetest {

using namespace Quorvane;

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        QV.log.logSwitch = 0;
        QV.log.Clear();
        QV.attachmentMatrix = scene::Identity();
        QV.sceneMatrix = scene::Identity();
        QV.settings.pipelineMode = 1;
        QV.capabilities.maxActiveLights = 16;
        view.Open(0, 0, 799, 599);
        QV.activeViewport = &view;
        camera = static_cast<QVCamera*>(QV.CreateResource("camera", QV_RESOURCE_CAMERA));
        camera->SetPosition(D3DXVECTOR3(0.0f, 0.0f, -100.0f));
        camera->SetTarget(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        camera->SetActive();
    }

    void TearDown() override {
        for (const QV_RESOURCE_TYPE kind :
             {QV_RESOURCE_ENTITY, QV_RESOURCE_OBJECT, QV_RESOURCE_CAMERA, QV_RESOURCE_MATERIAL,
              QV_RESOURCE_TEXTURE}) {
            QV.DeleteAllResource(kind);
        }
        QV.activeViewport = nullptr;
        QV.sceneLights.Clear();
        QV.selection.FreeList();
        QV.selection.SetTest(0);
        QV.selection.SetMode(0, 0);
        QV.selection.count = 0;
        QV.settings.boundsTransform[0] = QV.settings.boundsTransform[1] = 0;
        QV.settings.pipelineMode = 1;
        QV.input.rollOffset = 0.0f;
        QV.extraLayerCount = 0;
        QV.extraLayerTable = nullptr;
        QV.log.logSwitch = 1;
    }

    // A segment with the given vertices and triangles (vertex numbers).
    static QVSegment* AddMesh(QVObject* object, const std::string& name,
                              const std::vector<D3DXVECTOR3>& points,
                              const std::vector<std::vector<int>>& triangles,
                              QVMaterial* material = nullptr) {
        QVSegment* s = object->AddSegment(name);
        s->vertexCount = static_cast<int32_t>(points.size());
        s->faceCount = static_cast<int32_t>(triangles.size());
        s->vertices = AllocArray<QV_VERTEX>(s->vertexCount);
        s->vertexData = AllocArray<QV_VERTEX_DATA>(s->vertexCount);
        s->faces = AllocArray<QV_FACE>(s->faceCount);
        for (int32_t i = 0; i < s->vertexCount; ++i) {
            QV_VERTEX& v = s->vertices[i];
            v.x = points[static_cast<size_t>(i)].x;
            v.y = points[static_cast<size_t>(i)].y;
            v.z = points[static_cast<size_t>(i)].z;
            v.data = &s->vertexData[i];
        }
        for (int32_t f = 0; f < s->faceCount; ++f) {
            QV_FACE& face = s->faces[f];
            face.frontMaterial = face.backMaterial = material;
            for (int k = 0; k < 3; ++k) {
                const int corner = triangles[static_cast<size_t>(f)][static_cast<size_t>(k)];
                face.corners[k] = &s->vertices[corner];
                face.vertexNumbers[k] = corner;
            }
        }
        return s;
    }

    static QVObject* NewObject(const std::string& name) {
        return static_cast<QVObject*>(QV.CreateResource(name, QV_RESOURCE_OBJECT));
    }

    // A one-segment object: a unit square around its origin in the z = 0 plane.
    static QVObject* Square(const std::string& name, QVMaterial* material = nullptr) {
        QVObject* object = NewObject(name);
        AddMesh(object, "square", {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}},
                {{0, 1, 2}, {0, 2, 3}}, material);
        object->CalculateBoundingBox();
        return object;
    }

    // A material whose first texture has that size.
    static QVMaterial* TexturedMaterial(const std::string& name, int32_t width, int32_t height) {
        auto* texture = static_cast<QVTexture*>(QV.CreateResource(name, QV_RESOURCE_TEXTURE));
        texture->width = width;
        texture->height = height;
        auto* material = static_cast<QVMaterial*>(QV.CreateResource(name, QV_RESOURCE_MATERIAL));
        material->SetTexture(0, texture);
        return material;
    }

    // The world matrix of one segment with the entity posed at `time`; every
    // segment's matrix is rebuilt, since rotation keys alone leave it cached.
    static D3DXMATRIX PosedWorld(QVEntity* entity, int32_t segment, float time) {
        entity->Animate(time);
        for (int32_t i = 0; i < entity->SegmentRecords(); ++i) {
            entity->segmentFlags[i] |= QV_SEGMENT_CHANGED;
        }
        entity->Transform();
        return entity->segmentTransforms[segment].worldMatrix;
    }

    // Whether the upper 3x3 of `m` is the engine's turn of `degrees` about y,
    // the matrix of the key quaternion (w cos(a/2), y sin(a/2)): x goes to
    // (cos a, 0, sin a).
    static ::testing::AssertionResult TurnedAboutY(const D3DXMATRIX& m, float degrees) {
        const float a = degrees * 3.1415927f / 180.0f;
        const float c = std::cos(a), s = std::sin(a);
        const float expected[3][3] = {{c, 0, s}, {0, 1, 0}, {-s, 0, c}};
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 3; ++k) {
                if (std::fabs(m.m[r][k] - expected[r][k]) > 1e-5f) {
                    return ::testing::AssertionFailure()
                           << "element " << r << k << " is " << m.m[r][k] << ", not "
                           << expected[r][k] << " of a turn by " << degrees;
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    QVViewport view;
    QVCamera* camera = nullptr;
};

} // namespace scenetest
