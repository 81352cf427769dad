// The cost of binding in a battle frame: a tool bar of 60 buttons, each with
// a draw and an exec condition, a dependency and a per-frame update, drawn in
// an engine frame with the layout's per-frame update and one variable change
// spread through it, against the same frame with the same widgets unbound.
// The counter "ratio" is the bound frame's time over the unbound one's. On
// the memory device.
#include "bench/GuiStarted.h"
#include "game/app/shared/VariableStore.h"
#include "game/gui/SLayout.h"

#include <MyGUI_Button.h>
#include <MyGUI_Gui.h>

#include <benchmark/benchmark.h>

namespace {

constexpr int kButtons = 60;

// The bar's root with its buttons in a 30 x 2 grid.
MyGUI::Widget* MakeBar() {
    MyGUI::Widget* bar = MyGUI::Gui::getInstance().createWidget<MyGUI::Widget>(
        "VuxPanel", MyGUI::IntCoord(0, 668, 1024, 100), MyGUI::Align::Default, "Back");
    for (int i = 0; i < kButtons; ++i) {
        auto* button = bar->createWidget<MyGUI::Button>(
            "Button", MyGUI::IntCoord((i % 30) * 34, (i / 30) * 50, 32, 48), MyGUI::Align::Default);
        button->setUserString("QKVDrawCond", "#shown" + std::to_string(i % 4) + " == 1");
        button->setUserString("QKVExecCond", "#enabled >= 1");
        button->setUserString("QKVDepends1", "#unit");
        button->setUserString("QKVUpdate", "1");
        button->setUserString("QKVBarVal", i % 2 ? "Me" : "Friend");
    }
    return bar;
}

void BattleBarFrame(benchmark::State& state) {
    HeadlessGui gui("memory");
    if (!GuiStarted(gui, state))
        return;
    VariableStore variables;
    App.variables = &variables;
    variables.SetNumber("#enabled", 1);
    for (int i = 0; i < 4; ++i) {
        variables.SetNumber("#shown" + std::to_string(i), 1);
    }
    SLayout bound;
    bound.fileName = "benchbar.layout";
    bound.rootWidgets = {MakeBar()};
    bound.Setup();
    MyGUI::Widget* unbound = MakeBar();
    RegisterGuiDrawing();

    double with = 0.0;
    double without = 0.0;
    for (auto _ : state) {
        unbound->setVisible(false);
        bound.FirstRoot()->setVisible(true);
        const auto start = std::chrono::steady_clock::now();
        bound.FrameUpdate();
        bound.OnVarChanged("#unit", {});
        with += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() +
                HeadlessGui::Frame(true);
        state.PauseTiming();
        bound.FirstRoot()->setVisible(false);
        unbound->setVisible(true);
        without += HeadlessGui::Frame(true);
        state.ResumeTiming();
    }
    MyGUI::Gui::getInstance().destroyWidget(unbound);
    App.variables = nullptr;
    state.counters["ratio"] = without > 0.0 ? with / without : 0.0;
}
BENCHMARK(BattleBarFrame)->Unit(benchmark::kMicrosecond);

} // namespace
