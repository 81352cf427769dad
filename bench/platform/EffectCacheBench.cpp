// The effects the demo level loads (terrain, water, shadow map, sprites),
// created twice in each run on the memory device: first with no compile kept,
// then again, when every shader comes from the compile cache. Reports both
// times and their ratio.
#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/Effect.h"
#include "platform/d3dx9/ShaderCompileCache.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

// Measures how much of effect creation the shader compile cache saves. Each iteration empties the
// cache, creates the listed effects once to fill it and once more to draw on it, and the two
// passes are summed separately. Both passes run the same function on one device, so the state of
// the cache is what sets them apart.
const char* const kLevelEffects[] = {"Shaders/TerrainSplatter.fx", "Maps/Shaders/WaterShader.fx",
                                     "Maps/Shaders/ShadowMap.fx", "Shaders/multisprite.fx"};

// False when an effect is refused.
bool CreateLevelEffects(IDirect3DDevice9* device) {
    // Stops at the first effect that fails. Each effect is released as soon as it is made, so the
    // second pass has to create it anew and can't reuse a live object.
    for (const char* name : kLevelEffects) {
        const std::string path = std::string(VUX_CONTENT_DIR) + "/" + name;
        ID3DXEffect* effect = nullptr;
        if (FAILED(D3DXCreateEffectFromFileA(device, path.c_str(), nullptr, nullptr, 0, nullptr,
                                             &effect, nullptr))) {
            return false;
        }
        effect->Release();
    }
    return true;
}

void BM_LevelEffectsCreatedTwice(benchmark::State& state) {
    unsetenv("VUX_DEVICE");
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = 640;
    params.BackBufferHeight = 480;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    IDirect3DDevice9* device = nullptr;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                      &device);
    using Clock = std::chrono::steady_clock;
    Clock::duration cold{};
    Clock::duration cached{};
    for (auto _ : state) {
        // Emptied in every iteration, since the second pass of the one before has left the cache
        // full. This happens before the clock is read, so neither sum includes it.
        plat::d3dx9::ForgetCompiledShaders();
        const auto start = Clock::now();
        const bool first = CreateLevelEffects(device);
        const auto middle = Clock::now();
        const bool second = CreateLevelEffects(device);
        cached += Clock::now() - middle;
        cold += middle - start;
        // Checked after both times are taken, so the test itself isn't measured.
        if (!first || !second) {
            state.SkipWithError("a level effect was refused");
            break;
        }
    }
    const auto perRun = [&](Clock::duration total) {
        return std::chrono::duration<double, std::milli>(total).count() /
               static_cast<double>(state.iterations());
    };
    state.counters["first_ms"] = perRun(cold);
    state.counters["cached_ms"] = perRun(cached);
    // The share of the first pass that remains with the cache: 5 ms against 100 ms gives 0.05.
    state.counters["ratio"] = perRun(cached) / perRun(cold);
    device->Release();
    d3d->Release();
}

// The count is fixed at three, so the library doesn't repeat the slow compiles to reach a minimum
// time.
BENCHMARK(BM_LevelEffectsCreatedTwice)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
