// The hub's tables of the machine: adapters, device types, video modes,
// texture formats, and the depth and multisample formats a device can use.
#include "engine/core/QVEngine.h"

#include "platform/win32/Display.h"

#include <cstring>

namespace Quorvane {
namespace {

constexpr D3DFORMAT kDisplayFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A2B10G10R10,
                                         D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_R5G6B5};

// The order fixes the indices that defaultFormats stores. With every format accepted, R5G6B5 sits
// at 0, A1R5G5B5 at 1 and A8R8G8B8 at 14; each rejected format moves the later ones down by one.
constexpr D3DFORMAT kTextureCandidates[] = {
    D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_R3G3B2,   D3DFMT_A8R3G3B2, D3DFMT_A4R4G4B4,
    D3DFMT_L8,     D3DFMT_A8,       D3DFMT_A4L4,     D3DFMT_A8L8,     D3DFMT_P8,
    D3DFMT_A8P8,   D3DFMT_L6V5U5,   D3DFMT_X8L8V8U8, D3DFMT_V8U8,     D3DFMT_A8R8G8B8};

struct DeviceKind {
    D3DDEVTYPE type;
    const char* name;
};
constexpr DeviceKind kDeviceKinds[] = {{D3DDEVTYPE_HAL, "HAL"}, {D3DDEVTYPE_REF, "REF"}};

// Red, green, blue and alpha bits, palette flag and index bits of a format.
QVTextureFormat ChannelsOf(D3DFORMAT format) {
    // Zeroed first, so a format without a case below keeps zero channel bits. V8U8 and L6V5U5 come
    // back with only their code set, which is why FindDefaultTextureFormats recognises those two
    // by code and not by bits.
    QVTextureFormat entry{};
    entry.format = static_cast<int32_t>(format);
    auto rgba = [&](int32_t r, int32_t g, int32_t b, int32_t a) {
        entry.redBits = r;
        entry.greenBits = g;
        entry.blueBits = b;
        entry.alphaBits = a;
    };
    switch (format) {
    case D3DFMT_R8G8B8:
        rgba(8, 8, 8, 0);
        break;
    case D3DFMT_A8R8G8B8:
        rgba(8, 8, 8, 8);
        break;
    case D3DFMT_R5G6B5:
        rgba(5, 6, 5, 0);
        break;
    case D3DFMT_A1R5G5B5:
        rgba(5, 5, 5, 1);
        break;
    case D3DFMT_A4R4G4B4:
        rgba(4, 4, 4, 4);
        break;
    case D3DFMT_R3G3B2:
        rgba(3, 3, 2, 0);
        break;
    case D3DFMT_A8R3G3B2:
        rgba(3, 3, 2, 8);
        break;
    case D3DFMT_P8:
    case D3DFMT_A8P8:
        entry.palette = 1;
        entry.indexBits = 8;
        break;
    default:
        break;
    }
    return entry;
}

constexpr int32_t kDescriptionLength = 127;

// The desktop rectangle of an attached device, the primary one at (0, 0),
// and the monitor that covers it.
void PlaceOnDesktop(QVMonitor& record, const DISPLAY_DEVICEA& device) {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    EnumDisplaySettingsA(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode);
    const bool primary = device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE;
    RECT& desktop = record.desktop;
    desktop.left = primary ? 0 : mode.dmPosition.x;
    desktop.top = primary ? 0 : mode.dmPosition.y;
    // Right and bottom are exclusive. A 1920 by 1080 display placed at x = 1920, y = 0 gives left
    // 1920, right 3840, top 0 and bottom 1080.
    desktop.right = desktop.left + static_cast<LONG>(mode.dmPelsWidth);
    desktop.bottom = desktop.top + static_cast<LONG>(mode.dmPelsHeight);
    record.monitor = MonitorFromRect(&desktop, MONITOR_DEFAULTTONULL);
}

} // namespace

// One record per display device that is not a mirror, up to the table's size.
void QVEngine::EnumerateMonitors() {
    monitorCount = 0;
    DISPLAY_DEVICEA device{};
    device.cb = sizeof device;
    // i numbers the Windows display devices, monitorCount the kept records. They part after a
    // mirroring driver: if device 0 is one, device 1 fills record 0. The size check stands first,
    // so a full table ends the loop without another query.
    for (DWORD i = 0; monitorCount < kMaxMonitors && EnumDisplayDevicesA(nullptr, i, &device, 0);
         ++i) {
        if (device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) {
            continue;
        }
        DISPLAY_DEVICEA monitor{};
        monitor.cb = sizeof monitor;
        EnumDisplayDevicesA(device.DeviceName, 0, &monitor, 0);
        QVMonitor& record = monitors[monitorCount];
        record = QVMonitor{};
        string.NCopy(record.adapterDescription, sizeof(record.adapterDescription),
                     device.DeviceString, kDescriptionLength);
        string.NCopy(record.monitorDescription, sizeof(record.monitorDescription),
                     monitor.DeviceString, kDescriptionLength);
        record.adapterIndex = -1;
        if (device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) {
            PlaceOnDesktop(record, device);
        }
        ++monitorCount;
    }
}

void QVEngine::EnumerateAdapters() {
    // adapterCount keeps the number Direct3D reports, while at most kMaxAdapters records are
    // filled, so the count can exceed the number of filled records.
    adapterCount = static_cast<int32_t>(d3d->GetAdapterCount());
    const int32_t records = adapterCount < kMaxAdapters ? adapterCount : kMaxAdapters;
    for (int32_t i = 0; i < records; ++i) {
        d3d->GetAdapterIdentifier(static_cast<UINT>(i), 0, &adapters[i].identifier);
        d3d->GetAdapterDisplayMode(static_cast<UINT>(i), &adapters[i].desktopMode);
    }
}

// Rebuilds the device table for one adapter. A device type is listed when at least one display
// format passes the check and has modes; the mode total serves only that test.
void QVEngine::EnumerateDevices(int32_t adapter) {
    deviceCount = 0;
    for (const DeviceKind& kind : kDeviceKinds) {
        UINT modes = 0;
        for (const D3DFORMAT format : kDisplayFormats) {
            // The same format is asked for as display and back buffer format, and FALSE means
            // full-screen use.
            if (SUCCEEDED(d3d->CheckDeviceType(static_cast<UINT>(adapter), kind.type, format,
                                               format, FALSE))) {
                modes += d3d->GetAdapterModeCount(static_cast<UINT>(adapter), format);
            }
        }
        if (modes == 0 || deviceCount == kMaxDevices) {
            continue;
        }
        QVDevice& entry = devices[deviceCount];
        entry = QVDevice{};
        entry.type = kind.type;
        string.Copy(entry.name, sizeof(entry.name), kind.name);
        string.Copy(entry.description, sizeof(entry.description), " ");
        // The caps go with the entry, so a rebuilt table still has them.
        d3d->GetDeviceCaps(static_cast<UINT>(adapter), kind.type, &entry.caps);
        entry.hardware = 1;
        entry.zBuffer = 1;
        if (settings.verboseLog) {
            LogMessage(QV_LOG_INFO, "D3D Device OK %i", deviceCount);
            LogMessage(QV_LOG_INFO, "  Device Name: %s", entry.name);
            LogMessage(QV_LOG_INFO, "  Device About:%s", entry.description);
            LogMessage(QV_LOG_INFO, "  Device Is Hardware: %i", entry.hardware);
            LogMessage(QV_LOG_INFO, "  Device uses Zbuffer: %i", entry.zBuffer);
        }
        ++deviceCount;
    }
}

void QVEngine::EnumerateDisplayModes() {
    const UINT adapter = static_cast<UINT>(monitorIndex);
    std::vector<D3DDISPLAYMODE> added;
    for (const D3DFORMAT format : kDisplayFormats) {
        const UINT count = d3d->GetAdapterModeCount(adapter, format);
        for (UINT i = 0; i < count; ++i) {
            D3DDISPLAYMODE mode{};
            if (FAILED(d3d->EnumAdapterModes(adapter, format, i, &mode)) || mode.Width < 640 ||
                mode.Height < 400) {
                continue;
            }
            // Direct3D lists a size and format once for each refresh rate, and only the first is
            // kept. If 1024 by 768 comes at 60 and then 75 Hz, one entry is added, with the index
            // of the 60 Hz mode as its id.
            bool seen = false;
            for (const D3DDISPLAYMODE& other : added) {
                seen = seen || (other.Width == mode.Width && other.Height == mode.Height &&
                                other.Format == mode.Format);
            }
            if (seen) {
                continue;
            }
            added.push_back(mode);
            // The id is the index within this format's list, so modes of different formats can
            // carry the same id; it identifies a mode only together with the format.
            AddVideoMode(static_cast<int32_t>(i), static_cast<int32_t>(mode.Width),
                         static_cast<int32_t>(mode.Height),
                         static_cast<uint8_t>(GetModeBitDepth(mode.Format)), mode.Format);
        }
    }
}

void QVEngine::AddVideoMode(int32_t id, int32_t width, int32_t height, uint8_t bits,
                            D3DFORMAT format) {
    int32_t end = 0;
    // The first entry with id -1 ends the table. The bound is tested first so that the search
    // stops at kMaxModes, in which case the new mode is dropped.
    while (end < kMaxModes && modeTable[end].id != -1) {
        ++end;
    }
    if (end == kMaxModes) {
        return;
    }
    modeTable[end] = QVVideoMode{id, width, height, bits, static_cast<int32_t>(format)};
    modeTable[end + 1].id = -1;
    if (settings.verboseLog) {
        LogMessage(QV_LOG_INFO, "Add Mode Width: %i  Height %i  Bits: %i  Format: %i", width,
                   height, bits, static_cast<int32_t>(format));
    }
}

// Counts storage bits, unused ones included: X8R8G8B8 gives 32 and X1R5G5B5 gives 16. A format
// without a case gives 0.
int32_t QVEngine::GetModeBitDepth(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_R8G8B8:
        return 24;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_X8L8V8U8:
    case D3DFMT_Q8W8V8U8:
    case D3DFMT_V16U16:
        return 32;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8P8:
    case D3DFMT_A8L8:
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:
        return 16;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_P8:
    case D3DFMT_L8:
    case D3DFMT_A4L4:
        return 8;
    default:
        return 0;
    }
}

// Selection sort by pixel count, smallest first; the end mark stays in place. 1024x768, 640x480,
// 800x600 becomes 640x480, 1024x768, 800x600 after the first swap and is in order after the
// second. Modes of equal area may change their relative order, and table positions noted before
// the sort no longer hold.
void QVEngine::SortModes() {
    int32_t count = 0;
    while (count < kMaxModes && modeTable[count].id != -1) {
        ++count;
    }
    auto pixels = [&](int32_t i) {
        // Widened before the multiplication so that the product can't overflow 32 bits.
        return static_cast<int64_t>(modeTable[i].width) * modeTable[i].height;
    };
    for (int32_t i = 0; i < count; ++i) {
        int32_t smallest = i;
        for (int32_t j = i + 1; j < count; ++j) {
            if (pixels(j) < pixels(smallest)) {
                smallest = j;
            }
        }
        std::swap(modeTable[i], modeTable[smallest]);
    }
}

// Tests each candidate as a texture for the chosen device and the display format in currentMode,
// so monitorIndex, deviceIndex and currentMode must be set first. The defaults are looked up last
// because they are indices into the table just built.
void QVEngine::D3D_EnumTextureFormats() {
    textureFormatCount = 0;
    for (const D3DFORMAT format : kTextureCandidates) {
        if (SUCCEEDED(d3d->CheckDeviceFormat(
                static_cast<UINT>(monitorIndex), devices[deviceIndex].type,
                static_cast<D3DFORMAT>(currentMode.format), 0, D3DRTYPE_TEXTURE, format))) {
            D3D_EnumTextureFormatsCallback(format);
        }
    }
    FindDefaultTextureFormats();
}

void QVEngine::D3D_EnumTextureFormatsCallback(D3DFORMAT format) {
    if (textureFormatCount == kMaxTextureFormats) {
        return;
    }
    const QVTextureFormat entry = ChannelsOf(format);
    textureFormats[textureFormatCount] = entry;
    if (settings.verboseLog) {
        LogMessage(QV_LOG_INFO, "EnumTextureFormat %i", textureFormatCount);
        LogMessage(QV_LOG_INFO, "Palette: %i", entry.palette);
        LogMessage(QV_LOG_INFO, "Index BPP: %i", entry.indexBits);
        LogMessage(QV_LOG_INFO, "Red BPP: %i", entry.redBits);
        LogMessage(QV_LOG_INFO, "Green BPP: %i", entry.greenBits);
        LogMessage(QV_LOG_INFO, "Blue BPP: %i", entry.blueBits);
    }
    ++textureFormatCount;
}

void QVEngine::FindDefaultTextureFormats() {
    // -1 marks a slot with no match. Clearing them first removes indices that referred to an
    // earlier table.
    for (int32_t& slot : defaultFormats) {
        slot = -1;
    }
    const bool verbose = settings.verboseLog != 0;
    if (verbose) {
        LogMessage(QV_LOG_INFO, "Finding the default texture formats");
    }
    auto found = [&](QVDefaultFormat slot, const char* label, int32_t index) {
        // A later match overwrites an earlier one, so the highest matching index stays.
        defaultFormats[slot] = index;
        if (verbose && label) {
            LogMessage(QV_LOG_INFO, "Found %s at %i", label, index);
        }
    };
    for (int32_t i = 0; i < textureFormatCount; ++i) {
        const QVTextureFormat& f = textureFormats[i];
        if (f.palette) {
            continue;
        }
        if (verbose) {
            LogMessage(QV_LOG_INFO, "Looking at %i", i);
        }
        if (f.format == D3DFMT_L6V5U5) {
            found(QV_FORMAT_L6V5U5, nullptr, i);
        } else if (f.format == D3DFMT_V8U8) {
            found(QV_FORMAT_V8U8, nullptr, i);
        } else if (f.format == D3DFMT_A16B16G16R16) {
            found(QV_FORMAT_A16B16G16R16, nullptr, i);
        } else if (f.redBits == 8 && f.greenBits == 8 && f.blueBits == 8 && f.alphaBits == 8) {
            found(QV_FORMAT_RGBA8888, "RGBA8888", i);
        } else if (f.redBits == 5 && f.greenBits == 6 && f.blueBits == 5) {
            found(QV_FORMAT_RGB565, "RGB565", i);
        } else if (f.redBits == 5 && f.greenBits == 5 && f.blueBits == 5) {
            found(QV_FORMAT_RGB555, "RGB555", i);
        } else if (f.redBits == 4 && f.greenBits == 4 && f.blueBits == 4) {
            found(QV_FORMAT_RGBA4444, "RGBA4444", i);
        }
    }
    // Without R5G6B5 the slot borrows the 555 index. If R5G6B5 is rejected and A1R5G5B5 accepted,
    // the latter sits at 0 and both slots hold 0; with neither, both stay -1.
    if (defaultFormats[QV_FORMAT_RGB565] == -1) {
        defaultFormats[QV_FORMAT_RGB565] = defaultFormats[QV_FORMAT_RGB555];
    }
}

// Tries the formats in order of preference and returns 1 with the first that passes stored in
// depth. On failure it returns 0 and leaves depth as it was, so the caller must test the result.
int32_t QVEngine::FindDepthStencilFormat(int32_t adapter, D3DDEVTYPE type, int32_t /*colorBits*/,
                                         int32_t stencil, D3DFORMAT adapterFormat,
                                         D3DFORMAT* depth) {
    // stencil picks a list as a yes or no, not as a bit count. Both lists need the same length:
    // the conditional in the loop below yields an array to walk only when the two have the same
    // type.
    static constexpr D3DFORMAT kPlain[] = {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D16};
    static constexpr D3DFORMAT kStencil[] = {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D15S1};
    const UINT index = static_cast<UINT>(adapter);
    for (const D3DFORMAT candidate : stencil ? kStencil : kPlain) {
        // The first call asks whether the format can be used for a depth surface, the second
        // whether it works with a render target in adapterFormat. A candidate must pass both.
        if (SUCCEEDED(d3d->CheckDeviceFormat(index, type, adapterFormat, D3DUSAGE_DEPTHSTENCIL,
                                             D3DRTYPE_SURFACE, candidate)) &&
            SUCCEEDED(d3d->CheckDepthStencilMatch(index, type, adapterFormat, adapterFormat,
                                                  candidate))) {
            *depth = candidate;
            return 1;
        }
    }
    return 0;
}

// multiSampleType is read as the highest type wanted and overwritten with the highest supported
// one not above it. Asked for 5 on a device that supports 0, 2 and 4, the result is 4.
void QVEngine::FindMultisampleFormat(int32_t adapter, D3DDEVTYPE type, D3DFORMAT format,
                                     int32_t windowed, int32_t* multiSampleType, int32_t* quality) {
    int32_t chosen = 0;
    int32_t chosenQuality = -1;
    for (int32_t t = 0; t <= 16; ++t) {
        DWORD levels = 0;
        if (t <= *multiSampleType && SUCCEEDED(d3d->CheckDeviceMultiSampleType(
                                         static_cast<UINT>(adapter), type, format, windowed,
                                         static_cast<D3DMULTISAMPLE_TYPE>(t), &levels))) {
            chosen = t;
            // Direct3D returns the number of quality levels, which count from 0, so the top one is
            // the number less 1: 3 levels give quality 2. If no type passes, the results are 0 and
            // -1.
            chosenQuality = static_cast<int32_t>(levels) - 1;
        }
    }
    *multiSampleType = chosen;
    *quality = chosenQuality;
}

} // namespace Quorvane
