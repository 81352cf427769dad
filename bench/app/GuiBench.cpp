// The cost of the GUI in a frame: an engine frame (1024x768) with the main
// menu drawn through DrawGui, against the same frame without the GUI, timed
// in turn in the same run; the counter "ratio" is the time with the GUI over
// the time without. On the memory device (its call log off) and on the
// OpenGL device (SDL's offscreen driver).
#include "engine/core/QVEngine.h"
#include "engine/core/QVWindowLink.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/system/GameGlobals.h"
#include "platform/d3d9/memory/MemoryDevice.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

class BenchGui {
public:
    explicit BenchGui(const char* device) {
        setenv("VUX_DEVICE", device, 1);
        Quorvane::QVWindowLink& link = Quorvane::WindowLink();
        link.getClientRect = [](HWND, RECT* rect) {
            *rect = RECT{0, 0, 1024, 768};
            return true;
        };
        link.desktopBitsPerPixel = [] { return int32_t{32}; };
        link.showAndFocus = [](HWND) {};
        link.defaultProcedure = [](HWND, UINT, uintptr_t, intptr_t) -> intptr_t { return 0; };
        QV.log.logSwitch = 0;
        QV.config.windowed = 1;
        QV.SetWindow(reinterpret_cast<HWND>(uintptr_t{0x5EED}));
        QV.Initialize();
        ok_ = QV.SetMode(1024, 768) == 1;
        if (!ok_) {
            return;
        }
        if (auto* memory = plat::memd3d::AsMemoryDevice(QV.device)) {
            memory->Log().SetRecording(false);
        }
        GameFolder = std::string(VUX_CONTENT_DIR) + "/";
        UserDataFolder = dir_.path() + "/";
        App.layoutRegistry = std::make_unique<LayoutRegistry>();
        App.layoutRegistry->StartGui();
        App.layoutRegistry->SwitchLayout("mainmenu");
    }
    ~BenchGui() {
        App.layoutRegistry.reset();
        QV.gameEngine.RegisterEndRenderFunction(nullptr);
        QV.Shutdown();
        Quorvane::WindowLink() = Quorvane::QVWindowLink{};
        GameFolder.clear();
        UserDataFolder.clear();
        unsetenv("VUX_DEVICE");
    }
    bool Ok() const { return ok_; }

    static double Frame(bool withGui) {
        if (withGui) {
            RegisterGuiDrawing();
        } else {
            QV.gameEngine.RegisterEndRenderFunction(nullptr);
        }
        const Clock::time_point start = Clock::now();
        QV.NewFrame();
        QV.RenderFrame();
        QV.Flip();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

private:
    TempDir dir_;
    bool ok_ = false;
};

void MainMenuFrame(benchmark::State& state, const char* device) {
    BenchGui gui(device);
    if (!gui.Ok()) {
        state.SkipWithError("the hub did not start");
        return;
    }
    double with = 0.0;
    double without = 0.0;
    for (auto _ : state) {
        with += BenchGui::Frame(true);
        state.PauseTiming();
        without += BenchGui::Frame(false);
        state.ResumeTiming();
    }
    state.counters["ratio"] = without > 0.0 ? with / without : 0.0;
    state.counters["frame_without_gui_us"] =
        benchmark::Counter(without * 1e6 / static_cast<double>(state.iterations()));
}
BENCHMARK_CAPTURE(MainMenuFrame, memory, "memory")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MainMenuFrame, gl, "gl")->Unit(benchmark::kMicrosecond);

} // namespace
