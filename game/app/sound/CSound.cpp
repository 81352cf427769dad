/*
 * Plays one wave file through a set of DirectSound buffers: buffer 0 receives the samples, and
 * duplicates of it are made when no listed buffer is free. A start takes a buffer from
 * `freeBuffers`, brings it back if it was lost, sets its 3-D values and volume, and plays it. The
 * index in `buffers` is the number callers get, so buffers are only appended or dropped from the
 * end. The 3-D values are written deferred and wait for the listener's commit.
 */
#include "game/app/sound/CSound.h"

#include "game/app/sound/WaveReader.h"
#include "platform/win32/Clock.h"

#include <algorithm>
#include <cstring>

namespace {

// Restore attempts 10 ms apart before a lost buffer is given up.
constexpr int kRestoreAttempts = 100;

} // namespace

void (*CSound::sleepFunction)(DWORD) = Sleep;

// The device pointer is kept without taking a reference, and GetFreeBuffer uses it later, so the
// device must outlive the sound.
CSound::CSound(IDirectSound8* device, const std::string& path) : fileName(path), device_(device) {
    Load(false);
    freeBuffers = {0};
}

CSound::~CSound() {
    for (IDirectSoundBuffer* buffer : buffers) {
        buffer->Release();
    }
}

// A file that cannot be opened, has no format or holds no samples leaves the buffers as they were;
// a new sound then has none and its play calls return -1.
void CSound::Load(bool refill) {
    WaveReader reader;
    if (!reader.Open(fileName) || !reader.Format() || reader.DataSize() == 0) {
        return;
    }
    bitsPerSample_ = reader.Format()->wBitsPerSample;
    bool created = false;
    if (!refill) {
        WAVEFORMATEX format = *reader.Format();
        // Duplicates share these capabilities. Without the 3-D flag Set3DParameters would get no
        // 3-D interface, and without the volume flag SetVolume would fail.
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC),
                          DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME,
                          reader.DataSize(),
                          0,
                          &format,
                          {}};
        IDirectSoundBuffer* buffer = nullptr;
        if (device_ && device_->CreateSoundBuffer(&desc, &buffer, nullptr) == DS_OK && buffer) {
            buffers.push_back(buffer);
            dataSize = static_cast<int32_t>(reader.DataSize());
            created = true;
        }
    }
    if ((refill || created) && !buffers.empty()) {
        FillBuffer(buffers[0]);
    }
}

bool CSound::FillBuffer(IDirectSoundBuffer* buffer) {
    bool restored = false;
    if (!RestoreBuffer(buffer, restored)) {
        return false;
    }
    void* bytes = nullptr;
    DWORD size = 0;
    if (buffer->Lock(0, static_cast<DWORD>(dataSize), &bytes, &size, nullptr, nullptr, 0) !=
        DS_OK) {
        return false;
    }
    WaveReader reader;
    uint32_t read = 0;
    if (reader.Open(fileName) && reader.Rewind()) {
        read = reader.Read(static_cast<uint8_t*>(bytes), size);
    }
    // With 1000 bytes locked and 900 read, the last 100 become silence; when the file cannot be
    // read, the whole buffer does. 8-bit PCM is unsigned with its midpoint at 0x80, 16-bit PCM is
    // signed around 0.
    std::memset(static_cast<uint8_t*>(bytes) + read, bitsPerSample_ == 8 ? 0x80 : 0, size - read);
    buffer->Unlock(bytes, size, nullptr, 0);
    return true;
}

bool CSound::RestoreBuffer(IDirectSoundBuffer* buffer, bool& restored) {
    restored = false;
    DWORD status = 0;
    buffer->GetStatus(&status);
    if (!(status & DSBSTATUS_BUFFERLOST)) {
        return true;
    }
    // The first try comes at once and each later one after a 10 ms sleep, so the calling thread
    // can be held for about a second.
    for (int attempt = 0; buffer->Restore() == DSERR_BUFFERLOST; ++attempt) {
        if (attempt == kRestoreAttempts) {
            return false;
        }
        sleepFunction(10);
    }
    restored = true;
    return true;
}

// Takes from the back: with {0, 1, 2} listed, the number is 2 and {0, 1} remain. A caller that
// then fails to start the buffer must list it again, as Start does.
IDirectSoundBuffer* CSound::GetFreeBuffer(int32_t& number) {
    if (!freeBuffers.empty()) {
        number = static_cast<int32_t>(freeBuffers.back());
        freeBuffers.pop_back();
        return buffers[static_cast<size_t>(number)];
    }
    IDirectSoundBuffer* duplicate = nullptr;
    if (static_cast<int32_t>(buffers.size()) >= kMaxSoundInstances ||
        device_->DuplicateSoundBuffer(buffers[0], &duplicate) != DS_OK || !duplicate) {
        number = -1;
        return nullptr;
    }
    buffers.push_back(duplicate);
    number = static_cast<int32_t>(buffers.size()) - 1;
    return duplicate;
}

bool CSound::IsPlaying(IDirectSoundBuffer* buffer) const {
    DWORD status = 0;
    buffer->GetStatus(&status);
    return (status & DSBSTATUS_PLAYING) != 0;
}

int32_t CSound::Play3D(bool loop, const FixedVec3& position) {
    if (buffers.empty()) {
        return -1;
    }
    // Building the list anew recovers buffers that ran to their end, which no Stop call has
    // listed.
    freeBuffers.clear();
    for (size_t i = 0; i < buffers.size(); ++i) {
        if (!IsPlaying(buffers[i])) {
            freeBuffers.push_back(static_cast<uint32_t>(i));
        }
    }
    return Start(loop, position);
}

// Without the scan, a buffer that ended by itself is not taken until Stop or Play3D lists it; with
// none listed, a duplicate is made.
int32_t CSound::Play3DReusing(bool loop, const FixedVec3& position) {
    return buffers.empty() ? -1 : Start(loop, position);
}

int32_t CSound::Start(bool loop, const FixedVec3& position) {
    int32_t number = -1;
    IDirectSoundBuffer* buffer = GetFreeBuffer(number);
    if (!buffer) {
        return -1;
    }
    bool restored = false;
    if (!RestoreBuffer(buffer, restored)) {
        freeBuffers.push_back(static_cast<uint32_t>(number));
        return -1;
    }
    // Restoring brings back the memory but not the samples. Duplicates share their sample memory
    // with buffer 0, so refilling that one serves whichever buffer was chosen.
    if (restored) {
        Load(true);
    }
    Set3DParameters(number, position);
    buffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0);
    return number;
}

void CSound::Stop(int32_t number) {
    if (number < 0 || static_cast<size_t>(number) >= buffers.size()) {
        return;
    }
    buffers[static_cast<size_t>(number)]->Stop();
    const auto free = static_cast<uint32_t>(number);
    // A number listed twice would hand the same buffer to two starts.
    if (std::find(freeBuffers.begin(), freeBuffers.end(), free) == freeBuffers.end()) {
        freeBuffers.push_back(free);
    }
}

void CSound::Set3DParameters(int32_t number, const FixedVec3& position) {
    IDirectSoundBuffer* buffer = buffers[static_cast<size_t>(number)];
    IDirectSound3DBuffer* buffer3d = nullptr;
    if (buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&buffer3d)) ==
            S_OK &&
        buffer3d) {
        DS3DBUFFER parameters{};
        parameters.dwSize = sizeof(DS3DBUFFER);
        // Reading the current values first keeps the velocity and cone settings, which are not set
        // here.
        buffer3d->GetAllParameters(&parameters);
        parameters.vPosition = {FixedPos::ToFloat(position.x), FixedPos::ToFloat(position.height),
                                FixedPos::ToFloat(position.y)};
        parameters.flMinDistance = static_cast<float>(minDistance);
        parameters.flMaxDistance = static_cast<float>(maxDistance);
        parameters.dwMode = DS3DMODE_NORMAL;
        buffer3d->SetAllParameters(&parameters, DS3D_DEFERRED);
        buffer3d->Release();
    }
    LONG current = 0;
    buffer->GetVolume(&current);
    if (current != volume) {
        buffer->SetVolume(volume);
    }
}

void CSound::Reset() {
    if (buffers.empty()) {
        freeBuffers.clear();
        return;
    }
    buffers[0]->Stop();
    // Buffer 0 stays because every duplicate is made from it. Higher numbers handed out earlier
    // name no buffer until new duplicates take their places.
    while (buffers.size() > 1) {
        buffers.back()->Release();
        buffers.pop_back();
    }
    freeBuffers = {0};
}
