// The hub on the OpenGL device (SDL's offscreen driver in tests): its frame
// cycle and a screenshot of what was drawn.
#include "HubFixture.h"
#include "OnGlDevice.h"
#include "engine/core/QVViewport.h"
#include "platform/d3d9/gl/GlDevice.h"
#include "tests/support/TempDir.h"

#include <cstdio>
#include <filesystem>

namespace {

using GlHubTest = OnGlDevice<HubTest>;

TEST_F(GlHubTest, TheFrameCycleRunsOnTheOpenGLDevice) {
    auto& device = Start();
    // Makes sure that the fixture really started the OpenGL device, as the checks below would also
    // suit another one.
    ASSERT_NE(dynamic_cast<plat::gld3d::GlDevice*>(&device), nullptr);
    // Present calls can be counted only while the log is recording.
    device.Log().SetRecording(true);
    const auto stamp = QV.frameStamp;
    for (int i = 0; i < 3; ++i) {
        Frame();
    }
    EXPECT_EQ(device.Log().Count("Present"), 3u);
    EXPECT_EQ(QV.frameStamp, stamp + 3);
    // A scene left open here would mean that a frame began drawing without ending it.
    EXPECT_FALSE(device.InScene());
}

TEST_F(GlHubTest, AScreenshotHoldsWhatWasDrawn) {
    Start();
    TempDir folder;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    Quorvane::QVViewport top;
    top.Open(0, 0, 799, 0);
    QV.graphics.SetColor(Quorvane::QVGraphics::MakeColor(0x10, 0x20, 0x30));
    top.Clear();
    QV.DumpScreenshot("shot");
    std::FILE* file = std::fopen("shot0001.bmp", "rb");
    // The directory goes back before the ASSERT, which may leave the test early. The open file can
    // still be read.
    std::filesystem::current_path(previous);
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> bytes(54 + 800 * 3 * 600);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    const size_t lastRow = 54 + 800 * 3 * 599; // the top row, stored last
    EXPECT_EQ(bytes[lastRow], 0x30);
    EXPECT_EQ(bytes[lastRow + 1], 0x20);
    EXPECT_EQ(bytes[lastRow + 2], 0x10);
    // The bottom row was not cleared to this colour, so an image stored upside down would fail
    // here.
    EXPECT_NE(bytes[54], 0x30);
}

} // namespace
