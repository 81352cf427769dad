// The page box with a 2,000-word page (20 paragraphs of 100 words, every
// tenth word bold) on the memory device: "ratio" of BuildPage is building
// the page, laying it out and drawing its first GUI frame over setting the
// same words as the caption of one plain text box and drawing that frame.
#include "bench/GuiStarted.h"
#include "game/app/gui/CQKVBaseMgr.h"
#include "game/gui/HyperTextBox.h"

#include <MyGUI_Gui.h>
#include <MyGUI_TextBox.h>

#include <benchmark/benchmark.h>

namespace {

constexpr int kParagraphs = 20;
constexpr int kWordsPerParagraph = 100;

void RenderPage() {
    App.layoutRegistry->manager->RenderGui();
}

std::string Word(int n) {
    return "word" + std::to_string(n);
}

std::string PageMarkup() {
    std::string page;
    for (int p = 0; p < kParagraphs; ++p) {
        page += "<p>";
        for (int w = 0; w < kWordsPerParagraph; ++w) {
            const std::string word = Word(p * kWordsPerParagraph + w);
            page += (w % 10 == 0 ? "<b>" + word + "</b>" : word) + " ";
        }
        page += "</p>";
    }
    return page;
}

std::string PlainText() {
    std::string text;
    for (int p = 0; p < kParagraphs; ++p) {
        for (int w = 0; w < kWordsPerParagraph; ++w) {
            text += Word(p * kWordsPerParagraph + w) + " ";
        }
        text += "\n";
    }
    return text;
}

template <typename T> T* Make(const char* skin) {
    return MyGUI::Gui::getInstance().createWidget<T>(skin, MyGUI::IntCoord(0, 0, 600, 500),
                                                     MyGUI::Align::Default, "Back");
}

void BuildPage(benchmark::State& state) {
    HeadlessGui gui("memory");
    if (!GuiStarted(gui, state))
        return;
    const std::string markup = PageMarkup();
    const std::string plain = PlainText();
    double page = 0.0;
    double text = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto* box = Make<MyGUI::HyperTextBox>("HyperTextBox");
        box->addText(markup);
        box->updateContent();
        RenderPage();
        page += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        MyGUI::Gui::getInstance().destroyWidget(box);
        state.ResumeTiming();
        start = std::chrono::steady_clock::now();
        auto* bare = Make<MyGUI::TextBox>("TextBox");
        bare->setCaption(plain);
        RenderPage();
        text += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        MyGUI::Gui::getInstance().destroyWidget(bare);
        state.ResumeTiming();
    }
    state.counters["ratio"] = text > 0.0 ? page / text : 0.0;
}
BENCHMARK(BuildPage)->Unit(benchmark::kMillisecond);

} // namespace
