// Steps shared by the texture conversions: memory for working pictures, the
// pixel packing table and the reports of device failures.
#pragma once

#include "engine/core/QVEngine.h"
#include "platform/d3d9/D3D9.h"

#include <algorithm>

#include <cstddef>
#include <cstdint>

namespace Quorvane {

class QVTexture;

namespace texture_steps {

// Zero-filled engine memory; null (with the engine's allocation-failure line)
// when it cannot be had.
void* Allocate(size_t bytes);

// Per channel (red, green, blue, alpha) the right shift of the 8-bit value
// and the left shift that places it; a channel the format lacks is unused.
struct FormatShifts {
    int8_t right[4];
    int8_t left[4];
    bool used[4];
};
FormatShifts GetFormatShifts(D3DFORMAT format);
uint32_t Pack(const FormatShifts& shifts, const uint8_t* rgba);

// The verbose-log line of a failed device call in the texture code.
void LogFailure(int line, HRESULT result);
// The line and then the fatal error; false.
bool Fatal(int line, HRESULT result, const char* text, const char* caption);

// The levels a loaded picture gets: the mipmap-level setting, or the
// texture's own choice when it is -1; at least one.
int32_t LevelCount(const QVTexture& texture, int32_t width, int32_t height);

// Makes the managed texture and writes each level: `write(level, locked)`
// returns false when the chain stops early. False, with no texture, after a
// fatal error.
template <class Write>
bool BuildLevels(IDirect3DTexture9*& texture, int32_t w, int32_t h, int32_t levels,
                 D3DFORMAT format, const char* caption, Write write) {
    if (!QV.device) {
        return false;
    }
    HRESULT hr = QV.device->CreateTexture(static_cast<UINT>(w), static_cast<UINT>(h),
                                          static_cast<UINT>(levels), 0, format, D3DPOOL_MANAGED,
                                          &texture, nullptr);
    if (FAILED(hr)) {
        texture = nullptr;
        return Fatal(__LINE__, hr, "CreateSurface for texture failed", caption);
    }
    const auto made = static_cast<int32_t>(texture->GetLevelCount());
    for (int32_t level = 0; level < std::min(levels, made); ++level) {
        D3DLOCKED_RECT locked{};
        hr = texture->LockRect(static_cast<UINT>(level), &locked, nullptr, 0);
        if (FAILED(hr)) {
            texture->Release();
            texture = nullptr;
            return Fatal(__LINE__, hr, "Lock failed while loading surface.", caption);
        }
        const bool more = write(level, locked);
        texture->UnlockRect(static_cast<UINT>(level));
        if (!more) {
            break;
        }
    }
    return true;
}

} // namespace texture_steps
} // namespace Quorvane
