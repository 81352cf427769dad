/*
 * Turns SDL key events into DirectInput keyboard data. OnEvent writes each key change into the
 * state table and passes it to the base class's event buffer; ReadState copies the table out.
 * KnownDiks feeds both the object list and the button count, so the two agree.
 */
#include "platform/dinput/KeyboardDevice.h"

#include "platform/dinput/ScanCodes.h"

#include <SDL.h>
#include <cstring>
#include <string>

namespace plat {

// The keyboard subtype of an enhanced PC keyboard.
constexpr DWORD kEnhancedKeyboard = 4 << 8;

KeyboardDevice::KeyboardDevice() : InputDevice(DI8DEVTYPE_KEYBOARD | kEnhancedKeyboard) {}

bool KeyboardDevice::Accepts(const DIDATAFORMAT* format) const {
    return format == &c_dfDIKeyboard;
}

void KeyboardDevice::OnEvent(const SDL_Event& event, bool) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP)
        return;
    // Auto-repeat would put further presses in the buffer for a key that is already down.
    if (event.key.repeat)
        return;
    const BYTE dik = DikFromSdlScancode(event.key.keysym.scancode);
    if (dik == 0)
        return;
    const BYTE value = event.type == SDL_KEYDOWN ? 0x80 : 0;
    keys_[dik] = value;
    Buffer(dik, value, event.key.timestamp);
}

HRESULT KeyboardDevice::ReadState(DWORD size, void* data) {
    // Precondition: size is at most 256, the length of keys_.
    std::memcpy(data, keys_.data(), size);
    return DI_OK;
}

std::vector<DIDEVICEOBJECTINSTANCEA> KeyboardDevice::Objects() const {
    std::vector<DIDEVICEOBJECTINSTANCEA> objects;
    for (BYTE dik : KnownDiks())
        objects.push_back(MakeObject(GUID_Key, dik, DIDFT_PSHBUTTON, dik,
                                     ("Key " + std::to_string(dik)).c_str()));
    return objects;
}

void KeyboardDevice::FillCapabilities(DIDEVCAPS* caps) const {
    InputDevice::FillCapabilities(caps);
    caps->dwButtons = static_cast<DWORD>(KnownDiks().size());
}

} // namespace plat
