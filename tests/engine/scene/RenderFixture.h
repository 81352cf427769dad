// Scene tests on the memory device: entities whose objects carry one segment
// buffer of a single triangle per segment, and scene lights owned by the test.
#pragma once

#include "tests/engine/core/HubDevice.h"
#include "tests/engine/scene/SceneFixture.h"

#include "platform/d3d9/memory/MemoryDevice.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace scenetest {

using Texts = std::vector<std::string>;

// The call log's text of a call with two numeric arguments.
inline std::string Call(const char* name, long a, long b) {
    // No space follows the comma, so Call("SetTexture", 0, 5) gives "SetTexture(0,5)"; an expected
    // text has to match the log character for character.
    return std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + ")";
}

class EntityRenderTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        hub.emplace(D3DCREATE_MIXED_VERTEXPROCESSING);
        ASSERT_TRUE(hub->Created());
        UseHardwareTransform();
        // The cache outlives a test, so it is zeroed to hide what an earlier one left in it.
        std::fill(std::begin(QV.lightEnableCache), std::end(QV.lightEnableCache), 0);
    }
    // The base goes first, deleting entities, objects and materials while the device still exists;
    // the hub device goes last. After that deletion currentMaterial could point at a deleted
    // material, so it is set to null.
    void TearDown() override {
        SceneTest::TearDown();
        QV.InitializeStreams();
        QV.currentMaterial = nullptr;
        QV.lastRenderMethod = 0;
        hub.reset();
    }

    static plat::memd3d::MemoryDevice& Memory() { return *plat::memd3d::AsMemoryDevice(QV.device); }
    static Texts Calls(const char* name) { return Memory().Log().Texts(name); }

    // A vertex and index buffer pair of one triangle on the device.
    static QVVertexBuffer* Triangle(int16_t first) {
        auto* vb = new QVVertexBuffer;
        vb->fvf = D3DFVF_XYZ;
        vb->vertexStride = 12;
        vb->vertexCount = 3;
        vb->indexCount = 3;
        vb->CreateBuffer(D3DFVF_XYZ, 12, 3, 3, 0, nullptr);
        auto* points = static_cast<float*>(QV.LockVertexBuffer(vb->vertexBuffer));
        for (int i = 0; i < 9; ++i) {
            points[i] = static_cast<float>(first + i);
        }
        QV.UnlockVertexBuffer(vb->vertexBuffer);
        vb->indices = AllocArray<int16_t>(3);
        for (int16_t i = 0; i < 3; ++i) {
            vb->indices[i] = static_cast<int16_t>(2 - i);
        }
        return vb;
    }

    static void Convert(QVObject* object, QVMaterial* material) {
        object->segmentBuffers = AllocArray<QV_SEGMENTBUFFER>(object->GetNumSegments());
        for (int32_t s = 0; s < object->GetNumSegments(); ++s) {
            QV_SEGMENTBUFFER& buffer = object->segmentBuffers[s];
            buffer.count = 1;
            buffer.materialBuffers = AllocArray<QV_MATERIALBUFFER>(1);
            // Segment s starts its coordinates at s * 10, segment 1 at 10, which lets a test tell
            // the segments' buffers apart.
            buffer.materialBuffers[0] = {material, Triangle(static_cast<int16_t>(s * 10))};
        }
    }

    QVEntity* Converted(const std::string& name) {
        QVObject* object = Square(name);
        material = static_cast<QVMaterial*>(QV.CreateResource(name, QV_RESOURCE_MATERIAL));
        Convert(object, material);
        QVEntity* entity = QV.CreateEntity(object, name);
        // One transform is done in advance and the log emptied, so a test sees just the calls it
        // causes itself.
        entity->Transform();
        Memory().Log().Clear();
        return entity;
    }

    QVLight* SceneLight(QVLightList* owner, int type, D3DXVECTOR3 position) {
        QVLight* light = owner->AddLight();
        light->SetType(type);
        light->SetPosition(position);
        QV.sceneLights.Append(light);
        return light;
    }

    std::optional<HubDevice> hub;
    // Set by Converted; a second call replaces it with the newer material.
    QVMaterial* material = nullptr;
};

} // namespace scenetest
