// What the hub learns of the machine before it makes its device: the device
// configuration, and the records of its monitor, adapter, video-mode, device
// and texture-format tables.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <cstdint>

namespace Quorvane {

struct QVConfig {
    uint8_t color32 = 1;
    uint8_t alphaBackBuffer = 0;
    uint8_t stencilWanted = 0;
    uint8_t trilinearWanted = 0;
    int32_t windowed = 0; // the host writes it
    uint8_t multiHead = 0;
    int32_t multiSampleType = 0;
    int32_t multiSampleQuality = 0;
    int32_t debugAdapter = 0;
};

struct QVMonitor {
    char adapterDescription[128];
    char monitorDescription[128];
    void* monitor; // null when not part of the desktop
    RECT desktop;
    int32_t adapterIndex;
    HWND headWindow;
};

struct QVAdapter {
    D3DADAPTER_IDENTIFIER9 identifier;
    D3DDISPLAYMODE desktopMode;
    IDirect3D9* d3d;
    IDirect3DDevice9* device;
    D3DVIEWPORT9 viewport;
    D3DPRESENT_PARAMETERS presentParameters;
};

// One video mode; the host reads these entries. An id of -1 ends the table.
struct QVVideoMode {
    int32_t id;
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;
    int32_t format;
};

struct QVDevice {
    char name[30]; // "HAL" or "REF"
    char description[128];
    D3DDEVTYPE type;
    D3DCAPS9 caps;
    int32_t hardware;
    int32_t zBuffer;
};

struct QVTextureFormat {
    int32_t format;
    int32_t palette;
    int32_t redBits;
    int32_t blueBits;
    int32_t greenBits;
    int32_t indexBits;
    int32_t alphaBits;
};

// The default texture-format slots.
enum QVDefaultFormat : int32_t {
    QV_FORMAT_SLOT0 = 0,
    QV_FORMAT_RGB565 = 1,
    QV_FORMAT_RGB555 = 2,
    QV_FORMAT_RGBA4444 = 3,
    QV_FORMAT_RGBA8888 = 4,
    QV_FORMAT_A16B16G16R16 = 5,
    QV_FORMAT_L6V5U5 = 6,
    QV_FORMAT_SLOT7 = 7,
    QV_FORMAT_V8U8 = 8,
};

struct QVCurrentMode {
    int32_t screenWidth;
    int32_t screenHeight;
    int32_t bitsPerPixel;
    int32_t format;
    int32_t modeIndex; // -1 when windowed
};

inline constexpr int32_t kMaxMonitors = 32;
inline constexpr int32_t kMaxAdapters = 10;
inline constexpr int32_t kMaxModes = 255;
inline constexpr int32_t kMaxDevices = 10;
inline constexpr int32_t kMaxTextureFormats = 50;
inline constexpr int32_t kDefaultFormatSlots = 9;

} // namespace Quorvane
