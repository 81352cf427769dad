// The record of every call that reached a memory device, in order: the call's
// name and its arguments as text (numbers in decimal, objects as "#serial",
// records in braces), so a test can assert what reached the device.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::memd3d {

struct DeviceCall {
    std::string name;
    std::vector<std::string> args;
    // What a draw from caller memory read: its vertices and its indices; a
    // draw from stream 0 keeps its vertices with their stride.
    std::vector<uint8_t> vertices;
    std::vector<uint8_t> indices;
    UINT stride = 0;
    // "Name(arg,arg,...)"
    std::string Text() const;
};

// Argument formatting, one overload per kind of argument.
std::string FormatArg(std::integral auto value) {
    return std::to_string(value);
}
template <class E>
requires std::is_enum_v<E> std::string FormatArg(E value) {
    return std::to_string(static_cast<std::underlying_type_t<E>>(value));
}
std::string FormatArg(float value);
std::string FormatArg(IUnknown* object);
std::string FormatArg(const RECT* rect);
std::string FormatArg(const D3DVIEWPORT9* viewport);
std::string FormatArg(const D3DMATRIX* matrix);
std::string FormatArg(const D3DMATERIAL9* material);
std::string FormatArg(const D3DLIGHT9* light);
std::string FormatArg(const std::string& text);
std::string FormatArg(const char* text);
// A run of floats: "{a,b,...}", or "null".
std::string FormatFloats(const float* values, size_t count);

class CallLog {
public:
    // The new record, for a draw to attach the memory it read; a scratch
    // record while recording is off.
    template <class... Args> DeviceCall& Add(const char* name, const Args&... args) {
        ++serial_;
        if (!recording_) {
            return scratch_;
        }
        calls_.push_back(DeviceCall{name, {FormatArg(args)...}, {}, {}, 0});
        return calls_.back();
    }
    // Recording is on from the start; a device that draws for real turns it
    // off so that its calls cost no memory.
    void SetRecording(bool on) { recording_ = on; }
    bool Recording() const { return recording_; }
    const std::vector<DeviceCall>& Calls() const { return calls_; }
    void Clear() { calls_.clear(); }
    size_t Count(std::string_view name) const;
    // How many calls reached the device, recorded or not: unchanged between
    // two reads, no call changed its state in between.
    uint64_t Serial() const { return serial_; }
    // The texts of the calls of that name in order; every call when empty.
    std::vector<std::string> Texts(std::string_view name = {}) const;

private:
    std::vector<DeviceCall> calls_;
    DeviceCall scratch_;
    bool recording_ = true;
    uint64_t serial_ = 0;
};

} // namespace plat::memd3d
