#include "platform/win32/Display.h"

#include "platform/win32/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr char kDevicePrefix[] = "\\\\.\\DISPLAY";

std::optional<std::vector<plat::DisplayDevice>>& Script() {
    static std::optional<std::vector<plat::DisplayDevice>> script;
    return script;
}

// SDL's displays, read with the video subsystem held for the call.
std::vector<plat::DisplayDevice> SdlDevices() {
    std::vector<plat::DisplayDevice> devices;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return devices;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect bounds{};
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayBounds(i, &bounds) != 0 || SDL_GetCurrentDisplayMode(i, &mode) != 0) {
            continue;
        }
        const char* name = SDL_GetDisplayName(i);
        plat::DisplayDevice device;
        device.description = std::string(driver ? driver : "video") + " display";
        device.monitor = name && *name ? name : "Monitor";
        device.flags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP |
                       (devices.empty() ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0);
        device.bounds = RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
        device.bitsPerPixel = SDL_BYTESPERPIXEL(mode.format) * 8u;
        device.frequency = static_cast<DWORD>(std::max(mode.refresh_rate, 0));
        devices.push_back(device);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return devices;
}

std::vector<plat::DisplayDevice> Devices() {
    return Script() ? *Script() : SdlDevices();
}

void CopyText(char* destination, size_t size, const std::string& text) {
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(destination, text.data(), length);
    destination[length] = '\0';
}

std::string DeviceName(size_t index) {
    return kDevicePrefix + std::to_string(index + 1);
}

// The device a name stands for ("\\.\DISPLAYn", any case), the primary one
// for no name; -1 when there is none.
int DeviceIndex(const std::vector<plat::DisplayDevice>& devices, const char* name) {
    if (!name) {
        const auto primary = std::find_if(devices.begin(), devices.end(), [](const auto& device) {
            return device.flags & DISPLAY_DEVICE_PRIMARY_DEVICE;
        });
        return primary == devices.end() ? -1 : static_cast<int>(primary - devices.begin());
    }
    const size_t prefix = sizeof kDevicePrefix - 1;
    if (strncasecmp(name, kDevicePrefix, prefix) != 0) {
        return -1;
    }
    char* end = nullptr;
    const long number = std::strtol(name + prefix, &end, 10);
    if (end == name + prefix || *end != '\0' || number < 1 ||
        number > static_cast<long>(devices.size())) {
        return -1;
    }
    return static_cast<int>(number - 1);
}

bool OnDesktop(const plat::DisplayDevice& device) {
    return (device.flags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) &&
           !(device.flags & DISPLAY_DEVICE_MIRRORING_DRIVER) && !device.monitor.empty();
}

int64_t OverlapArea(const RECT& a, const RECT& b) {
    const int64_t width = int64_t{std::min(a.right, b.right)} - std::max(a.left, b.left);
    const int64_t height = int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

} // namespace

BOOL EnumDisplayDevicesA(const char* device, DWORD index, DISPLAY_DEVICEA* out, DWORD) {
    if (!out) {
        return FALSE;
    }
    const std::vector<plat::DisplayDevice> devices = Devices();
    const DWORD cb = out->cb;
    if (!device) {
        if (index >= devices.size()) {
            return FALSE;
        }
        *out = DISPLAY_DEVICEA{};
        CopyText(out->DeviceName, sizeof out->DeviceName, DeviceName(index));
        CopyText(out->DeviceString, sizeof out->DeviceString, devices[index].description);
        out->StateFlags = devices[index].flags;
    } else {
        const int owner = DeviceIndex(devices, device);
        if (owner < 0 || index != 0 || devices[static_cast<size_t>(owner)].monitor.empty()) {
            return FALSE;
        }
        const plat::DisplayDevice& found = devices[static_cast<size_t>(owner)];
        *out = DISPLAY_DEVICEA{};
        CopyText(out->DeviceName, sizeof out->DeviceName,
                 DeviceName(static_cast<size_t>(owner)) + "\\Monitor0");
        CopyText(out->DeviceString, sizeof out->DeviceString, found.monitor);
        out->StateFlags = found.flags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
    }
    out->cb = cb;
    return TRUE;
}

BOOL EnumDisplaySettingsA(const char* device, DWORD mode, DEVMODEA* out) {
    if (!out) {
        return FALSE;
    }
    if (mode != ENUM_CURRENT_SETTINGS) {
        plat::Log("EnumDisplaySettingsA: only the current settings are available");
        return FALSE;
    }
    const std::vector<plat::DisplayDevice> devices = Devices();
    const int index = DeviceIndex(devices, device);
    if (index < 0 ||
        !(devices[static_cast<size_t>(index)].flags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)) {
        return FALSE;
    }
    const plat::DisplayDevice& found = devices[static_cast<size_t>(index)];
    *out = DEVMODEA{};
    CopyText(out->dmDeviceName, sizeof out->dmDeviceName, found.description);
    out->dmSize = sizeof(DEVMODEA);
    out->dmFields =
        DM_POSITION | DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    out->dmPosition = POINTL{found.bounds.left, found.bounds.top};
    out->dmBitsPerPel = found.bitsPerPixel;
    out->dmPelsWidth = static_cast<DWORD>(found.bounds.right - found.bounds.left);
    out->dmPelsHeight = static_cast<DWORD>(found.bounds.bottom - found.bounds.top);
    out->dmDisplayFrequency = found.frequency;
    return TRUE;
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
    if (flags != MONITOR_DEFAULTTONULL) {
        plat::Log("MonitorFromRect: only MONITOR_DEFAULTTONULL is available");
        return nullptr;
    }
    if (!rect) {
        return nullptr;
    }
    const std::vector<plat::DisplayDevice> devices = Devices();
    int64_t best = 0;
    HMONITOR monitor = nullptr;
    for (size_t i = 0; i < devices.size(); ++i) {
        const int64_t area = OnDesktop(devices[i]) ? OverlapArea(*rect, devices[i].bounds) : 0;
        if (area > best) {
            best = area;
            // A monitor's handle is its device's number.
            monitor = reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(i + 1));
        }
    }
    return monitor;
}

namespace plat {

void ScriptDisplayDevices(std::optional<std::vector<DisplayDevice>> devices) {
    Script() = std::move(devices);
}

} // namespace plat
