// The system keyboard: a 256-byte state indexed by DirectInput scan code
// (0x80 while the key is down) and buffered key events.
#pragma once

#include "platform/dinput/InputDevice.h"

#include <array>

namespace plat {

class KeyboardDevice : public InputDevice {
public:
    KeyboardDevice();

protected:
    bool Accepts(const DIDATAFORMAT* format) const override;
    void OnEvent(const SDL_Event& event, bool acquired) override;
    HRESULT ReadState(DWORD size, void* data) override;
    std::vector<DIDEVICEOBJECTINSTANCEA> Objects() const override;
    void FillCapabilities(DIDEVCAPS* caps) const override;

private:
    std::array<BYTE, 256> keys_{};
};

} // namespace plat
