// The cost of the GUI in a frame: an engine frame (1024x768) with the main
// menu drawn through DrawGui, against the same frame without the GUI, timed
// in turn in the same run; the counter "ratio" is the time with the GUI over
// the time without. On the memory device (its call log off) and on the
// OpenGL device (SDL's offscreen driver).
#include "bench/GuiStarted.h"

#include <benchmark/benchmark.h>

namespace {

void MainMenuFrame(benchmark::State& state, const char* device) {
    HeadlessGui gui(device);
    if (!GuiStarted(gui, state))
        return;
    App.layoutRegistry->SwitchLayout("mainmenu");
    double with = 0.0;
    double without = 0.0;
    for (auto _ : state) {
        with += HeadlessGui::Frame(true);
        state.PauseTiming();
        without += HeadlessGui::Frame(false);
        state.ResumeTiming();
    }
    state.counters["ratio"] = without > 0.0 ? with / without : 0.0;
    state.counters["frame_without_gui_us"] =
        benchmark::Counter(without * 1e6 / static_cast<double>(state.iterations()));
}
BENCHMARK_CAPTURE(MainMenuFrame, memory, "memory")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MainMenuFrame, gl, "gl")->Unit(benchmark::kMicrosecond);

} // namespace
