// The input object: lists the system keyboard, the system mouse and SDL's
// joysticks, and creates their devices.
#include "platform/dinput/DInput.h"

#include "platform/dinput/JoystickDevice.h"
#include "platform/dinput/KeyboardDevice.h"
#include "platform/dinput/MouseDevice.h"
#include "platform/win32/Log.h"

#include <SDL.h>
#include <cstring>
#include <vector>

// The formats carry no object list; they differ in total data size and in the axis flag, 0x2 for
// relative and 0x1 for absolute. Here the size is 256, one byte per possible key code.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), 16, 0x2, 256, 0, nullptr};
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), 16, 0x2, sizeof(DIMOUSESTATE), 0, nullptr};
const DIDATAFORMAT c_dfDIMouse2 = {sizeof(DIDATAFORMAT),  16, 0x2,
                                   sizeof(DIMOUSESTATE2), 0,  nullptr};
const DIDATAFORMAT c_dfDIJoystick2 = {sizeof(DIDATAFORMAT), 16, 0x1,
                                      sizeof(DIJOYSTATE2),  0,  nullptr};

namespace {

// Joystick instance GUIDs carry SDL's instance id in their first field.
constexpr GUID kJoystickInstance = {0, 0x5344, 0x4C4A, {'J', 'O', 'Y', 'S', 'T', 'I', 'C', 'K'}};

DWORD JoystickDevType(int index) {
    switch (SDL_JoystickGetDeviceType(index)) {
    case SDL_JOYSTICK_TYPE_GAMECONTROLLER:
        return DI8DEVTYPE_GAMEPAD;
    case SDL_JOYSTICK_TYPE_WHEEL:
        return DI8DEVTYPE_DRIVING;
    case SDL_JOYSTICK_TYPE_FLIGHT_STICK:
        return DI8DEVTYPE_FLIGHT;
    default:
        return DI8DEVTYPE_JOYSTICK;
    }
}

// Uses SDL's instance id because the index shifts when joysticks come and go, while the id stays
// with the connection. Instance 3 gives the template GUID with Data1 = 3.
GUID JoystickInstanceGuid(int index) {
    GUID guid = kJoystickInstance;
    guid.Data1 = static_cast<uint32_t>(SDL_JoystickGetDeviceInstanceID(index));
    return guid;
}

// The record starts zeroed, so fields not set here read as 0. SDL_strlcpy cuts a name longer than
// 259 characters and still ends it with a null.
DIDEVICEINSTANCEA MakeInstance(const GUID& instance, const GUID& product, DWORD devType,
                               const char* name) {
    DIDEVICEINSTANCEA info{};
    info.dwSize = sizeof(info);
    info.guidInstance = instance;
    info.guidProduct = product;
    info.dwDevType = devType;
    SDL_strlcpy(info.tszInstanceName, name, sizeof(info.tszInstanceName));
    SDL_strlcpy(info.tszProductName, name, sizeof(info.tszProductName));
    return info;
}

std::vector<DIDEVICEINSTANCEA> Joysticks() {
    std::vector<DIDEVICEINSTANCEA> found;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        const SDL_JoystickGUID sdl = SDL_JoystickGetDeviceGUID(i);
        GUID product{};
        // SDL's joystick GUID is 16 raw bytes, the size of a GUID, and is copied as it stands; it
        // serves for comparing, not as a registered product id.
        std::memcpy(&product, sdl.data, sizeof(product));
        // SDL returns null for a joystick without a name, which the string copy in MakeInstance
        // could not take.
        const char* name = SDL_JoystickNameForIndex(i);
        found.push_back(
            MakeInstance(JoystickInstanceGuid(i), product, JoystickDevType(i), name ? name : ""));
    }
    return found;
}

// Lists keyboard, mouse, then joysticks, so a callback that stops at the first match sees the
// system devices first. A class without a branch gives an empty list.
std::vector<DIDEVICEINSTANCEA> DevicesOfClass(DWORD deviceClass) {
    std::vector<DIDEVICEINSTANCEA> found;
    if (deviceClass == DI8DEVCLASS_ALL || deviceClass == DI8DEVCLASS_KEYBOARD)
        found.push_back(
            MakeInstance(GUID_SysKeyboard, GUID_SysKeyboard, DI8DEVTYPE_KEYBOARD, "Keyboard"));
    if (deviceClass == DI8DEVCLASS_ALL || deviceClass == DI8DEVCLASS_POINTER)
        found.push_back(MakeInstance(GUID_SysMouse, GUID_SysMouse, DI8DEVTYPE_MOUSE, "Mouse"));
    if (deviceClass == DI8DEVCLASS_ALL || deviceClass == DI8DEVCLASS_GAMECTRL)
        for (const DIDEVICEINSTANCEA& joystick : Joysticks())
            found.push_back(joystick);
    return found;
}

// Searches by GUID again, since indexes may have changed since the enumeration. Returns null if
// the joystick has gone or SDL cannot open it.
IDirectInputDevice8A* OpenJoystick(REFGUID instance) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!(JoystickInstanceGuid(i) == instance))
            continue;
        SDL_Joystick* joystick = SDL_JoystickOpen(i);
        if (!joystick)
            return nullptr;
        // SDL_JoystickIsHaptic can also return -1 for an error, so the test is for exactly 1. With
        // no haptic handle the device is still created.
        SDL_Haptic* haptic =
            SDL_JoystickIsHaptic(joystick) == 1 ? SDL_HapticOpenFromJoystick(joystick) : nullptr;
        return new plat::JoystickDevice(JoystickDevType(i), joystick, haptic);
    }
    return nullptr;
}

class DirectInput8 : public IDirectInput8A {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (!(riid == IID_IUnknown) && !(riid == IID_IDirectInput8A))
            return E_NOINTERFACE;
        AddRef();
        *object = this;
        return S_OK;
    }
    ULONG AddRef() override { return refs_.Increment(); }
    // The remaining count is copied to a local because the object, counter included, may be gone
    // by the return.
    ULONG Release() override {
        ULONG left = 0;
        if (refs_.Decrement(&left))
            delete this;
        return left;
    }

    // Aggregation is not offered, so a non-null outer is refused. An instance GUID that matches
    // nothing leaves *device null and gives DIERR_DEVICENOTREG.
    HRESULT CreateDevice(REFGUID instance, IDirectInputDevice8A** device,
                         IUnknown* outer) override {
        if (!device || outer)
            return DIERR_INVALIDPARAM;
        if (instance == GUID_SysKeyboard)
            *device = new plat::KeyboardDevice;
        else if (instance == GUID_SysMouse)
            *device = new plat::MouseDevice;
        else
            *device = OpenJoystick(instance);
        return *device ? DI_OK : DIERR_DEVICENOTREG;
    }

    HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKA callback, void* context,
                        DWORD) override {
        if (!callback || deviceClass > DI8DEVCLASS_GAMECTRL)
            return DIERR_INVALIDPARAM;
        // The list is complete before the first callback, so a callback may create devices without
        // disturbing the loop. Stopping early still counts as success.
        for (const DIDEVICEINSTANCEA& instance : DevicesOfClass(deviceClass))
            if (callback(&instance, context) == DIENUM_STOP)
                break;
        return DI_OK;
    }

private:
    plat::ComRefCount refs_;
};

} // namespace

// Clears *out before the other checks, so a failure past the null test leaves the caller with
// null. SDL must be running before the event watch starts and the object is handed out.
HRESULT DirectInput8Create(HINSTANCE, DWORD version, REFIID iid, void** out, IUnknown* outer) {
    if (!out)
        return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (version != DIRECTINPUT_VERSION || !(iid == IID_IDirectInput8A) || outer)
        return DIERR_INVALIDPARAM;
    // SDL counts subsystem starts, so this also works when the program has started them already.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK) != 0) {
        plat::Log(std::string("DirectInput: SDL input not available: ") + SDL_GetError());
        return DIERR_NOTINITIALIZED;
    }
    // Without haptics there is simply no force feedback.
    SDL_InitSubSystem(SDL_INIT_HAPTIC);
    plat::StartEventWatch();
    *out = static_cast<IDirectInput8A*>(new DirectInput8);
    return DI_OK;
}
