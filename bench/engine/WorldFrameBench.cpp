// One world frame (DrawWorld) of the demo level with 2,000 placed houses in
// front of the camera against the same frame with the camera turned away,
// where the world quad tree culls the houses' node, on the memory device (its
// call log off) and on the OpenGL device (needs a display or
// SDL_VIDEODRIVER=offscreen); the ratio compares the two frame times.
#include "bench/PairedTiming.h"
#include "bench/engine/BenchPipeline.h"
#include "engine/render/CZelkRend.h"
#include "engine/scene/QVCamera.h"
#include "engine/world/terrain/QVTerrain.h"
#include "platform/d3d9/gl/GlApi.h"
#include "tests/engine/core/HubDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace Quorvane;

constexpr int32_t kHouses = 2000;
// Entities handed to the draw-object callback, counted for the report.
int gOffers = 0;
constexpr float kEyeX = 10500.0f;
constexpr float kEyeZ = 7900.0f;

void LevelPackage(char* name) {
    const std::string full = std::string(VUX_CONTENT_DIR "/Base/Maps/packages/") + name;
    std::snprintf(name, 256, "%s", full.c_str());
}

class WorldHub {
public:
    explicit WorldHub(const char* backend) {
        setenv("VUX_DEVICE", backend, 1);
        device_ = std::make_unique<HubDevice>(D3DCREATE_HARDWARE_VERTEXPROCESSING);
        unsetenv("VUX_DEVICE");
        if (!device_->Created()) {
            return;
        }
        gl_ = std::string(backend) == "gl";
        PrepareBenchPipeline();
        QV.InitializeDefaultRenderStyle();
        QV.AllocateAlphaBuffers();
        // The bench device has no depth buffer, so the frame's depth clear
        // fails; that is not fatal here.
        QV.RegisterErrorHandler([](const char*, const char*) {});
        QV.fileSystem.InitPath(std::string(VUX_CONTENT_DIR) + "/");
        QV.fileSystem.GoStartPath();
        viewport_.Open(0, 0, 63, 63);
        QV.activeViewport = &viewport_;
        CZelkRend::Init();
        QVGameEngine& engine = QV.gameEngine;
        engine.drawMode = 1;
        camera_.SetNearClip(1.0f);
        camera_.SetFarClip(20000.0f);
        engine.camera = &camera_;
        engine.lights.AddLight();
        engine.RegisterPackageFunction(LevelPackage);
        engine.RegisterDrawObjCallback([](QVGameEntity*) {
            ++gOffers;
            return true;
        });
        // The node boxes span the demo's ground.
        engine.quadTreeMinHeight = 0.0f;
        engine.quadTreeMaxHeight = 45000.0f;
        engine.LoadLevel(VUX_CONTENT_DIR "/Base/Maps/demo.lvl");
        eye_ = D3DXVECTOR3(kEyeX, engine.terrain->GetHeight(kEyeX, kEyeZ) + 300.0f, kEyeZ);
        camera_.SetPosition(eye_);
        for (int32_t i = 0; i < kHouses; ++i) {
            D3DXVECTOR3 at(kEyeX - 1000.0f + static_cast<float>(i % 50) * 40.0f, 0.0f,
                           8400.0f + static_cast<float>(i / 50) * 35.0f);
            engine.AddInstanceByName("House", &at);
        }
        engine.outdoorMode = 1;
    }
    ~WorldHub() {
        if (!device_->Created()) {
            return;
        }
        QVGameEngine& engine = QV.gameEngine;
        engine.FreeLevel();
        engine.projectSettings = QV_ProjectSettings{};
        engine.RegisterPackageFunction(nullptr);
        engine.RegisterDrawObjCallback(nullptr);
        engine.camera = nullptr;
        engine.quadTreeMaxHeight = 0.0f;
        QV.sceneLights.Clear();
        engine.lights.RemoveLight(engine.lights.GetLight(0));
        CZelkRend::Free();
        QV.FreeAlphaBuffers();
        QV.RegisterErrorHandler(nullptr);
        QV.activeCamera = nullptr;
        QV.activeViewport = nullptr;
        QV.currentMaterial = nullptr;
        QV.InitializeStreams();
        QV.settings = QVSettings{};
        QV.log.logSwitch = 1;
    }
    WorldHub(const WorldHub&) = delete;
    WorldHub& operator=(const WorldHub&) = delete;

    bool Ready() const { return device_->Created(); }

    // One frame looking level along +z (at the houses) or -z (away from
    // them); looking down, the nodes' boxes, which reach down to the lowest
    // ground, would stay in view.
    void Frame(bool facingHouses) {
        camera_.SetTarget(eye_ + D3DXVECTOR3(0.0f, 0.0f, facingHouses ? 1500.0f : -1500.0f));
        QV.gameEngine.DrawWorld(1.0f, false);
        if (gl_) {
            glFinish();
        }
    }

private:
    std::unique_ptr<HubDevice> device_;
    bool gl_ = false;
    QVViewport viewport_;
    QVCamera camera_;
    D3DXVECTOR3 eye_;
};

void HousesInViewAgainstAway(benchmark::State& state, const char* backend) {
    WorldHub hub(backend);
    if (!hub.Ready()) {
        state.SkipWithError("no device on this backend");
        return;
    }
    TimeAgainstBaseline(
        state, "in_view", "away", [&] { hub.Frame(true); }, [&] { hub.Frame(false); });
    gOffers = 0;
    hub.Frame(true);
    state.counters["offered_in_view"] = gOffers;
    gOffers = 0;
    hub.Frame(false);
    state.counters["offered_away"] = gOffers;
}

void BM_WorldFrameMemoryDevice(benchmark::State& state) {
    HousesInViewAgainstAway(state, "memory");
}
BENCHMARK(BM_WorldFrameMemoryDevice)->Unit(benchmark::kMillisecond);

void BM_WorldFrameGlDevice(benchmark::State& state) {
    HousesInViewAgainstAway(state, "gl");
}
BENCHMARK(BM_WorldFrameGlDevice)->Unit(benchmark::kMillisecond);

} // namespace
