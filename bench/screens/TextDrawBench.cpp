// Rows of 80 characters printed with PrintTextClipped (the cut walked
// character by character, the limit past the row's end) against the same
// rows printed whole with PrintText, on the memory device with its call log
// off, in the game font the content build makes; the ratio compares the
// times per frame of 40 rows.
#include "bench/PairedTiming.h"
#include "bench/engine/BenchPipeline.h"
#include "engine/scene/QVCamera.h"
#include "game/screens/fonts/TextDrawing.h"
#include "tests/engine/core/HubDevice.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRows = 40;

std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int32_t row = 0; row < kRows; ++row) {
        std::string text;
        for (int32_t i = 0; i < 80; ++i)
            text += static_cast<char>(' ' + (row * 7 + i * 13) % 95);
        rows.push_back(text);
    }
    return rows;
}

void BM_PrintTextClippedAgainstPrintText(benchmark::State& state) {
    HubDevice device(D3DCREATE_HARDWARE_VERTEXPROCESSING);
    if (!device.Created()) {
        state.SkipWithError("no memory device");
        return;
    }
    PrepareBenchPipeline();
    QV.InitializeDefaultRenderStyle();
    QV.AllocateAlphaBuffers();
    Quorvane::QVViewport viewport;
    viewport.Open(0, 0, 63, 63);
    QV.activeViewport = &viewport;
    Quorvane::QVCamera camera;
    camera.SetActive();
    GameFont font;
    font.engineFont = QV.LoadFont(std::string(VUX_CONTENT_DIR) + "/Base/Graphics/Fonts/game.pft");
    TextStyle style;
    style.font = &font;
    const std::vector<std::string> rows = Rows();
    QV.device->BeginScene();
    TimeAgainstBaseline(
        state, "clipped", "whole",
        [&] {
            POINT at{};
            for (int32_t row = 0; row < kRows; ++row) {
                style.y = row * 8;
                PrintTextClipped(style, at, 0.5f, rows[static_cast<size_t>(row)], 100000);
            }
        },
        [&] {
            POINT at{};
            for (int32_t row = 0; row < kRows; ++row) {
                style.y = row * 8;
                PrintText(style, rows[static_cast<size_t>(row)], at, 0.5f, nullptr, nullptr, true);
            }
        });
    QV.device->EndScene();
    QV.DeleteAllResource(Quorvane::QV_RESOURCE_FONT);
    QV.DeleteAllResource(Quorvane::QV_RESOURCE_MATERIAL);
    QV.DeleteAllResource(Quorvane::QV_RESOURCE_TEXTURE);
    QV.FreeAlphaBuffers();
    QV.activeViewport = nullptr;
    QV.activeCamera = nullptr;
}
BENCHMARK(BM_PrintTextClippedAgainstPrintText)->Unit(benchmark::kMillisecond);

} // namespace
