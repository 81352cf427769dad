// Display devices, their monitors and current settings, Win32-shaped on SDL's
// video displays: display i is the device "\\.\DISPLAYi+1", attached to the
// desktop, the first one primary, with one monitor named as SDL names it.
// Without a video driver there are no devices.
#pragma once

#include "platform/win32/WinTypes.h"

#include <optional>
#include <string>
#include <vector>

using HMONITOR = void*;

struct DISPLAY_DEVICEA {
    DWORD cb;
    char DeviceName[32];
    char DeviceString[128];
    DWORD StateFlags;
    char DeviceID[128];
    char DeviceKey[128];
};

struct POINTL {
    LONG x;
    LONG y;
};

// The display fields of the settings record.
struct DEVMODEA {
    char dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    POINTL dmPosition;
    DWORD dmDisplayOrientation;
    DWORD dmDisplayFixedOutput;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
};

constexpr DWORD DISPLAY_DEVICE_ATTACHED_TO_DESKTOP = 0x00000001;
constexpr DWORD DISPLAY_DEVICE_PRIMARY_DEVICE = 0x00000004;
constexpr DWORD DISPLAY_DEVICE_MIRRORING_DRIVER = 0x00000008;

constexpr DWORD DM_POSITION = 0x00000020;
constexpr DWORD DM_BITSPERPEL = 0x00040000;
constexpr DWORD DM_PELSWIDTH = 0x00080000;
constexpr DWORD DM_PELSHEIGHT = 0x00100000;
constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;

constexpr DWORD ENUM_CURRENT_SETTINGS = 0xFFFFFFFFu;
constexpr DWORD MONITOR_DEFAULTTONULL = 0;

// Without a device name, display device `index`; with one, monitor `index`
// of that device. FALSE when there is no such device or monitor.
BOOL EnumDisplayDevicesA(const char* device, DWORD index, DISPLAY_DEVICEA* out, DWORD flags);
// The current settings (ENUM_CURRENT_SETTINGS) of a device, the primary one
// without a name: desktop position, size, colour bits and refresh rate.
// Other mode numbers are not available here.
BOOL EnumDisplaySettingsA(const char* device, DWORD mode, DEVMODEA* out);
// The monitor that covers most of the rectangle; null when none covers any
// of it (MONITOR_DEFAULTTONULL, the only default available here).
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);

namespace plat {

// One display device as the calls above report it.
struct DisplayDevice {
    std::string description; // the adapter's text
    std::string monitor;     // the monitor's text; empty when it has none
    DWORD flags = 0;         // DISPLAY_DEVICE_*
    RECT bounds{};           // on the desktop
    DWORD bitsPerPixel = 32;
    DWORD frequency = 0;
};

// Test seam: the calls report these devices in place of SDL's displays until
// called with nullopt.
void ScriptDisplayDevices(std::optional<std::vector<DisplayDevice>> devices);

} // namespace plat
