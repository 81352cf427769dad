// A sound loaded from a PCM WAVE file into one DirectSound buffer, which the
// sounds made from it duplicate.
#pragma once

#include "platform/dsound/DSound.h"

#include <string>

namespace Quorvane {

class QVFile;

class QVSoundFile {
public:
    explicit QVSoundFile(std::string fileName = {}) : name(std::move(fileName)) {}
    ~QVSoundFile() { Unload(); }
    QVSoundFile(const QVSoundFile&) = delete;
    QVSoundFile& operator=(const QVSoundFile&) = delete;

    // Loads the file into a buffer on `device`. A missing file leaves the
    // sound file without a buffer silently; a malformed one is logged.
    void LoadWAV(const std::string& fileName, IDirectSound8* device);
    void Unload();

    std::string name;
    IDirectSoundBuffer* buffer = nullptr;
    DSBUFFERDESC bufferDescription{};

private:
    void Load(const QVFile& file, const std::string& fileName, IDirectSound8* device);
    bool Fill(IDirectSoundBuffer* target, const unsigned char* samples, size_t available);
    WAVEFORMATEX format_{};
};

} // namespace Quorvane
