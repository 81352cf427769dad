// The hub on a memory device that runs 2.0 shaders, with a clock the test
// moves by hand, the message boxes shown meanwhile, and helpers to give a
// shader its source and read the device's constant registers.
#pragma once

#include "engine/core/QVEngine.h"
#include "engine/render/QVPixelShader.h"
#include "engine/render/QVVertexShader.h"
#include "platform/d3d9/memory/MemoryDevice.h"
#include "platform/win32/Log.h"
#include "tests/engine/core/HubDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// Counts milliseconds of a performance counter of 1000 a second.
struct ManualClock {
    static inline int64_t count = 0;

    static Quorvane::QVTimerSources Sources() {
        return {[] { return false; }, [] { return static_cast<uint64_t>(count); },
                [](int64_t* f) {
                    *f = 1000;
                    return true;
                },
                [](int64_t* c) {
                    *c = count;
                    return true;
                },
                [] { return 0u; }};
    }
};

using Register = std::array<float, 4>;

// Gives the shader a copy of the text as its source.
inline void SetShaderSource(Quorvane::QVShader& shader, const std::string& text) {
    QV.free(shader.source);
    shader.sourceSize = static_cast<int32_t>(text.size() + 1);
    shader.source = static_cast<char*>(QV.malloc(shader.sourceSize));
    std::memcpy(shader.source, text.c_str(), text.size() + 1);
}

class ShaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        QV.log.logSwitch = 0;
        hub.emplace(D3DCREATE_HARDWARE_VERTEXPROCESSING);
        ASSERT_TRUE(hub->Created());
        UseHardwareTransform();
        QV.capabilities.vertexShaderProfile = 1;
        QV.capabilities.pixelShaderProfile = 4;
        savedTimer = QV.timer;
        QV.timer = Quorvane::QVTimer(ManualClock::Sources());
        QV.timer.Initialize(1);
        plat::SetLogSink([this](const std::string& line) {
            if (line.rfind("message box", 0) == 0) {
                boxes.push_back(line);
            }
        });
        Memory().Log().Clear();
    }

    void TearDown() override {
        plat::SetLogSink(nullptr);
        QV.timer = savedTimer;
        QV.currentMaterial = nullptr;
        QV.sceneLights.Clear();
        for (auto& reg : QV.vertexShaderConstants) {
            reg[0] = reg[1] = reg[2] = reg[3] = 0.0f;
        }
        hub.reset();
    }

    static plat::memd3d::MemoryDevice& Memory() { return *plat::memd3d::AsMemoryDevice(QV.device); }

    // Moves the clock on by whole seconds, one timer tick a second.
    static void AdvanceSeconds(int64_t seconds) {
        ManualClock::count += seconds * 1000;
        QV.timer.GetTicks();
    }

    static void SetSource(Quorvane::QVShader& shader, const std::string& text) {
        SetShaderSource(shader, text);
    }

    static Quorvane::QV_VERTEX_SHADER_CONSTANT* AddConstant(Quorvane::QVShader& shader, int32_t reg,
                                                            int32_t source, const char* name = "") {
        Quorvane::QV_VERTEX_SHADER_CONSTANT* constant = shader.AddConstant();
        constant->reg = reg;
        constant->source = source;
        std::strncpy(constant->name, name, sizeof constant->name - 1);
        return constant;
    }

    static Register DeviceRegister(UINT reg) {
        Register out{};
        QV.device->GetVertexShaderConstantF(reg, out.data(), 1);
        return out;
    }

    static void Stage(int32_t reg, Register value) {
        std::copy(value.begin(), value.end(), QV.vertexShaderConstants[reg]);
    }

    std::optional<HubDevice> hub;
    Quorvane::QVTimer savedTimer;
    std::vector<std::string> boxes;
};
