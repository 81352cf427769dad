/*
 * Draws with QV.graphics into a small back buffer of an in-memory Direct3D 9 device and checks the
 * result in two ways. Bars, lines and text are compared pixel by pixel after locking the surface,
 * while 3D lines and stretched textures are checked through the draw calls that the device
 * records. Open builds the device, target surface and a fresh QV.graphics, and can be called again
 * in mid-test to change the pixel format or get an empty picture. Everything hangs on the global
 * QV, so Close and TearDown have to put it back.
 */
#include "engine/core/QVEngine.h"
#include "engine/core/QVGraphicsFont.h"
#include "platform/d3d9/memory/MemoryDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Quorvane::QVGraphics;

// Wide enough for three 8-pixel glyphs side by side, which the line feed check needs.
constexpr int32_t kWidth = 24;
constexpr int32_t kHeight = 12;

// The hub's 2D module drawing into the lockable back buffer of a memory
// device; the pixels are read back as text rows, '.' for the clear colour
// and '#' for anything else.
class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override { Open(D3DFMT_X8R8G8B8, 32); }

    void Open(D3DFORMAT format, int32_t bits) {
        // Lets a test reopen in another format; the first call from SetUp finds nothing to
        // release.
        Close();
        QV.log.logSwitch = 0;
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = kWidth;
        params.BackBufferHeight = kHeight;
        params.BackBufferFormat = format;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.Windowed = TRUE;
        // Without this flag the back buffer can't be locked, and Pixel reads it that way.
        params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &params, &QV.device),
                  D3D_OK);
        ASSERT_EQ(QV.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back.surface), D3D_OK);
        // Pixel takes its bytes per pixel from here, and the 16-bit colour conversion follows the
        // format.
        QV.currentMode.bitsPerPixel = bits;
        QV.currentMode.format = format;
        // The reset comes before the target is set, since SetTargetSurface fills in the size and
        // the clip rectangle. Colours, clip and text mode from before are lost, so a test must set
        // them again after each Open.
        QV.graphics = QVGraphics{};
        QV.graphics.SetTargetSurface(&back);
        QV.constantZ = 1.0f;
    }

    void Close() {
        // The surface goes first, then its device, then the Direct3D object that made the device.
        // The pointers are cleared so that a second Close does nothing to them.
        back.Release();
        if (QV.device) {
            QV.device->Release();
            QV.device = nullptr;
        }
        if (d3d) {
            d3d->Release();
            d3d = nullptr;
        }
    }

    void TearDown() override {
        Close();
        QV.graphics = QVGraphics{};
        QV.currentMode = {};
    }

    uint32_t Pixel(int32_t x, int32_t y) {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(back.surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // Rows are Pitch bytes apart, which may be more than the width times the pixel size.
        const auto* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
        uint32_t value = 0;
        const int bytes = QV.currentMode.bitsPerPixel == 16 ? 2 : 4;
        // Pixels are stored low byte first, so the value is built from the highest byte down:
        // bytes 00 FC become 0xFC00.
        for (int i = bytes - 1; i >= 0; --i) {
            value = value << 8 | row[x * bytes + i];
        }
        back.surface->UnlockRect();
        return value;
    }

    std::vector<std::string> Rows(int32_t width = kWidth, int32_t height = kHeight) {
        std::vector<std::string> rows;
        for (int32_t y = 0; y < height; ++y) {
            std::string row;
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t p = Pixel(x, y);
                // Only pure white gives '#'; any other colour gives 'o', so a foreground and a
                // background can be told apart. This suits the 32-bit format, where white reads as
                // 0x00FFFFFF.
                row += p == 0 ? '.' : p == 0x00FFFFFF ? '#' : 'o';
            }
            rows.push_back(row);
        }
        return rows;
    }

    QVGraphics& G() { return QV.graphics; }

    IDirect3D9* d3d = nullptr;
    Quorvane::QVSurface back;
};

TEST_F(GraphicsTest, BarsClearTheirClippedRectangleWithBothCornersIncluded) {
    G().SetColor(QVGraphics::MakeColor(255, 255, 255));
    // Clip edges belong to the visible area, so columns 0 to 5 and rows 0 to 4 can be drawn. The
    // last bar shrinks to row 4 and fills all six columns.
    G().SetClip(0, 0, 5, 4);
    G().Bar(4, 3, 2, 1);     // swapped corners
    G().Bar(10, 10, 12, 12); // wholly outside the clip
    G().Bar(-3, 4, 100, 9);  // clipped on three sides
    EXPECT_EQ(Rows(8, 6), (std::vector<std::string>{"........", "..###...", "..###...", "..###...",
                                                    "######..", "........"}));
    // Red sits in the top byte and the lowest byte is 0xFF. Components aren't masked: a green of
    // 256 spills over and becomes a red of 1.
    EXPECT_EQ(QVGraphics::MakeColor(255, 128, 0), 0xFF8000FFu);
    EXPECT_EQ(QVGraphics::MakeColor(0, 256, 0), 0x010000FFu);
}

TEST_F(GraphicsTest, RectangleAndLinesAreFourAndOneBars) {
    G().SetColor(QVGraphics::MakeColor(255, 255, 255));
    G().Rectangle(1, 1, 5, 4);
    // HLine takes two columns and then the row, whereas VLine takes the column and then two rows.
    G().HLine(7, 9, 0);
    G().VLine(7, 2, 3);
    EXPECT_EQ(Rows(10, 6), (std::vector<std::string>{".......###", ".#####....", ".#...#.#..",
                                                     ".#...#.#..", ".#####....", ".........."}));
}

TEST_F(GraphicsTest, LinesWalkBresenhamWithinTheClip) {
    G().SetColor(QVGraphics::MakeColor(255, 255, 255));
    G().Line(0, 0, 4, 4);   // dx = dy: one point per column
    // dx is 3 and dy is 2, so each column gets one point: (9,0), (8,0), (7,1), (6,2).
    G().Line(9, 0, 6, 2);   // x-major, right to left
    G().Line(11, 5, 11, 5); // a single point
    // Affects only the lines that follow; the point already drawn at row 5 stays. Column 12 is the
    // last visible one, so the line at 13 vanishes and the one at 12 ends at row 3.
    G().SetClip(0, 0, 12, 3);
    G().Line(13, 0, 13, 5); // outside the clip
    G().Line(12, 0, 12, 5); // cut at the bottom of the clip
    EXPECT_EQ(Rows(14, 6),
              (std::vector<std::string>{"#.......##..#.", ".#.....#....#.", "..#...#.....#.",
                                        "...#........#.", "....#.........", "...........#.."}));
}

// Reads a glyph straight from the font's bytes as the expected picture: a 17-byte header, then 12
// bytes per character, of which the last eight are the pixel rows with the leftmost pixel in the
// top bit. For 'A', 65, the rows begin at 17 + 65 * 12 + 4 = 801.
std::vector<std::string> GlyphRows(int code) {
    const uint8_t* font = Quorvane::BuiltinFont().data();
    const uint8_t* rows = font + 17 + code * 12 + 4;
    std::vector<std::string> out;
    for (int y = 0; y < 8; ++y) {
        std::string row;
        for (int x = 0; x < 8; ++x) {
            row += (rows[y] >> (7 - x)) & 1 ? '#' : '.';
        }
        out.push_back(row);
    }
    return out;
}

TEST_F(GraphicsTest, TextDrawsGlyphsInEachTransparencyMode) {
    G().SetTextForeground(QVGraphics::MakeColor(255, 255, 255));
    G().SetTextBackground(QVGraphics::MakeColor(0, 0, 255));
    const std::vector<std::string> a = GlyphRows('A');
    // Pins one known row, so that a mistake in GlyphRows can't make both sides of the later
    // comparison wrong together.
    EXPECT_EQ(a[0], "..###...");
    for (int32_t mode : {0, 1, 2}) {
        // Starts each mode on an empty picture, which also resets the text colours set before.
        Open(D3DFMT_X8R8G8B8, 32);
        G().SetTextForeground(QVGraphics::MakeColor(255, 255, 255));
        G().SetTextBackground(QVGraphics::MakeColor(0, 0, 255));
        G().SetTextTransparent(mode);
        G().printf(0, 0, "%c", 'A');
        const std::vector<std::string> rows = Rows(8, 8);
        for (int y = 0; y < 8; ++y) {
            std::string want = a[y];
            for (char& c : want) {
                // Mode 0 draws only the glyph, mode 1 only the background around it, and mode 2
                // both.
                c = c == '#' ? (mode == 1 ? '.' : '#') : (mode == 0 ? '.' : 'o');
            }
            EXPECT_EQ(rows[y], want) << "mode " << mode << " row " << y;
        }
    }
}

TEST_F(GraphicsTest, ClippedGlyphsKeepTheirAdvanceAndHighCharactersDrawNothing) {
    G().SetTextForeground(QVGraphics::MakeColor(255, 255, 255));
    G().SetTextTransparent(0);
    G().SetClip(0, 2, 10, 11);
    // The literal is split because a hex escape would otherwise swallow the following 0 as another
    // digit. The first character neither draws nor advances, so the zero starts at column 3 and
    // fills 3 to 10, right up to the clip edge; what follows lies outside.
    G().printf(3, 0, "%s",
               "\xE9"
               "0\n0"); // é, zero, line feed, zero
    const std::vector<std::string> zero = GlyphRows('0');
    const std::vector<std::string> rows = Rows(20, 9);
    EXPECT_EQ(rows[0], std::string(20, '.'));
    EXPECT_EQ(rows[1], std::string(20, '.'));
    for (int y = 2; y < 8; ++y) {
        EXPECT_EQ(rows[y].substr(3, 8), zero[y]) << y;
        EXPECT_EQ(rows[y].substr(11), std::string(9, '.')) << y; // cut at clipRight 10
    }
    // A line feed doesn't start a new line: it is drawn as glyph 10, eight pixels wide like the
    // others.
    const std::vector<std::string> feed = GlyphRows(10);
    Open(D3DFMT_X8R8G8B8, 32);
    G().SetTextForeground(QVGraphics::MakeColor(255, 255, 255));
    G().printf(0, 0, "%s", "0\n0");
    const std::vector<std::string> three = Rows(24, 8);
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(three[y], zero[y] + feed[y] + zero[y]) << y;
    }
}

TEST_F(GraphicsTest, SixteenBitModesConvertColoursToTheirLayout) {
    Open(D3DFMT_R5G6B5, 16);
    // 5-6-5 keeps the top bits: red 31 << 11 is 0xF800 and green 128 >> 2 = 32, << 5, is 0x0400,
    // together 0xFC00. With five bits of green below, 0x7C00 + 0x0200 gives 0x7E00.
    EXPECT_EQ(G().Color24to16(QVGraphics::MakeColor(255, 128, 0)), 0xFC00u);
    G().SetColor(QVGraphics::MakeColor(255, 128, 0));
    G().Line(0, 0, 1, 0);
    EXPECT_EQ(Pixel(1, 0), 0xFC00u);
    // A pixel written with 32 bits at column 1 would have spilled into this one.
    EXPECT_EQ(Pixel(2, 0), 0u);
    Open(D3DFMT_X1R5G5B5, 16);
    EXPECT_EQ(G().Color24to16(QVGraphics::MakeColor(255, 128, 0)), 0x7E00u);
    Open(D3DFMT_X8R8G8B8, 32);
    EXPECT_EQ(G().Color24to32(QVGraphics::MakeColor(255, 128, 0)), 0x00FF8000u);
}

TEST_F(GraphicsTest, SettersAndTheBuiltInFontLayout) {
    G().SetConstantZ(2.0f);
    // The reciprocal is stored, 1 / 2.
    EXPECT_EQ(QV.constantZ, 0.5f);
    const auto& font = Quorvane::BuiltinFont();
    EXPECT_EQ(std::string(font.begin(), font.begin() + 15), "KMZ Font File  ");
    // The size is stored low byte first and equals 17 + 128 * 12, the header and 128 characters.
    EXPECT_EQ(font[15] | font[16] << 8, 1553);
    EXPECT_EQ(GlyphRows('0')[1], "##..###.");
    EXPECT_EQ(G().targetWidth, kWidth);
    EXPECT_EQ(G().clipBottom, static_cast<float>(kHeight - 1));
    Quorvane::QVSurface* copy = G().NewSurface(0, 0, kWidth - 1, kHeight - 1);
    ASSERT_NE(copy, nullptr);
    // Release frees the Direct3D surface and delete the wrapper; the caller has to do both.
    copy->Release();
    delete copy;
}

TEST_F(GraphicsTest, Line3DDrawsOneStripSegmentInTheCurrentColour) {
    auto* memory = plat::memd3d::AsMemoryDevice(QV.device);
    memory->Log().Clear();
    QV.drawCallCount = 0;
    G().SetColor(QVGraphics::MakeColor(255, 128, 0));
    const D3DXVECTOR3 from{1.0f, 2.0f, 3.0f};
    const D3DXVECTOR3 to{4.0f, 5.0f, 6.0f};
    QV.device->BeginScene();
    G().Line3D(&from, &to);
    QV.device->EndScene();
    EXPECT_EQ(QV.drawCallCount, 1);
    ASSERT_EQ(memory->Log().Count("DrawPrimitiveUP"), 1u);
    const auto& calls = memory->Log().Calls();
    const auto& draw = *std::find_if(calls.begin(), calls.end(),
                                     [](const auto& c) { return c.name == "DrawPrimitiveUP"; });
    EXPECT_EQ(draw.Text(), "DrawPrimitiveUP(" + std::to_string(D3DPT_LINESTRIP) + ",1,16)");
    // Two vertices of 16 bytes: three floats of position, then the colour at offset 12. The second
    // vertex starts at 16, so its x is the 4 of the end point.
    ASSERT_EQ(draw.vertices.size(), 32u);
    float x = 0.0f;
    uint32_t diffuse = 0;
    std::memcpy(&x, draw.vertices.data() + 16, 4);
    std::memcpy(&diffuse, draw.vertices.data() + 12, 4);
    EXPECT_EQ(x, 4.0f);
    // The colour moves from red-first 0xFF8000FF to Direct3D's alpha-first order.
    EXPECT_EQ(diffuse, 0xFFFF8000u);
}

TEST_F(GraphicsTest, ResizeTextureClipsItsCornersAndTextureCoordinates) {
    auto* memory = plat::memd3d::AsMemoryDevice(QV.device);
    G().SetClip(0, 0, 9, 9);
    QV.constantZ = 0.5f;
    memory->Log().Clear();
    QV.device->BeginScene();
    G().ResizeTexture(20, 0, 30, 5, nullptr); // wholly outside
    G().ResizeTexture(-10, 0, 9, 9, nullptr);
    QV.device->EndScene();
    std::vector<std::vector<float>> corners;
    for (const auto& call : memory->Log().Calls()) {
        // The name test in the loop condition skips calls of other kinds. Vertices are 32 bytes:
        // position in floats 0 to 3, texture coordinates in 6 and 7.
        for (size_t at = 0; call.name == "DrawPrimitiveUP" && at < call.vertices.size(); at += 32) {
            float v[8];
            std::memcpy(v, call.vertices.data() + at, 32);
            corners.push_back({v[0], v[1], v[2], v[3], v[6], v[7]});
        }
    }
    // The rectangle spans 9 - (-10) = 19 and loses 10 on the left, so the visible part starts at
    // 10/19 of the texture. The right and bottom edges are drawn at 10, one past the last pixel,
    // and depth is 1 / constantZ = 2.
    const float u = 10.0f / 19.0f;
    EXPECT_EQ(corners, (std::vector<std::vector<float>>{{0, 0, 2, 0.5f, u, 0},
                                                        {10, 10, 2, 0.5f, 1, 1},
                                                        {0, 10, 2, 0.5f, u, 1},
                                                        {0, 0, 2, 0.5f, u, 0},
                                                        {10, 0, 2, 0.5f, 1, 0},
                                                        {10, 10, 2, 0.5f, 1, 1}}));
}

TEST_F(GraphicsTest, ResizeTextureSelectsItsTextureAndTheFirstRenderStyle) {
    auto* memory = plat::memd3d::AsMemoryDevice(QV.device);
    QV.InitializeDefaultRenderStyle();
    // Set to the wrong value on purpose, so the 1 checked below can only come from the draw
    // applying the render style.
    QV.renderStateCache[D3DRS_ZWRITEENABLE] = 0;
    auto* texture = static_cast<Quorvane::QVTexture*>(
        QV.CreateResource("stretched", Quorvane::QV_RESOURCE_TEXTURE));
    ASSERT_EQ(QV.device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                       &texture->texture, nullptr),
              D3D_OK);
    QV.frameStamp = 12;
    G().SetClip(0, 0, 9, 9);
    memory->Log().Clear();
    QV.device->BeginScene();
    G().ResizeTexture(0, 0, 9, 9, texture);
    QV.device->EndScene();
    EXPECT_EQ(QV.currentTexture[0], texture->texture);
    EXPECT_EQ(texture->frameStamp, 12);
    EXPECT_EQ(memory->Log().Count("SetTexture"), 1u);
    EXPECT_EQ(QV.renderStateCache[D3DRS_ZWRITEENABLE], 1u);
    // The texture belongs to the hub's resources and is freed here, before TearDown releases the
    // device.
    QV.DeleteAllResource(Quorvane::QV_RESOURCE_TEXTURE);
}

} // namespace
