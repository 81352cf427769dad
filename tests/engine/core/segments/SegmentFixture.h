// The hub on a memory device for segment drawing: one three-vertex buffer,
// an effect slot, and the device's calls of drawing by name.
#pragma once

#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "platform/d3d9/memory/MemoryDevice.h"
#include "tests/engine/core/HubDevice.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

using Quorvane::QVEngine;
using Quorvane::QVMaterial;
using Quorvane::QVVertexBuffer;
using Texts = std::vector<std::string>;

// Builds the matrix with the hub's own MatrixTranslate, so the expected values follow the same
// layout as the code under test: the offset is in row 3.
inline D3DXMATRIX Translation(float x, float y, float z) {
    D3DXMATRIX m;
    const D3DXVECTOR3 v{x, y, z};
    QVEngine::MatrixTranslate(&m, &v);
    return m;
}

// The hub on a memory device, its call log narrowed to the calls of drawing.
class SegmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        QV.log.logSwitch = 0;
        // A mixed device is needed because Direct3D 9 lets only such a device switch between
        // software and hardware vertex processing after creation.
        hub.emplace(D3DCREATE_MIXED_VERTEXPROCESSING);
        ASSERT_TRUE(hub->Created());
        UseHardwareTransform();
        buffer.fvf = D3DFVF_XYZ;
        buffer.vertexStride = 12;
        buffer.vertexCount = 3;
        buffer.indexCount = 3;
        // Three vertices of 12 bytes make 36, and three 16-bit indices make 6.
        ASSERT_EQ(QV.device->CreateVertexBuffer(36, 0, D3DFVF_XYZ, D3DPOOL_MANAGED,
                                                &buffer.vertexBuffer, nullptr),
                  D3D_OK);
        ASSERT_EQ(QV.device->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                               &buffer.indexBuffer, nullptr),
                  D3D_OK);
        // Cleared last, so a test's log holds none of the calls made here.
        Memory().Log().Clear();
    }

    // The device's objects are released and the streams forgotten before the hub lets go of the
    // device. The last two lines clear what would outlive the test in the global hub:
    // currentMaterial may point at a material on the test's stack.
    void TearDown() override {
        if (effect.effect) {
            effect.effect->Release();
            effect.effect = nullptr;
        }
        buffer.vertexBuffer->Release();
        buffer.vertexBuffer = nullptr;
        buffer.indexBuffer->Release();
        buffer.indexBuffer = nullptr;
        QV.InitializeStreams();
        hub.reset();
        QV.lastRenderMethod = 0;
        QV.currentMaterial = nullptr;
    }

    static plat::memd3d::MemoryDevice& Memory() { return *plat::memd3d::AsMemoryDevice(QV.device); }

    // The drawing calls made so far, by name.
    static Texts Calls(const std::set<std::string>& kept = {
                           "SetMaterial", "SetFVF", "SetStreamSource", "SetVertexShader",
                           "SetTransform", "SetPixelShader", "DrawIndexedPrimitive"}) {
        Texts names;
        // Order and repeats are kept, which lets a test compare whole sequences; calls outside the
        // chosen names are passed over.
        for (const auto& call : Memory().Log().Calls()) {
            if (kept.count(call.name)) {
                names.push_back(call.name);
            }
        }
        return names;
    }

    // The default text has two passes without shaders. Parameters are not parsed here, so a test
    // that needs them calls ParseParams itself. The log is cleared so that creating the effect
    // does not count as drawing.
    void LoadEffect(
        const std::string& text = "technique T { pass P0 { ZEnable = true; } pass P1 { } }") {
        // The length includes the closing zero of the text.
        ASSERT_EQ(D3DXCreateEffect(QV.device, text.c_str(), static_cast<UINT>(text.size() + 1),
                                   nullptr, nullptr, 0, nullptr, &effect.effect, nullptr),
                  D3D_OK);
        Memory().Log().Clear();
    }

    // The result points at the fixture's single segment, so a second call changes what an earlier
    // result draws. The material must live until the drawing is done.
    Quorvane::QV_SEGMENTBUFFER One(QVMaterial* material) {
        segment = {material, &buffer};
        return {1, &segment};
    }

    // Optional, so that the hub can be created in SetUp and ended in TearDown at a chosen moment.
    std::optional<HubDevice> hub;
    QVVertexBuffer buffer;
    Quorvane::QVMaterialEffect effect;
    Quorvane::QV_SEGMENT segment{};
};
