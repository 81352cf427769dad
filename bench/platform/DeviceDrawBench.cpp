// Draws per second on each device backend: frames of small textured
// pre-transformed triangles drawn from caller memory; the gl backend also
// against the same frames issued straight to OpenGL, with the ratio of their
// times per draw. The gl backend needs a display or SDL_VIDEODRIVER=offscreen.
#include "bench/platform/RawGlScene.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/gl/GlApi.h"
#include "platform/d3d9/memory/MemoryDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr int kDrawsPerFrame = 2000;

struct Scene {
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DTexture9* texture = nullptr;

    explicit Scene(const char* backend) {
        setenv("VUX_DEVICE", backend, 1);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = 640;
        params.BackBufferHeight = 480;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.Windowed = TRUE;
        params.EnableAutoDepthStencil = TRUE;
        params.AutoDepthStencilFormat = D3DFMT_D24S8;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                          &device);
        unsetenv("VUX_DEVICE");
        if (!device) {
            return;
        }
        device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
        device->SetTexture(0, texture);
        device->SetFVF(kFvf);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    ~Scene() {
        if (texture) {
            texture->Release();
        }
        if (device) {
            device->SetTexture(0, nullptr);
            device->Release();
        }
        d3d->Release();
    }

    void Frame() {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->BeginScene();
        for (int i = 0; i < kDrawsPerFrame; ++i) {
            BenchVertex triangle[3];
            BenchTriangle(i, triangle);
            device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(BenchVertex));
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        // The memory device records every call; the record is not what is measured.
        plat::memd3d::AsMemoryDevice(device)->Log().Clear();
    }
};

void DrawSmallTexturedTriangles(benchmark::State& state, const char* backend) {
    Scene scene(backend);
    if (!scene.device) {
        state.SkipWithError("no device on this backend");
        return;
    }
    for (auto _ : state) {
        scene.Frame();
    }
    state.SetItemsProcessed(state.iterations() * kDrawsPerFrame);
}

void BM_DrawsMemoryDevice(benchmark::State& state) {
    DrawSmallTexturedTriangles(state, "memory");
}
BENCHMARK(BM_DrawsMemoryDevice)->Unit(benchmark::kMillisecond);

void BM_DrawsGlDevice(benchmark::State& state) {
    DrawSmallTexturedTriangles(state, "gl");
}
BENCHMARK(BM_DrawsGlDevice)->Unit(benchmark::kMillisecond);

// Each iteration draws one frame through the gl device and one straight to
// OpenGL, both finished before the clock stops.
void BM_DrawsGlDeviceAgainstRawGl(benchmark::State& state) {
    Scene scene("gl");
    RawGlScene raw(640, 480, kDrawsPerFrame);
    if (!scene.device || !raw.Ready()) {
        state.SkipWithError("no OpenGL device or context");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration device{};
    Clock::duration baseline{};
    for (auto _ : state) {
        const auto start = Clock::now();
        scene.Frame();
        glFinish();
        const auto middle = Clock::now();
        raw.Frame();
        baseline += Clock::now() - middle;
        device += middle - start;
    }
    const double draws = static_cast<double>(state.iterations()) * kDrawsPerFrame;
    const auto perDraw = [&](Clock::duration total) {
        return std::chrono::duration<double, std::nano>(total).count() / draws;
    };
    state.counters["device_ns_per_draw"] = perDraw(device);
    state.counters["raw_gl_ns_per_draw"] = perDraw(baseline);
    state.counters["ratio"] = perDraw(device) / perDraw(baseline);
    state.SetItemsProcessed(state.iterations() * kDrawsPerFrame);
}
BENCHMARK(BM_DrawsGlDeviceAgainstRawGl)->Unit(benchmark::kMillisecond);

} // namespace
