// The tree control with a 5,000-entry officer tree (armies, corps,
// divisions, brigades, regiments, all expanded) on the memory device:
// "ratio" of WheelStepFrame is a GUI frame after one wheel step (the rows
// refilled) over an idle GUI frame; "ratio" of FillTree is filling the tree
// and drawing its first frame over filling a plain list box with the same
// texts and drawing it.
#include "bench/GuiStarted.h"
#include "game/app/gui/CQKVBaseMgr.h"
#include "game/gui/TreeControl.h"

#include <MyGUI_Gui.h>
#include <MyGUI_ListBox.h>

#include <benchmark/benchmark.h>

namespace {

constexpr int kEntries = 5000;

double TimedTreeFrame() {
    const auto start = std::chrono::steady_clock::now();
    App.layoutRegistry->manager->RenderGui();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

MyGUI::TreeControl* MakeTree() {
    return MyGUI::Gui::getInstance().createWidget<MyGUI::TreeControl>(
        "TreeControl", MyGUI::IntCoord(0, 0, 300, 600), MyGUI::Align::Default, "Back");
}

// Five levels, each entry expanded: every 625th an army, and so on down.
void FillOfficers(MyGUI::TreeControl* tree) {
    MyGUI::TreeNode* chain[6] = {tree->getRoot()};
    for (int i = 0; i < kEntries; ++i) {
        const int depth = i % 625 == 0   ? 1
                          : i % 125 == 0 ? 2
                          : i % 25 == 0  ? 3
                          : i % 5 == 0   ? 4
                                         : 5;
        auto* node = new MyGUI::TreeNode("Officer " + std::to_string(i), chain[depth - 1]);
        node->prepared = true;
        node->expanded = true;
        chain[depth] = node;
    }
}

void WheelStepFrame(benchmark::State& state) {
    HeadlessGui gui("memory");
    if (!GuiStarted(gui, state))
        return;
    MyGUI::TreeControl* tree = MakeTree();
    FillOfficers(tree);
    TimedTreeFrame();
    double stepped = 0.0;
    double idle = 0.0;
    size_t position = 0;
    for (auto _ : state) {
        position = (position + 20) % 90000;
        tree->setScrollPosition(position);
        stepped += TimedTreeFrame();
        idle += TimedTreeFrame();
    }
    MyGUI::Gui::getInstance().destroyWidget(tree);
    state.counters["ratio"] = idle > 0.0 ? stepped / idle : 0.0;
}
BENCHMARK(WheelStepFrame)->Unit(benchmark::kMicrosecond);

void FillTree(benchmark::State& state) {
    HeadlessGui gui("memory");
    if (!GuiStarted(gui, state))
        return;
    double tree = 0.0;
    double list = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        MyGUI::TreeControl* made = MakeTree();
        FillOfficers(made);
        TimedTreeFrame();
        tree += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        MyGUI::Gui::getInstance().destroyWidget(made);
        state.ResumeTiming();
        start = std::chrono::steady_clock::now();
        auto* box = MyGUI::Gui::getInstance().createWidget<MyGUI::ListBox>(
            "ListBox", MyGUI::IntCoord(0, 0, 300, 600), MyGUI::Align::Default, "Back");
        for (int i = 0; i < kEntries; ++i) {
            box->addItem("Officer " + std::to_string(i));
        }
        TimedTreeFrame();
        list += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        MyGUI::Gui::getInstance().destroyWidget(box);
        state.ResumeTiming();
    }
    state.counters["ratio"] = list > 0.0 ? tree / list : 0.0;
}
BENCHMARK(FillTree)->Unit(benchmark::kMillisecond);

} // namespace
