// What the GUI's elements draw: overlays at the camera's near clip, line
// strips and printed text, on the memory device.
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "tests/engine/core/gui/DrawnShapes.h"
#include "tests/engine/core/gui/GuiFixture.h"

#include <cmath>

namespace {

using Quorvane::QV_VERTEX_DATA;

// The overlay corners of an element's entity: 1 bottom left to 4 top left.
const QV_VERTEX_DATA& Corner(const Quorvane::QVEntity* entity, int k) {
    // The corners count from 1, so k indexes the vertex array directly and entry 0 is not one of
    // them.
    return entity->object->GetSegment(0)->vertexData[k];
}

TEST_F(GuiTest, BitmapsShowTheirPictureInFrontOfTheCameraWithAGlowingAlpha) {
    Quorvane::QVGUIBitmap* bitmap =
        QV.gui.BitmapCreate("Back", "ListBack.tga", 10, 20, 64, 32, 10, 0, 0);
    ASSERT_NE(bitmap->entity, nullptr);
    EXPECT_EQ(bitmap->material->renderMethod, 10);
    EXPECT_EQ(bitmap->material->textures[0], bitmap->texture);
    EXPECT_EQ(QV.textureFormat, 16);
    window->SetPosition(100, 0);
    // The glow's phase follows the desktop time, so the clock starts from a known value.
    QV.gui.desktop.time = 0.0f;
    Memory();
    DrawnFrame();
    EXPECT_EQ(bitmap->material->diffuse[3], 255.0f);
    // The window's x of 100 is added to the bitmap's own 10; the far edges are 110 + 64 = 174 and
    // 20 + 32 = 52.
    EXPECT_EQ(Corner(bitmap->entity, 1).screenX, 110.0f);
    EXPECT_EQ(Corner(bitmap->entity, 1).screenY, 52.0f);
    EXPECT_EQ(Corner(bitmap->entity, 3).screenX, 174.0f);
    EXPECT_EQ(Corner(bitmap->entity, 3).screenY, 20.0f);
    EXPECT_EQ(Corner(bitmap->entity, 3).cameraZ, QV.activeCamera->nearClip + 1.0f);
    const auto quads = DrawnQuads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].first, (Rect{110, 20, 174, 52}));
    // A glow of 2π pulses once every 60 units of desktop time.
    bitmap->SetGlow(6.2832f);
    // The elapsed times add up on the desktop clock, so the second sample comes 30 units, half a
    // pulse, after the first: the alpha goes from near its crest to near its trough.
    for (const auto& [elapsed, alpha] : {std::pair{15.0f, 254.0f}, std::pair{30.0f, 0.0f}}) {
        QV.gui.Render(elapsed);
        EXPECT_NEAR(bitmap->material->diffuse[3], alpha, 1.0f) << QV.gui.desktop.time;
    }
    bitmap->SetMovie("intro.avi");
    EXPECT_EQ(bitmap->moviePath, QV.gui.path + "\\intro.avi");
}

TEST_F(GuiTest, BoxesAndLinesAreScreenLineStripsInTheirColours) {
    Quorvane::QVGUIBox* box = QV.gui.BoxCreate("Frame", 10, 20, 30, 40, 0, 0);
    box->SetUnselectedColor(0, 255, 0);
    box->SetSelectedColor(255, 0, 0);
    Quorvane::QVGUILine* line = QV.gui.LineCreate("Rule", 5, 6, 50, 0, 0, 0);
    line->SetUnselectedColor(0, 0, 300); // out of range: clamped
    Memory();
    DrawnFrame();
    // The flag is set by hand between the two frames, so the first frame shows the unselected
    // colour and the second the selected one.
    box->selected = 1; // as the host may make it selectable and hover it
    DrawnFrame();
    const auto points = DrawnLinePoints();
    // Each frame logs five box points, the first corner repeated to close the outline, and then
    // two line points. The second frame's box therefore starts at index 7.
    ASSERT_EQ(points.size(), 2u * (5u + 2u));
    const float boxCorners[5][2] = {{10, 20}, {40, 20}, {40, 60}, {10, 60}, {10, 20}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(points[i].x, boxCorners[i][0]) << i;
        EXPECT_EQ(points[i].y, boxCorners[i][1]) << i;
        EXPECT_EQ(points[i].diffuse, 0xFF00FF00u) << i;
        EXPECT_EQ(points[7 + i].diffuse, 0xFFFF0000u) << i;
    }
    EXPECT_EQ(points[5].x, 5.0f);
    EXPECT_EQ(points[6].x, 55.0f);
    EXPECT_EQ(points[6].y, 6.0f);
    // The blue of 300 arrives as 255, with a full alpha in the top byte.
    EXPECT_EQ(points[6].diffuse, 0xFF0000FFu);
}

TEST_F(GuiTest, TextsPrintTheirShadowFirstAtTheScaledSize) {
    Quorvane::QVGUIText* text = QV.gui.TextCreate("Caption", "Hi", "prototype.pft", 64, 48, 0.5f);
    text->SetUnselectedColor(255, 255, 0);
    text->SetDropShadowColor(0, 0, 255);
    Memory();
    DrawnFrame();
    // Design space: (64, 48) of 640x480 is (80, 60) of 800x600, and the font
    // is scaled by 800 / 640 as well.
    EXPECT_EQ(QV.fontEngine.scale, 0.625f);
    EXPECT_EQ(QV.fontEngine.depth, QV.activeCamera->nearClip + 1.0f);
    const auto quads = DrawnQuads();
    // Two letters, each drawn once for the shadow and once for the text: quads 0 and 1 are the
    // shadow, 2 and 3 the text. The shadow lies 2 pixels up and to the left, at (78, 58).
    ASSERT_EQ(quads.size(), 4u);
    // 31 * 0.625 is 19.375, cut to 19 whole pixels, so the shadow of the H ends at y 77.
    const long glyphH = static_cast<long>(31 * 0.625f);
    EXPECT_EQ(quads[0].first[0], 78);
    EXPECT_EQ(quads[0].first[1], 58);
    EXPECT_EQ(quads[0].first[3], 58 + glyphH);
    EXPECT_EQ(quads[2].first[0], 80);
    EXPECT_EQ(quads[2].first[1], 60);
    // The font engine still has the text's font and scale after the frame, so it measures the H at
    // the size it was drawn.
    EXPECT_EQ(quads[3].first[0], 80 + QV.fontEngine.GetStringWidth("H"));
    for (size_t i = 0; i < quads.size(); ++i) {
        // The mask drops the lowest bit of each channel, so that 0xFE passes for 0xFF.
        EXPECT_EQ(quads[i].second & 0xFEFEFE, (i < 2 ? 0x0000FFu : 0xFFFF00u) & 0xFEFEFE) << i;
    }
}

TEST_F(GuiTest, WithoutAnActiveCameraOnlyTheLinesAreDrawnAndTheLogSaysWhy) {
    QV.gui.BitmapCreate("Back", "ListBack.tga", 0, 0, 64, 32, 8, 0, 0);
    QV.gui.TextCreate("Caption", "Hi", "prototype.pft", 0, 0, 1.0f);
    QV.gui.BoxCreate("Frame", 0, 0, 10, 10, 0, 0);
    // Cleared after the elements are made, so it is the drawing and not the creation that meets
    // the missing camera.
    QV.activeCamera = nullptr;
    Memory();
    DrawnFrame();
    EXPECT_TRUE(DrawnQuads().empty());
    // The box outline is given in screen coordinates and needs no camera; its five points still
    // reach the device.
    EXPECT_EQ(DrawnLinePoints().size(), 5u);
    EXPECT_FALSE(LogLines("no active camera").empty());
}

} // namespace
