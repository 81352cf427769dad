// The game's sound device: DirectSound with a 3-D listener on the main
// window, the loaded sounds and their playing instances. A sound id is the
// sound's index x 1000 plus the number of one of its buffers; positions are
// in yards.
#pragma once

#include "game/app/sound/CSound.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class SoundDevice {
public:
    SoundDevice() = default;
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;
    ~SoundDevice();

    // Opens the device and its listener; 0, or the failing result with the
    // step named in `error`.
    HRESULT Initialize(HWND window, std::string& error);
    // Loads a mono PCM wave file; its sound id (index x 1000) or -1 with the
    // reason in `error`.
    int32_t LoadWave(const std::string& path, std::string& error, int32_t minDistance,
                     int32_t maxDistance, int32_t volume);
    // Starts an instance of the id's sound, at the listener without a
    // position; the started instance's id or -1.
    int32_t PlayInstance(const std::optional<FixedVec3>& position, int32_t id, bool loop);
    // The same, taking only buffers already listed free.
    int32_t PlayInstanceReusing(const FixedVec3& position, int32_t id, bool loop);
    void StopInstance(int32_t id);
    void SetInstancePosition(int32_t id, const FixedVec3& position);
    // Listener position (yards) and orientation, committed with every
    // deferred 3-D setting.
    void SetListener(const FixedVec3& position, const D3DVECTOR& front, const D3DVECTOR& top);
    // Every sound stops and drops its duplicates.
    void ResetAllSounds();
    void DeleteAllSounds();
    // Deletes the sounds and releases the listener and the device.
    void Shutdown();

    // The sound of an id, or null when the id names none.
    CSound* SoundOf(int32_t id) const;

    IDirectSound8* directSound = nullptr;
    std::vector<std::unique_ptr<CSound>> sounds;
    IDirectSound3DListener* listener = nullptr;

private:
    HRESULT SetPrimaryFormat();
    HRESULT GetListener();
};

// The one device, made by the engine start; null after the shutdown.
extern std::unique_ptr<SoundDevice> GameSoundDevice;
// Shuts the device down and drops it.
void ShutdownSoundDevice();
