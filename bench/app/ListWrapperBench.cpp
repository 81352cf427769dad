// A layout list box bound to a list variable of 1,000 rows and rebuilt once
// after a dependency change, against filling a plain list box with the same
// texts and values twice (the same two fills, without the wrapper). Both make
// and destroy their list box. The counter "ratio" is the bound list's time
// over the plain one's. On the memory device.
#include "bench/GuiStarted.h"
#include "bench/PairedTiming.h"
#include "game/app/shared/VariableStore.h"
#include "game/gui/CMGList.h"
#include "game/gui/SLayout.h"

#include <MyGUI_Gui.h>
#include <MyGUI_ListBox.h>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 1000;

MyGUI::ListBox* MakeList() {
    return MyGUI::Gui::getInstance().createWidget<MyGUI::ListBox>(
        "ListBox", MyGUI::IntCoord(0, 0, 300, 600), MyGUI::Align::Default, "Back");
}

void BindListOfRows(benchmark::State& state) {
    HeadlessGui gui("memory");
    if (!GuiStarted(gui, state))
        return;
    VariableStore variables;
    App.variables = &variables;
    UiList& rows = variables.StartList("&benchrows", "Rows");
    std::vector<std::string> texts;
    std::vector<std::string> values;
    for (int i = 0; i < kRows; ++i) {
        rows.items.emplace_back().text = "Regiment " + std::to_string(i);
        texts.push_back(rows.items.back().text);
        values.push_back(std::to_string(i));
    }
    SLayout layout;
    layout.fileName = "benchlist.layout";

    const auto bound = [&] {
        MyGUI::ListBox* list = MakeList();
        list->setUserString("QKVList", "benchrows");
        list->setUserString("OnList", "$benchpick");
        list->setUserString("QKVDepends1", "#benchsource");
        CMGList wrapper(list, &layout);
        wrapper.Bind();
        wrapper.DependentNames("#benchsource");
        benchmark::DoNotOptimize(list->getItemCount());
        MyGUI::Gui::getInstance().destroyWidget(list);
    };
    const auto plain = [&] {
        MyGUI::ListBox* list = MakeList();
        for (int fill = 0; fill < 2; ++fill) {
            list->removeAllItems();
            for (size_t i = 0; i < texts.size(); ++i) {
                list->insertItemAt(i, texts[i], values[i]);
            }
            list->setIndexSelected(0);
        }
        benchmark::DoNotOptimize(list->getItemCount());
        MyGUI::Gui::getInstance().destroyWidget(list);
    };
    TimeAgainstBaseline(state, "bound", "plain", bound, plain);
    App.variables = nullptr;
}
BENCHMARK(BindListOfRows)->Unit(benchmark::kMillisecond);

} // namespace
