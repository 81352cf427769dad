// Draws per second on each device backend: frames of small textured
// pre-transformed triangles drawn from caller memory; the gl backend also
// against the same frames issued straight to OpenGL, with the ratio of their
// times per draw, for each kind of frame: triangles from caller memory, quads
// from buffers filled once, and triangles with the texture or the blending
// changed before each. The gl backend needs a display or
// SDL_VIDEODRIVER=offscreen.
#include "bench/platform/RawGlScene.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/gl/GlApi.h"
#include "platform/d3d9/memory/MemoryDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

// Times frames of 2000 small draws through the Direct3D 9 interface, either alone or paired with
// RawGlScene. Scene owns the device and its resources: its constructor picks the backend and sets
// the state, Frame clears, issues the draws and presents, and Draw makes the one change or call
// that the frame's kind asks for. The geometry comes from BenchTriangle and BenchQuad, so both
// sides draw the same shapes. A benchmark must find a non-null device before it calls Frame.
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// Both sides of the comparison use this count. It fits the grid and the target: draw 1999 sits in
// column 19 of row 33, so its lower edge is at 338 of 480 pixels. Its 8000 quad corners also stay
// within 16-bit indices.
constexpr int kDrawsPerFrame = 2000;

// Holds the interface pointers by hand, and the destructor releases them. They start null so that
// a scene whose device was refused can still be destroyed.
struct Scene {
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DTexture9* textures[2] = {};
    IDirect3DVertexBuffer9* quads = nullptr;
    IDirect3DIndexBuffer9* quadIndices = nullptr;
    BenchDraws kind;

    explicit Scene(const char* backend, BenchDraws draws = BenchDraws::kClientTriangles)
        : kind(draws) {
        // The backend is named through the environment, so it has to be set before Direct3DCreate9
        // and stay set through CreateDevice. It is removed afterwards so that it doesn't carry
        // over into a later benchmark in the same process.
        setenv("VUX_DEVICE", backend, 1);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = 640;
        params.BackBufferHeight = 480;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.Windowed = TRUE;
        // Frame clears with D3DCLEAR_ZBUFFER, which needs a depth buffer attached. The raw scene
        // has a 24-bit depth, 8-bit stencil buffer too.
        params.EnableAutoDepthStencil = TRUE;
        params.AutoDepthStencilFormat = D3DFMT_D24S8;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                          &device);
        unsetenv("VUX_DEVICE");
        // With no device the textures and buffers stay null, and the caller has to test the device
        // before drawing.
        if (!device) {
            return;
        }
        for (IDirect3DTexture9*& texture : textures) {
            device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                  nullptr);
        }
        device->SetTexture(0, textures[0]);
        device->SetFVF(kFvf);
        if (kind == BenchDraws::kStaticIndexed) {
            MakeQuads();
        }
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    ~Scene() {
        for (IUnknown* object :
             {static_cast<IUnknown*>(quads), static_cast<IUnknown*>(quadIndices)}) {
            if (object) {
                object->Release();
            }
        }
        if (device) {
            // The device's bindings are cleared before its own reference is given up, so it no
            // longer has the texture or buffers bound when it is released.
            device->SetTexture(0, nullptr);
            device->SetStreamSource(0, nullptr, 0, 0);
            device->SetIndices(nullptr);
            device->Release();
        }
        for (IDirect3DTexture9* texture : textures) {
            if (texture) {
                texture->Release();
            }
        }
        d3d->Release();
    }

    // Every quad's corners and indices, written once.
    void MakeQuads() {
        // Room for four corners a quad and, below, six two-byte indices: 8000 vertices of 28 bytes
        // and 24000 bytes of indices.
        device->CreateVertexBuffer(kDrawsPerFrame * 4 * sizeof(BenchVertex), D3DUSAGE_WRITEONLY,
                                   kFvf, D3DPOOL_MANAGED, &quads, nullptr);
        device->CreateIndexBuffer(kDrawsPerFrame * 6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                  D3DPOOL_MANAGED, &quadIndices, nullptr);
        void* corners = nullptr;
        void* indices = nullptr;
        quads->Lock(0, 0, &corners, 0);
        quadIndices->Lock(0, 0, &indices, 0);
        for (int i = 0; i < kDrawsPerFrame; ++i) {
            // The locked memory is viewed as an array of quads, so entry i is the four corners
            // starting at vertex i * 4. The indices are viewed the same way in sixes.
            BenchQuad(i, static_cast<BenchVertex(*)[4]>(corners)[i]);
            BenchQuadIndices(i, static_cast<uint16_t(*)[6]>(indices)[i]);
        }
        quads->Unlock();
        quadIndices->Unlock();
    }

    void Draw(int i) {
        if (kind == BenchDraws::kStaticIndexed) {
            // The indices already count from the start of the whole buffer, so the base vertex
            // stays 0. Quad 5 uses vertices 20 to 23 and starts at index 30.
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(i) * 4, 4,
                                         static_cast<UINT>(i) * 6, 2);
            return;
        }
        if (kind == BenchDraws::kTextureSwitch) {
            // Odd and even draws alternate, so the texture differs from the draw before. As a
            // frame has an even number of draws, it ends on texture 1 and the next starts on
            // texture 0, which keeps the change going across frames.
            device->SetTexture(0, textures[i & 1]);
        } else if (kind == BenchDraws::kStateSwitch) {
            device->SetRenderState(D3DRS_DESTBLEND, i & 1 ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
        }
        BenchVertex triangle[3];
        BenchTriangle(i, triangle);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(BenchVertex));
    }

    void Frame() {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->BeginScene();
        if (kind == BenchDraws::kStaticIndexed) {
            // Bound once a frame, so a quad draw costs only the indexed call itself.
            device->SetStreamSource(0, quads, 0, sizeof(BenchVertex));
            device->SetIndices(quadIndices);
        }
        for (int i = 0; i < kDrawsPerFrame; ++i) {
            Draw(i);
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        // The memory device records every call; the record is not what is measured.
        plat::memd3d::AsMemoryDevice(device)->Log().Clear();
    }
};

// Shared body of the two unpaired benchmarks. The device is made outside the timed loop, and a
// missing backend is reported as a skipped run.
void DrawSmallTexturedTriangles(benchmark::State& state, const char* backend) {
    Scene scene(backend);
    if (!scene.device) {
        state.SkipWithError("no device on this backend");
        return;
    }
    for (auto _ : state) {
        scene.Frame();
    }
    // Counting draws as items makes the library report draws per second.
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
// OpenGL, both finished before the clock stops; the argument is the kind of
// frame (BenchDraws).
void BM_DrawsGlDeviceAgainstRawGl(benchmark::State& state) {
    // The argument is cast straight to the enum, so the registered range has to match its
    // enumerators, 0 to 3.
    const auto kind = static_cast<BenchDraws>(state.range(0));
    state.SetLabel(BenchDrawsName(kind));
    Scene scene("gl", kind);
    RawGlScene raw(640, 480, kDrawsPerFrame, kind);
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
        // glFinish waits on whichever context is current, so it must run before raw.Frame makes
        // its own context current. Without it, work still queued by the device could fall outside
        // the device's time.
        glFinish();
        const auto middle = Clock::now();
        raw.Frame();
        // raw.Frame ends with its own glFinish, so this span also covers finished work.
        baseline += Clock::now() - middle;
        device += middle - start;
    }
    const double draws = static_cast<double>(state.iterations()) * kDrawsPerFrame;
    // Average nanoseconds for one draw: 40 ms over 10 iterations is 40,000,000 ns over 20,000
    // draws, or 2000 ns.
    const auto perDraw = [&](Clock::duration total) {
        return std::chrono::duration<double, std::nano>(total).count() / draws;
    };
    state.counters["device_ns_per_draw"] = perDraw(device);
    state.counters["raw_gl_ns_per_draw"] = perDraw(baseline);
    // Above 1 means a draw through the device takes longer than the plain OpenGL one.
    state.counters["ratio"] = perDraw(device) / perDraw(baseline);
    state.SetItemsProcessed(state.iterations() * kDrawsPerFrame);
}
BENCHMARK(BM_DrawsGlDeviceAgainstRawGl)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace
