// The system mouse: relative movement and wheel since the last read, and
// eight buttons (0 left, 1 right, 2 middle, 3 and 4 the side buttons).
#pragma once

#include "platform/dinput/InputDevice.h"

#include <array>

namespace plat {

class MouseDevice : public InputDevice {
public:
    MouseDevice();

protected:
    bool Accepts(const DIDATAFORMAT* format) const override;
    void OnEvent(const SDL_Event& event, bool acquired) override;
    HRESULT ReadState(DWORD size, void* data) override;
    std::vector<DIDEVICEOBJECTINSTANCEA> Objects() const override;
    void FillCapabilities(DIDEVCAPS* caps) const override;
    void OnAcquire() override;

private:
    void Move(const SDL_Event& event);
    LONG dx_ = 0;
    LONG dy_ = 0;
    LONG dz_ = 0;
    std::array<BYTE, 8> buttons_{};
};

} // namespace plat
