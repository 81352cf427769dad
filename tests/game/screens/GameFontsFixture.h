// The game fonts over a temporary content tree: the two fonts the content
// build makes (game.pft with the engine's 8x8 glyphs, large.pft twice that),
// a gamefonts.csv and the rule defines written by the test, the hub on a
// 64x64 memory device whose call log shows the 2D bars (clears) and the
// glyph quads, and the 2D clip over a 1280 x 1024 screen.
#pragma once

#include "engine/core/QVEngine.h"
#include "engine/render/QVRenderRecords.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/screens/fonts/GameFonts.h"
#include "game/screens/fonts/TextDrawing.h"
#include "platform/d3d9/memory/MemoryDevice.h"
#include "tests/engine/render/PipelineFixture.h"
#include "tests/game/screens/ScreensFixture.h"
#include "tests/support/DrawnVertices.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GameFontsTest : public ScreensTest {
protected:
    static constexpr const char* kFontTable = "Id,Name,File,Scale\n1,Default,game.pft,1\n"
                                              "2,Large,large.pft,1\n";

    void SetUp() override {
        ScreensTest::SetUp();
        App.variables = &store;
        GameFolder = dir.path() + "/Game/";
        std::filesystem::create_directories(GameFolder + "Base");
        ScanContentSources(false, true);
        RuleDefines.clear();
        for (const char* font : {"game.pft", "large.pft"})
            CopyBuiltFont(font, font);
        Write("Logistics/gamefonts.csv", kFontTable);
        Write("Logistics/defines.ini", "[Defines]\nDefaultFont=default\nTTRColor=200\n"
                                       "TTGColor=100\nTTBColor=50\nTTRDark=1\nTTRLite=2\n");
        hub.emplace(D3DCREATE_HARDWARE_VERTEXPROCESSING);
        ASSERT_TRUE(hub->Created());
        QV.SetTextureFormat(0);
        pipeline.Attach(QV.device);
        QV.graphics.SetClip(0, 0, 1279, 1023);
    }
    void TearDown() override {
        fonts.reset();
        QV.DeleteAllResource(Quorvane::QV_RESOURCE_FONT);
        QV.DeleteAllResource(Quorvane::QV_RESOURCE_MATERIAL);
        QV.DeleteAllResource(Quorvane::QV_RESOURCE_TEXTURE);
        QV.fontEngine = Quorvane::QVFontEngine{};
        QV.graphics.SetClip(0, 0, 0, 0);
        pipeline.Detach();
        hub.reset();
        RuleDefines.clear();
        ContentSources.clear();
        GameFolder.clear();
        ScreensTest::TearDown();
    }

    void Write(const std::string& relative, const std::string& text) const {
        dir.Write("Game/Base/" + relative, text);
    }
    void CopyBuiltFont(const std::string& built, const std::string& as) const {
        std::filesystem::create_directories(GameFolder + "Base/Graphics/Fonts");
        std::filesystem::copy_file(std::string(VUX_CONTENT_BUILD_DIR) + "/Base/Graphics/Fonts/" +
                                       built,
                                   GameFolder + "Base/Graphics/Fonts/" + as,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    GameFonts& LoadFonts() {
        fonts.reset();
        fonts = std::make_unique<GameFonts>();
        return *fonts;
    }
    static TextStyle Style(const char* font, char alignment, int32_t x, int32_t y) {
        TextStyle style;
        style.font = FontByName(font);
        style.alignment = alignment;
        style.x = x;
        style.y = y;
        return style;
    }
    static int32_t Width(const TextStyle& style, const std::string& text) {
        const RECT rect = MeasureTextRect(style, text, false);
        return rect.right - rect.left;
    }

    static plat::memd3d::MemoryDevice& Memory() { return *plat::memd3d::AsMemoryDevice(QV.device); }
    // The rectangles of the 2D bars drawn so far, as the device's clear
    // records them.
    static std::vector<std::string> Bars() {
        std::vector<std::string> bars;
        for (const auto& call : Memory().Log().Calls()) {
            if (call.name == "Clear")
                bars.push_back(call.args[1]);
        }
        return bars;
    }
    // The glyph quads printed so far (the alpha pass draws them), sorted by
    // top, then left.
    static std::vector<QuadRect> Glyphs() {
        QV.RenderAlphaPolys(1);
        std::vector<QuadRect> quads =
            QuadBounds(DrawnVertices<Quorvane::D3DTLVERTEX_1>(Memory().Log()));
        std::sort(quads.begin(), quads.end(), [](const QuadRect& a, const QuadRect& b) {
            return std::pair(a[1], a[0]) < std::pair(b[1], b[0]);
        });
        return quads;
    }
    // How many glyph quads were drawn in the colour (red, green, blue).
    static size_t GlyphsInColour(uint32_t rgb) {
        QV.RenderAlphaPolys(1);
        size_t corners = 0;
        for (const auto& v : DrawnVertices<Quorvane::D3DTLVERTEX_1>(Memory().Log()))
            corners += (v.diffuse & 0xFFFFFF) == rgb;
        return corners / 6;
    }

    std::optional<HubDevice> hub;
    HubPipeline pipeline;
    std::unique_ptr<GameFonts> fonts;
};
