/*
 * Turns a PCM WAVE file into a filled DirectSound buffer. LoadWAV reads the file into memory, Load
 * parses it and creates a buffer from the resulting description, and Fill copies the samples in.
 * The new buffer replaces the old one only after it has been filled, so a failed reload leaves the
 * previous buffer in place.
 */
#include "engine/core/audio/QVSoundFile.h"

#include "engine/core/QVEngine.h"
#include "engine/core/files/QVFile.h"
#include "platform/mmsystem/RiffWave.h"

#include <algorithm>
#include <cstring>

namespace Quorvane {

void QVSoundFile::Unload() {
    if (buffer) {
        buffer->Release();
        // Nulled so that a second Unload, or the destructor after it, does not release the buffer
        // twice.
        buffer = nullptr;
    }
}

bool QVSoundFile::Fill(IDirectSoundBuffer* target, const unsigned char* samples, size_t available) {
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0;
    DWORD secondBytes = 0;
    // Taken from bufferDescription, so Load must set that before it calls Fill.
    const DWORD size = bufferDescription.dwBufferBytes;
    HRESULT hr = target->Lock(0, size, &first, &firstBytes, &second, &secondBytes, 0);
    // A lost buffer has to get its memory back before it can be locked; one retry is made.
    if (hr == DSERR_BUFFERLOST) {
        target->Restore();
        hr =
            target->Lock(0, size, &first, &firstBytes, &second, &secondBytes, DSBLOCK_ENTIREBUFFER);
    }
    if (FAILED(hr))
        return false;
    // Bounded by both the locked region and the bytes left in the file. The lock starts at 0 and
    // spans the whole buffer, so nothing wraps into the second region.
    std::memcpy(first, samples, std::min<size_t>(firstBytes, available));
    return SUCCEEDED(target->Unlock(first, firstBytes, second, secondBytes));
}

void QVSoundFile::LoadWAV(const std::string& fileName, IDirectSound8* device) {
    if (!device || fileName.empty())
        return;
    QVFile file;
    if (file.fopen(fileName)) {
        Load(file, fileName, device);
        file.fclose();
    }
}

void QVSoundFile::Load(const QVFile& file, const std::string& fileName, IDirectSound8* device) {
    if (file.GetSize() == 0)
        return;
    const plat::WaveData wave =
        plat::ReadWave(file.GetBuffer(), static_cast<size_t>(file.GetSize()));
    if (!wave.ok) {
        QV.LogMessage(QV_LOG_ERROR, "LoadWAV - %s refused: %s", fileName.c_str(),
                      wave.error.c_str());
        return;
    }
    format_ = wave.format;
    // An odd data size is rounded up to even: 1001 becomes 1002, 1000 stays. The description
    // points at format_, which is a member so that the pointer stays valid as long as this object.
    bufferDescription = {sizeof(DSBUFFERDESC),
                         DSBCAPS_CTRLVOLUME | DSBCAPS_CTRL3D,
                         wave.dataSize + (wave.dataSize & 1),
                         0,
                         &format_,
                         {}};
    IDirectSoundBuffer* created = nullptr;
    if (FAILED(device->CreateSoundBuffer(&bufferDescription, &created, nullptr)))
        return;
    DSBCAPS caps{};
    caps.dwSize = sizeof(caps);
    created->GetCaps(&caps);
    const size_t available = static_cast<size_t>(file.GetSize()) - wave.dataOffset;
    if (!Fill(created, file.GetBuffer() + wave.dataOffset, available)) {
        created->Release();
        return;
    }
    Unload();
    buffer = created;
}

} // namespace Quorvane
