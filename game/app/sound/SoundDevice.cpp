/*
 * Owns the DirectSound device, its listener and the loaded sounds, and turns ids into calls on
 * them. An id divided by 1000 is an index into `sounds` and the remainder a buffer number, so 3002
 * is buffer 2 of the sound at index 3. Sounds are appended singly but deleted only all together,
 * which keeps ids valid until DeleteAllSounds. Initialize has to open the device before LoadWave
 * can add a sound, and buffer positions take effect when SetListener commits them.
 */
#include "game/app/sound/SoundDevice.h"

#include "game/app/sound/WaveReader.h"

std::unique_ptr<SoundDevice> GameSoundDevice;

namespace {

// Exclusive cooperative level.
constexpr DWORD kExclusiveLevel = 3;

} // namespace

SoundDevice::~SoundDevice() {
    Shutdown();
}

HRESULT SoundDevice::Initialize(HWND window, std::string& error) {
    // Releases what an earlier call opened, so the device can be initialized again.
    Shutdown();
    HRESULT result = DirectSoundCreate8(nullptr, &directSound, nullptr);
    if (result != DS_OK) {
        directSound = nullptr;
        error = "DirectSoundCreate8";
        return result;
    }
    // This must come before SetPrimaryFormat: DirectSound lets a program set the primary buffer's
    // format only from the priority level upwards.
    result = directSound->SetCooperativeLevel(window, kExclusiveLevel);
    if (result != DS_OK) {
        error = "SetCooperativeLevel";
        return result;
    }
    // The `|` does not short-circuit, so both steps run even if one fails. DS_OK is 0, so the
    // result is DS_OK only when both steps gave it.
    result = SetPrimaryFormat() | GetListener();
    if (result != DS_OK) {
        error = "Get3DListenerInterfaceError initializing DirectSound.";
    }
    return result;
}

HRESULT SoundDevice::SetPrimaryFormat() {
    // DirectSound wants a primary buffer described with size 0 and no format; the format follows
    // through SetFormat.
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, {}};
    IDirectSoundBuffer* primary = nullptr;
    HRESULT result = directSound->CreateSoundBuffer(&desc, &primary, nullptr);
    if (result != DS_OK) {
        return result;
    }
    // 2 channels of 2 bytes make a block of 4, and 22050 blocks a second make 88200 bytes. These
    // fields must change together.
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    result = primary->SetFormat(&format);
    primary->Release();
    return result;
}

HRESULT SoundDevice::GetListener() {
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC),
                      DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME,
                      0,
                      0,
                      nullptr,
                      {}};
    IDirectSoundBuffer* primary = nullptr;
    HRESULT result = directSound->CreateSoundBuffer(&desc, &primary, nullptr);
    if (result != DS_OK) {
        return result;
    }
    // The listener interface holds a reference of its own, so the buffer pointer can be released
    // at once; Shutdown releases the listener.
    result =
        primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener));
    primary->Release();
    return result;
}

int32_t SoundDevice::LoadWave(const std::string& path, std::string& error, int32_t minDistance,
                              int32_t maxDistance, int32_t volume) {
    if (!directSound) {
        return -1;
    }
    // This reader only checks the format, to give each refusal its reason; CSound opens the file
    // again itself. A file with a valid format but no samples still gets an id, and playing it
    // returns -1.
    WaveReader reader;
    if (!reader.Open(path)) {
        error = "File not found.";
        return -1;
    }
    if (!reader.Format()) {
        error = "Invalid wave file format.";
        return -1;
    }
    if (reader.Format()->nChannels > 1) {
        error = "Wave file must be mono for 3D control.";
        return -1;
    }
    if (reader.Format()->wFormatTag != WAVE_FORMAT_PCM) {
        error = "Wave file must be PCM for 3D control.";
        return -1;
    }
    reader.Close();
    auto sound = std::make_unique<CSound>(directSound, path);
    sound->minDistance = minDistance;
    sound->maxDistance = maxDistance;
    sound->volume = volume;
    sounds.push_back(std::move(sound));
    // The first sound gets 0, the third 2000.
    return static_cast<int32_t>(sounds.size() - 1) * 1000;
}

CSound* SoundDevice::SoundOf(int32_t id) const {
    if (id < 0 || static_cast<size_t>(id / 1000) >= sounds.size()) {
        return nullptr;
    }
    return sounds[static_cast<size_t>(id / 1000)].get();
}

int32_t SoundDevice::PlayInstance(const std::optional<FixedVec3>& position, int32_t id, bool loop) {
    CSound* sound = SoundOf(id);
    if (!sound) {
        return -1;
    }
    // Without a position the sound is placed where the listener is now; it is not moved along with
    // the listener afterwards.
    FixedVec3 at{};
    if (position) {
        at = *position;
    } else if (listener) {
        DS3DLISTENER current{};
        current.dwSize = sizeof(DS3DLISTENER);
        listener->GetAllParameters(&current);
        at = {FixedPos::FromFloat(current.vPosition.x), FixedPos::FromFloat(current.vPosition.y),
              FixedPos::FromFloat(current.vPosition.z)};
    }
    const int32_t number = sound->Play3D(loop, at);
    // The buffer number in the given id is replaced: 3002 started in buffer 5 returns 3005.
    return number < 0 ? -1 : id / 1000 * 1000 + number;
}

int32_t SoundDevice::PlayInstanceReusing(const FixedVec3& position, int32_t id, bool loop) {
    CSound* sound = SoundOf(id);
    const int32_t number = sound ? sound->Play3DReusing(loop, position) : -1;
    return number < 0 ? -1 : id / 1000 * 1000 + number;
}

void SoundDevice::StopInstance(int32_t id) {
    if (CSound* sound = SoundOf(id)) {
        sound->Stop(id % 1000);
    }
}

void SoundDevice::SetInstancePosition(int32_t id, const FixedVec3& position) {
    CSound* sound = SoundOf(id);
    // Reset may have dropped the duplicate that an older id names, so the number is checked before
    // it is used as an index.
    if (sound && id % 1000 < static_cast<int32_t>(sound->buffers.size())) {
        sound->Set3DParameters(id % 1000, position);
    }
}

void SoundDevice::SetListener(const FixedVec3& position, const D3DVECTOR& front,
                              const D3DVECTOR& top) {
    if (!listener) {
        return;
    }
    listener->SetPosition(FixedPos::ToFloat(position.x), FixedPos::ToFloat(position.height),
                          FixedPos::ToFloat(position.y), DS3D_DEFERRED);
    listener->SetOrientation(front.x, front.y, front.z, top.x, top.y, top.z, DS3D_DEFERRED);
    listener->CommitDeferredSettings();
}

void SoundDevice::ResetAllSounds() {
    for (const auto& sound : sounds) {
        sound->Reset();
    }
}

void SoundDevice::DeleteAllSounds() {
    sounds.clear();
}

void SoundDevice::Shutdown() {
    // The sounds go first, to release their buffers while the device still exists. The pointers
    // are nulled below, so a second call does nothing.
    DeleteAllSounds();
    if (listener) {
        listener->Release();
        listener = nullptr;
    }
    if (directSound) {
        directSound->Release();
        directSound = nullptr;
    }
}

void ShutdownSoundDevice() {
    if (GameSoundDevice) {
        GameSoundDevice->Shutdown();
        GameSoundDevice.reset();
    }
}
