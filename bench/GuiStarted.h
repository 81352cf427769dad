// The start check of the benchmarks that time the GUI on the headless hub.
#pragma once

#include "tests/support/HeadlessGui.h"

#include <benchmark/benchmark.h>

// True when the GUI's hub started; otherwise the benchmark is skipped.
inline bool GuiStarted(const HeadlessGui& gui, benchmark::State& state) {
    if (!gui.Ok())
        state.SkipWithError("the hub did not start");
    return gui.Ok();
}
