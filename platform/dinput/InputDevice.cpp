/*
 * Feeds SDL events to the live devices and answers the DirectInput calls that do not depend on the
 * kind of device. An event enters through the watch, which walks the registry and hands it to
 * Dispatch; the derived kind reacts in OnEvent and can queue records with Buffer, which
 * GetDeviceData drains. A data format must be set before Acquire, and format and buffer size can
 * change only while the device is not acquired. The registry lock is taken before a device's own,
 * so code holding mutex_ must not create a device or push an SDL event.
 */
#include "platform/dinput/InputDevice.h"

#include "platform/win32/Log.h"

#include <SDL.h>
#include <algorithm>
#include <cstring>

namespace plat {
namespace {

std::mutex gRegistryMutex;
std::vector<InputDevice*> gDevices;

int WatchEvents(void*, SDL_Event* event) {
    std::lock_guard lock(gRegistryMutex);
    for (InputDevice* device : gDevices)
        device->Dispatch(*event);
    // SDL ignores the result of an event watch, so 0 does not drop the event.
    return 0;
}

void Register(InputDevice* device) {
    std::lock_guard lock(gRegistryMutex);
    gDevices.push_back(device);
}

void Unregister(InputDevice* device) {
    std::lock_guard lock(gRegistryMutex);
    gDevices.erase(std::remove(gDevices.begin(), gDevices.end(), device), gDevices.end());
}

// Exactly one flag of each pair must be set: with both, the masked value equals neither flag, and
// with none it is 0. Other bits are not looked at.
bool ValidCooperation(DWORD flags) {
    const DWORD exclusive = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
    const DWORD ground = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
    return (exclusive == DISCL_EXCLUSIVE || exclusive == DISCL_NONEXCLUSIVE) &&
           (ground == DISCL_FOREGROUND || ground == DISCL_BACKGROUND);
}

bool FocusLost(const SDL_Event& event) {
    return event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST;
}

} // namespace

void StartEventWatch() {
    // Removing a watch that is not installed does nothing, while adding it twice would deliver
    // each event twice.
    SDL_DelEventWatch(WatchEvents, nullptr);
    SDL_AddEventWatch(WatchEvents, nullptr);
}

DIDEVICEOBJECTINSTANCEA MakeObject(const GUID& type, DWORD offset, DWORD typeBits, DWORD instance,
                                   const char* name, DWORD flags) {
    DIDEVICEOBJECTINSTANCEA object{};
    object.dwSize = sizeof(object);
    object.guidType = type;
    object.dwOfs = offset;
    // The type sits in the low byte and the instance above it: absolute axis 2 becomes 0x202.
    object.dwType = typeBits | DIDFT_MAKEINSTANCE(instance);
    object.dwFlags = flags;
    SDL_strlcpy(object.tszName, name, sizeof(object.tszName));
    return object;
}

InputDevice::InputDevice(DWORD devType) : devType_(devType) {
    Register(this);
}

InputDevice::~InputDevice() {
    Unregister(this);
}

HRESULT InputDevice::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!(riid == IID_IUnknown))
        return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IUnknown*>(this);
    return S_OK;
}

ULONG InputDevice::AddRef() {
    return refs_.Increment();
}

ULONG InputDevice::Release() {
    ULONG left = 0;
    // The count is already copied to a local, because refs_ is gone once the object is deleted.
    if (refs_.Decrement(&left))
        delete this;
    return left;
}

void InputDevice::FillCapabilities(DIDEVCAPS* caps) const {
    // Assigns the flags rather than adding to them, so an override must call this first and then
    // OR in its own.
    caps->dwFlags = DIDC_ATTACHED;
    caps->dwDevType = devType_;
}

HRESULT InputDevice::GetCapabilities(DIDEVCAPS* caps) {
    if (!caps || caps->dwSize != sizeof(DIDEVCAPS))
        return DIERR_INVALIDPARAM;
    std::memset(caps, 0, sizeof(*caps));
    caps->dwSize = sizeof(DIDEVCAPS);
    FillCapabilities(caps);
    return DI_OK;
}

HRESULT InputDevice::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* context,
                                 DWORD flags) {
    if (!callback)
        return DIERR_INVALIDPARAM;
    for (const DIDEVICEOBJECTINSTANCEA& object : Objects()) {
        // DIDFT_ALL is 0, so the mask test alone would skip every object. DIDFT_AXIS (3) matches
        // an absolute axis (2) because one shared bit is enough.
        if (flags != DIDFT_ALL && (DIDFT_GETTYPE(object.dwType) & flags) == 0)
            continue;
        if (callback(&object, context) == DIENUM_STOP)
            break;
    }
    return DI_OK;
}

HRESULT InputDevice::SetProperty(DIPROPID property, const DIPROPHEADER* header) {
    if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER))
        return DIERR_INVALIDPARAM;
    if (property != DIPROP_BUFFERSIZE) {
        std::lock_guard lock(mutex_);
        return SetObjectProperty(property, header);
    }
    if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHow != DIPH_DEVICE)
        return DIERR_INVALIDPARAM;
    std::lock_guard lock(mutex_);
    if (acquired_)
        return DIERR_ACQUIRED;
    bufferSize_ = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
    // Emptying the queue keeps it from holding more than a smaller new size allows. A size of 0
    // turns buffering off.
    buffer_.clear();
    return DI_OK;
}

HRESULT InputDevice::SetObjectProperty(DIPROPID property, const DIPROPHEADER*) {
    Log("DirectInput: property " + std::to_string(property) + " is not supported by this device");
    return DIERR_UNSUPPORTED;
}

HRESULT InputDevice::Acquire() {
    std::lock_guard lock(mutex_);
    // GetDeviceState dereferences format_ without a check and relies on this refusal.
    if (!format_)
        return DIERR_INVALIDPARAM;
    if (acquired_)
        return S_FALSE;
    acquired_ = true;
    // Otherwise a focus loss from before this acquisition would be reported after a later
    // Unacquire.
    lost_ = false;
    OnAcquire();
    return DI_OK;
}

HRESULT InputDevice::Unacquire() {
    std::lock_guard lock(mutex_);
    if (!acquired_)
        return DI_NOEFFECT;
    acquired_ = false;
    return DI_OK;
}

HRESULT InputDevice::GetDeviceState(DWORD size, void* data) {
    if (!data)
        return DIERR_INVALIDPARAM;
    std::lock_guard lock(mutex_);
    // A focus loss is reported once, by whichever of GetDeviceState and GetDeviceData comes first;
    // later calls get DIERR_NOTACQUIRED.
    if (!acquired_) {
        const bool lost = lost_;
        lost_ = false;
        return lost ? DIERR_INPUTLOST : DIERR_NOTACQUIRED;
    }
    if (size != format_->dwDataSize)
        return DIERR_INVALIDPARAM;
    return ReadState(size, data);
}

HRESULT InputDevice::GetDeviceData(DWORD objectSize, DIDEVICEOBJECTDATA* data, DWORD* count,
                                   DWORD flags) {
    if (!count || objectSize != sizeof(DIDEVICEOBJECTDATA))
        return DIERR_INVALIDPARAM;
    std::lock_guard lock(mutex_);
    if (!acquired_) {
        const bool lost = lost_;
        lost_ = false;
        return lost ? DIERR_INPUTLOST : DIERR_NOTACQUIRED;
    }
    if (bufferSize_ == 0)
        return DIERR_NOTBUFFERED;
    // The caller's count is a capacity, cut to what is queued. With null data the records are
    // dropped uncopied: a count of 0xFFFFFFFF with 5 queued removes 5 and returns 5. DIGDD_PEEK
    // leaves them queued.
    const DWORD n = std::min<DWORD>(*count, static_cast<DWORD>(buffer_.size()));
    if (data)
        std::copy_n(buffer_.begin(), n, data);
    if (!(flags & DIGDD_PEEK))
        buffer_.erase(buffer_.begin(), buffer_.begin() + n);
    *count = n;
    const bool overflow = overflow_;
    overflow_ = false;
    return overflow ? DI_BUFFEROVERFLOW : DI_OK;
}

HRESULT InputDevice::SetDataFormat(const DIDATAFORMAT* format) {
    std::lock_guard lock(mutex_);
    if (acquired_)
        return DIERR_ACQUIRED;
    if (!format || !Accepts(format)) {
        Log("DirectInput: data format not accepted by this device");
        return DIERR_INVALIDPARAM;
    }
    // Only the pointer is kept, so the format must outlive its use by the device.
    format_ = format;
    return DI_OK;
}

HRESULT InputDevice::SetCooperativeLevel(HWND, DWORD flags) {
    if (!ValidCooperation(flags))
        return DIERR_INVALIDPARAM;
    std::lock_guard lock(mutex_);
    cooperation_ = flags;
    return DI_OK;
}

HRESULT InputDevice::Poll() {
    std::lock_guard lock(mutex_);
    if (!acquired_)
        return DIERR_NOTACQUIRED;
    return DI_NOEFFECT;
}

HRESULT InputDevice::CreateEffect(REFGUID, const DIEFFECT*, IDirectInputEffect** out, IUnknown*) {
    if (out)
        *out = nullptr;
    return DIERR_UNSUPPORTED;
}

HRESULT InputDevice::SendForceFeedbackCommand(DWORD) {
    return DIERR_UNSUPPORTED;
}

HRESULT InputDevice::GetForceFeedbackState(DWORD* state) {
    if (state)
        *state = 0;
    return DIERR_UNSUPPORTED;
}

HRESULT InputDevice::EnumEffectsInFile(const char* fileName, LPDIENUMEFFECTSINFILECALLBACK, void*,
                                       DWORD) {
    Log(std::string("DirectInput: force-feedback effect file not read (no actuator): ") +
        (fileName ? fileName : ""));
    return DIERR_UNSUPPORTED;
}

void InputDevice::Dispatch(const SDL_Event& event) {
    std::lock_guard lock(mutex_);
    // Acquisition is dropped before OnEvent runs, so the kind already sees the focus-loss event as
    // unacquired. Background devices stay acquired.
    if (FocusLost(event) && acquired_ && (cooperation_ & DISCL_FOREGROUND)) {
        acquired_ = false;
        lost_ = true;
    }
    OnEvent(event, acquired_);
}

void InputDevice::Buffer(DWORD offset, DWORD data, DWORD timeStamp) {
    if (!acquired_ || bufferSize_ == 0)
        return;
    // A full queue keeps the old records and drops the new one, which takes no sequence number.
    // With size 2, the third event is lost and the next one stored is still number 3.
    if (buffer_.size() >= bufferSize_) {
        overflow_ = true;
        return;
    }
    buffer_.push_back({offset, data, timeStamp, ++sequence_, 0});
}

} // namespace plat
