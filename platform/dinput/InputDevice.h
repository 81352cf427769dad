// The common part of the SDL-fed DirectInput devices: reference count,
// acquisition, cooperative level, data format, buffered events and the
// force-feedback calls of a device without an actuator. Every live device
// receives the SDL events through one event watch, so events pushed with
// SDL_PushEvent (as tests do) reach the devices at once without being taken
// off the queue that the window's message pump reads.
#pragma once

#include "platform/dinput/DInput.h"

#include <deque>
#include <mutex>
#include <vector>

union SDL_Event;

namespace plat {

class InputDevice : public IDirectInputDevice8A {
public:
    explicit InputDevice(DWORD devType);
    ~InputDevice() override;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetCapabilities(DIDEVCAPS* caps) override;
    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* context,
                        DWORD flags) override;
    HRESULT SetProperty(DIPROPID property, const DIPROPHEADER* header) override;
    HRESULT Acquire() override;
    HRESULT Unacquire() override;
    HRESULT GetDeviceState(DWORD size, void* data) override;
    HRESULT GetDeviceData(DWORD objectSize, DIDEVICEOBJECTDATA* data, DWORD* count,
                          DWORD flags) override;
    HRESULT SetDataFormat(const DIDATAFORMAT* format) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT Poll() override;
    HRESULT CreateEffect(REFGUID effect, const DIEFFECT* parameters, IDirectInputEffect** out,
                         IUnknown* outer) override;
    HRESULT SendForceFeedbackCommand(DWORD command) override;
    HRESULT GetForceFeedbackState(DWORD* state) override;
    HRESULT EnumEffectsInFile(const char* fileName, LPDIENUMEFFECTSINFILECALLBACK callback,
                              void* context, DWORD flags) override;

    // Called by the event watch for every SDL event.
    void Dispatch(const SDL_Event& event);

protected:
    // Under the device lock: the kind's reaction to an event, the copy of its
    // state into a record of the accepted format, and its objects.
    virtual bool Accepts(const DIDATAFORMAT* format) const = 0;
    virtual void OnEvent(const SDL_Event& event, bool acquired) = 0;
    virtual HRESULT ReadState(DWORD size, void* data) = 0;
    virtual std::vector<DIDEVICEOBJECTINSTANCEA> Objects() const = 0;
    virtual void FillCapabilities(DIDEVCAPS* caps) const;
    // Properties other than the buffer size; unsupported by default.
    virtual HRESULT SetObjectProperty(DIPROPID property, const DIPROPHEADER* header);
    // Called with the lock held when acquisition starts.
    virtual void OnAcquire() {}

    // Queues one buffered event while acquired and a buffer is set.
    void Buffer(DWORD offset, DWORD data, DWORD timeStamp);
    const DIDATAFORMAT* Format() const { return format_; }
    DWORD DevType() const { return devType_; }

    std::mutex mutex_;

private:
    ComRefCount refs_;
    DWORD devType_;
    const DIDATAFORMAT* format_ = nullptr;
    DWORD cooperation_ = 0;
    bool acquired_ = false;
    bool lost_ = false;
    std::deque<DIDEVICEOBJECTDATA> buffer_;
    DWORD bufferSize_ = 0;
    DWORD sequence_ = 0;
    bool overflow_ = false;
};

// Installs the one event watch that feeds the devices (again after SDL was
// shut down and started anew).
void StartEventWatch();

// Builds an object record for EnumObjects.
DIDEVICEOBJECTINSTANCEA MakeObject(const GUID& type, DWORD offset, DWORD typeBits, DWORD instance,
                                   const char* name, DWORD flags = 0);

} // namespace plat
