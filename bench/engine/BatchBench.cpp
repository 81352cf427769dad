// Figures per second through the batched renderer (Beg, Render, End per
// figure of 300 triangles) against the same figures drawn as one plain draw
// each from ready pre-transformed vertices, on the memory device (its call
// log off) and on the OpenGL device (needs a display or
// SDL_VIDEODRIVER=offscreen); the ratio compares the times per figure.
#include "bench/PairedTiming.h"
#include "bench/engine/BenchPipeline.h"
#include "platform/d3d9/gl/GlApi.h"
#include "platform/d3d9/memory/MemoryDevice.h"
#include "tests/engine/core/HubDevice.h"
#include "tests/engine/render/BatchFixture.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace Quorvane;

// The constructor sets up the global QV and captures each figure's transformed vertices once in
// ready_; RendererFrame then sends the figures through the renderer, while PlainFrame draws the
// captured copies. Both frame methods end in Finish and go to TimeAgainstBaseline as callables.
// The setup lives in the global QV rather than in the hub, so two hubs must not be alive together,
// and the destructor has to undo what the constructor set.
constexpr int32_t kFigures = 40;
// A plain draw passes this as its primitive count, so a captured figure has to hold 300 * 3 = 900
// vertices.
constexpr int32_t kTriangles = 300;

// The hub on a 64x64 device of that backend, the render methods, a camera
// 100 in front of the origin and the batched renderer.
class BatchHub {
public:
    explicit BatchHub(const char* backend) {
        // The variable is set just around the construction of the device, so a device made later
        // in the process does not inherit this backend.
        setenv("VUX_DEVICE", backend, 1);
        device_ = std::make_unique<HubDevice>(D3DCREATE_HARDWARE_VERTEXPROCESSING);
        unsetenv("VUX_DEVICE");
        // Without a device the constructor leaves QV's drawing state alone and ready_ empty; the
        // destructor makes the same test, and callers must ask Ready() before they draw.
        if (!device_->Created()) {
            return;
        }
        gl_ = std::string(backend) == "gl";
        PrepareBenchPipeline();
        QV.InitializeDefaultRenderStyle();
        // Centre 32 and half size 32 span 0 to 64, the whole width and height of the device.
        viewport_.centreX = viewport_.centreY = viewport_.halfWidth = viewport_.halfHeight = 32.0f;
        viewport_.right = viewport_.bottom = 64;
        // QV now points at a member of this hub, so the destructor has to clear the pointer before
        // the member goes away.
        QV.activeViewport = &viewport_;
        FigureMaker::Aim(camera_);
        CZelkRend::Init();
        QV.gameEngine.drawMode = 1;
        QV.device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_.texture,
                                 nullptr);
        material_.SetRenderMethod(8);
        material_.SetTexture(0, &texture_);
        for (int32_t i = 0; i < kFigures; ++i) {
            // Figures stand 8 apart in rows of eight, five rows in all: figure 13 is column 5, row
            // 1, at x = 5 * 8 - 28 = 12 and y = 8 - 16 = -8.
            QVGameEntity& figure = figures_.Figure(kTriangles, &material_, 2.0f);
            figure.sceneEntity->SetPosition(D3DXVECTOR3(static_cast<float>(i % 8) * 8.0f - 28.0f,
                                                        static_cast<float>(i / 8) * 8.0f - 16.0f,
                                                        0.0f));
        }
        // The scene stays open until the destructor, so the timed frames draw inside it without
        // paying for its opening and closing.
        QV.device->BeginScene();
        ReadyVertices();
    }
    ~BatchHub() {
        if (!device_->Created()) {
            return;
        }
        QV.device->EndScene();
        CZelkRend::Free();
        figures_.Clear();
        QV.gameEngine.drawMode = 0;
        // The texture leaves stage 0 before it is released, so the stage does not still name it.
        QV.SetTexture(0, nullptr);
        texture_.texture->Release();
        texture_.texture = nullptr;
        QV.activeCamera = nullptr;
        QV.activeViewport = nullptr;
        QV.currentMaterial = nullptr;
        QV.InitializeStreams();
        QV.settings = QVSettings{};
        QV.log.logSwitch = 1;
    }
    BatchHub(const BatchHub&) = delete;
    BatchHub& operator=(const BatchHub&) = delete;

    bool Ready() const { return device_->Created(); }

    void RendererFrame() {
        CZelkRend& renderer = *CZelkRend::m_instance;
        for (QVGameEntity& figure : figures_.games) {
            renderer.Beg();
            renderer.Render(&figure);
            renderer.End();
        }
        Finish();
    }
    // The same figures, one draw each from vertices made beforehand.
    void PlainFrame() {
        QV.device->SetStreamSource(0, nullptr, 0, 0);
        // The engine's record of stream 0 is cleared together with the real stream; a stale entry
        // could make the renderer take its buffer for still bound.
        QV.streamCache[0] = {};
        QV.device->SetFVF(kTLVertexFormat);
        for (const std::vector<D3DTLVERTEX_1>& vertices : ready_) {
            QV.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, kTriangles, vertices.data(),
                                       kTLVertexStride);
        }
        Finish();
    }

private:
    void Finish() {
        if (gl_) {
            // OpenGL queues commands, so without this wait the time would cover little more than
            // handing them over.
            glFinish();
        }
    }
    // Each figure's vertices as the renderer wrote them.
    void ReadyVertices() {
        CZelkRend& renderer = *CZelkRend::m_instance;
        for (QVGameEntity& figure : figures_.games) {
            // The copy is taken between Render and End, while the figure's vertices are in the
            // buffer and count tells how many there are.
            renderer.Beg();
            renderer.Render(&figure);
            void* bytes = nullptr;
            renderer.vertexBuffer->Unlock();
            // The buffer was unlocked from outside the renderer, so its own record of the lock is
            // cleared to match.
            renderer.locked = nullptr;
            renderer.vertexBuffer->Lock(0, 0, &bytes, D3DLOCK_READONLY);
            const auto* v = static_cast<const D3DTLVERTEX_1*>(bytes);
            ready_.emplace_back(v, v + renderer.count);
            renderer.vertexBuffer->Unlock();
            renderer.End();
        }
    }

    // Declared first and therefore destroyed last, after the members that may hold device
    // resources.
    std::unique_ptr<HubDevice> device_;
    bool gl_ = false;
    QVViewport viewport_;
    QVCamera camera_;
    QVTexture texture_;
    QVMaterial material_;
    FigureMaker figures_;
    std::vector<std::vector<D3DTLVERTEX_1>> ready_;
};

void FiguresAgainstPlainDraws(benchmark::State& state, const char* backend) {
    // Built before the timing starts, so creating the device and capturing the vertices stay out
    // of the measured times.
    BatchHub hub(backend);
    if (!hub.Ready()) {
        state.SkipWithError("no device on this backend");
        return;
    }
    TimeAgainstBaseline(
        state, "renderer", "plain", [&] { hub.RendererFrame(); }, [&] { hub.PlainFrame(); });
    state.SetItemsProcessed(state.iterations() * kFigures);
}

void BM_FiguresMemoryDevice(benchmark::State& state) {
    FiguresAgainstPlainDraws(state, "memory");
}
BENCHMARK(BM_FiguresMemoryDevice)->Unit(benchmark::kMillisecond);

void BM_FiguresGlDevice(benchmark::State& state) {
    FiguresAgainstPlainDraws(state, "gl");
}
BENCHMARK(BM_FiguresGlDevice)->Unit(benchmark::kMillisecond);

} // namespace
