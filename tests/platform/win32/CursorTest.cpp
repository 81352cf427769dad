// Cursor files decoded at every bit depth, refused when any field is out of
// bounds, made current and shown as the class cursor, and the mouse capture.
#include "platform/win32/Cursor.h"
#include "tests/platform/win32/WindowFixture.h"
#include "tests/support/CursorFileBytes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// RGBA of pixel i.
std::vector<uint8_t> Pixel(const plat::CursorImage& image, size_t i) {
    // Pixels are stored as four bytes each, so pixel 1 is bytes 4 to 7; i must be below width
    // times height.
    return {image.pixels.begin() + static_cast<long>(i * 4),
            image.pixels.begin() + static_cast<long>(i * 4 + 4)};
}

// Builds one small picture for any depth, with pixel 1 masked out. Up to 8 bits the colours are
// indices into the palette; above that they are the colour values themselves. Either way pixel 0
// is 0xFF8000, so one expected result serves several depths.
CursorPicture TwoByTwo(uint32_t bits) {
    CursorPicture picture;
    picture.bits = bits;
    picture.transparent = {false, true, false, false};
    if (bits <= 8) {
        // Two entries, because a 1-bit picture can index no more.
        picture.palette = {0x000000, 0xFF8000};
        picture.colours = {1, 0, 0, 1};
    } else {
        picture.colours = {0x00FF8000, 0, 0x000000FF, 0x0000FF00};
    }
    return picture;
}

} // namespace

TEST(CursorFiles, EveryBitDepthDecodesWithItsMask) {
    for (const uint32_t bits : {1u, 4u, 8u, 24u}) {
        const std::vector<uint8_t> bytes = CursorFile(TwoByTwo(bits));
        const auto image = plat::DecodeCursorFile(bytes.data(), bytes.size());
        ASSERT_TRUE(image) << bits;
        // These depths carry no alpha of their own, so the mask decides it: 255 for the visible
        // pixel 0 and 0 for the masked pixel 1.
        EXPECT_EQ(Pixel(*image, 0), (std::vector<uint8_t>{255, 128, 0, 255})) << bits;
        EXPECT_EQ(Pixel(*image, 1)[3], 0) << bits;
    }
    CursorPicture picture = TwoByTwo(32);
    // At 32 bits the top byte is alpha: 0x80FF8000 must come out as 255, 128, 0 with alpha 128
    // rather than a full 255.
    picture.colours = {0x80FF8000, 0, 0xFF0000FF, 0x00000000};
    picture.hotX = 1;
    picture.hotY = 1;
    const std::vector<uint8_t> bytes = CursorFile(picture);
    const auto image = plat::DecodeCursorFile(bytes.data(), bytes.size());
    ASSERT_TRUE(image);
    EXPECT_EQ(Pixel(*image, 0), (std::vector<uint8_t>{255, 128, 0, 128})) << "alpha is kept";
    EXPECT_EQ(Pixel(*image, 2), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(image->hotX, 1);
    EXPECT_EQ(image->hotY, 1);
}

TEST(CursorFiles, BadFieldsGiveNothing) {
    const std::vector<uint8_t> good = CursorFile(TwoByTwo(8));
    // One damaged field: the bytes are written over a good file at offset "at". Values are
    // little-endian, so {0, 0x10, 0, 0} is 4096 and {0xFE, 0xFF, 0xFF, 0xFF} is -2.
    struct Case {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
    };
    // The directory entry starts at byte 6 and the bitmap header at 22. The stored height covers
    // the picture and its mask, so it must be even and 3 is refused; {0, 2, 0, 0} asks for 512
    // palette entries where 8 bits allow 256.
    const Case cases[] = {
        {"file type", 2, {1, 0}},
        {"no images", 4, {0, 0}},
        {"more images than the file holds", 4, {0xFF, 0xFF}},
        {"image size past the end", 14, {0xFF, 0xFF, 0, 0}},
        {"image offset past the end", 18, {0xFF, 0xFF, 0, 0}},
        {"image inside the directory", 18, {4, 0, 0, 0}},
        {"header size", 22, {12, 0, 0, 0}},
        {"zero width", 26, {0, 0, 0, 0}},
        {"huge width", 26, {0, 0x10, 0, 0}},
        {"negative width", 26, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"odd height", 30, {3, 0, 0, 0}},
        {"huge height", 30, {0, 0x10, 0, 0}},
        {"planes", 34, {2, 0}},
        {"16 bits", 36, {16, 0}},
        {"compressed", 38, {1, 0, 0, 0}},
        {"palette larger than the depth allows", 54, {0, 2, 0, 0}},
        {"hotspot outside", 10, {5, 0}},
    };
    for (const Case& c : cases) {
        // Starts from the good bytes each time, so a refusal can come only from the field just
        // changed.
        std::vector<uint8_t> bytes = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<long>(c.at));
        EXPECT_FALSE(plat::DecodeCursorFile(bytes.data(), bytes.size())) << c.what;
    }
    // Each shorter length of the good file must be refused, including zero.
    for (size_t size = 0; size < good.size(); ++size) {
        EXPECT_FALSE(plat::DecodeCursorFile(good.data(), size)) << "cut at " << size;
    }
    EXPECT_FALSE(plat::DecodeCursorFile(nullptr, 100));
}

TEST_F(WindowTest, CursorsFromFilesBecomeCurrentAndTheClassCursorShowsOverTheClient) {
    TempDir dir;
    const std::vector<uint8_t> bytes = CursorFile(TwoByTwo(32));
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded below.
    std::ofstream(dir.path() + "/a.cur", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    EXPECT_EQ(LoadCursorFromFileA((dir.path() + "/missing.cur").c_str()), nullptr);
    const HCURSOR file = LoadCursorFromFileA((dir.path() + "/a.cur").c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, reinterpret_cast<const char*>(12345)), nullptr);
    const HCURSOR beam = LoadCursorA(nullptr, IDC_IBEAM);
    // Asking again for a system cursor gives the same handle, so callers may compare handles.
    EXPECT_EQ(LoadCursorA(nullptr, IDC_IBEAM), beam);

    SetCursor(beam);
    // SetCursor returns the cursor it replaces, which shows that the beam had become current.
    EXPECT_EQ(SetCursor(file), beam);
    EXPECT_EQ(plat::CurrentCursor(), file);
    SetClassLongPtrA(window, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(beam));
    // The fixture's procedure passes this on to DefWindowProcA, which puts the class cursor in
    // place of the file's and answers TRUE.
    EXPECT_EQ(SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              TRUE);
    EXPECT_EQ(plat::CurrentCursor(), beam);
    EXPECT_TRUE(DestroyCursor(file));
    EXPECT_FALSE(DestroyCursor(beam)) << "system cursors stay";
    // Leaves no cursor current for the tests that follow.
    SetCursor(nullptr);
}

TEST_F(WindowTest, CaptureAndSubclassing) {
    EXPECT_EQ(SetCapture(window), nullptr);
    EXPECT_EQ(GetCapture(), window);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);

    // Static because a lambda used as a plain WNDPROC cannot capture anything.
    static WNDPROC previous = nullptr;
    static int seen = 0;
    const WNDPROC hook = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        ++seen;
        // Calling the replaced procedure keeps the fixture's recording going; without it the
        // message would stop at the hook.
        return CallWindowProcA(previous, w, m, wp, lp);
    };
    previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hook)));
    EXPECT_EQ(previous, &Procedure);
    Messages().clear();
    SendMessageA(window, WM_USER, 1, 2);
    EXPECT_EQ(seen, 1);
    ASSERT_EQ(Messages().size(), 1u) << "the previous procedure still gets the message";
    // Puts the fixture's procedure back so that the messages of TearDown do not pass through the
    // hook.
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
}
