// The OpenGL device on a platform window: it presents there, and it keeps
// drawing when the window goes first.
#include "tests/platform/d3d9/gl/GlDeviceFixture.h"

#include "platform/win32/WinUser.h"
#include "platform/win32/WindowRegistry.h"

#include <SDL.h>

namespace {

LRESULT Plain(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Builds its own window and device so that the tests can destroy the window while the device
// lives.
class GlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Paired with VUX_GL_LEAKS_RESUME at the end of TearDown, so the pause spans the whole
        // life of the device.
        VUX_GL_LEAKS_PAUSE();
        // Set before the Direct3D objects are made and removed in TearDown, so that later tests do
        // not inherit the choice.
        setenv("VUX_DEVICE", "gl", 1);
        // Static because a window class name can be registered only once in a process, while SetUp
        // runs for each test.
        static const ATOM atom = [] {
            WNDCLASSA c{};
            c.lpfnWndProc = Plain;
            c.lpszClassName = "GlWindowTest";
            return RegisterClassA(&c);
        }();
        ASSERT_NE(atom, 0);
        // The window is three times the back buffer in both directions, 96x48 against 32x16, so
        // their sizes cannot be confused.
        window = CreateWindowExA(0, "GlWindowTest", "", WS_POPUP, 0, 0, 96, 48, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = 32;
        params.BackBufferHeight = 16;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.Windowed = TRUE;
        params.hDeviceWindow = window;
        // Corner locks the back buffer, which Direct3D 9 allows only with this flag.
        params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &params, &device),
                  D3D_OK);
    }
    void TearDown() override {
        // Either pointer is still null if an assertion ended SetUp early. The device goes before
        // the Direct3D object and the window it was made on.
        if (device) {
            device->Release();
        }
        if (d3d) {
            d3d->Release();
        }
        DestroyWindow(window);
        unsetenv("VUX_DEVICE");
        VUX_GL_LEAKS_RESUME();
    }

    // The back buffer's top-left pixel as 0xRRGGBB.
    uint32_t Corner() {
        IDirect3DSurface9* back = nullptr;
        // GetBackBuffer hands out a reference, which the Release below returns.
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // X8R8G8B8 leaves the top byte undefined, so it is masked off before comparing.
        const uint32_t pixel = *static_cast<const uint32_t*>(locked.pBits) & 0xFFFFFF;
        back->UnlockRect();
        back->Release();
        return pixel;
    }

    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

} // namespace

TEST_F(GlWindowTest, PresentShowsTheBackBufferInTheDeviceWindow) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Presenting must leave the context current on the SDL window behind this HWND, not on some
    // other one.
    EXPECT_EQ(SDL_GL_GetCurrentWindow(), plat::SdlWindowOf(window));
    EXPECT_EQ(Corner(), 0x00FF00u);
}

TEST_F(GlWindowTest, TheDeviceDrawsOnWhenItsWindowIsGone) {
    ASSERT_TRUE(DestroyWindow(window));
    // Blue is drawn only after the window has gone, so reading it back shows that rendering still
    // works.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(Corner(), 0x0000FFu);
}
