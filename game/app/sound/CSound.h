// One loaded wave file: its sample data in a static 3-D buffer and the
// duplicates of that buffer through which the sound plays several times at
// once. Buffer numbers are the instance part of a sound id.
#pragma once

#include "game/foundation/fixed/FixedVec.h"
#include "platform/dsound/DSound.h"

#include <cstdint>
#include <string>
#include <vector>

// Instances one sound may have: the id keeps them below 1000.
inline constexpr int32_t kMaxSoundInstances = 1000;

class CSound {
public:
    // Loads the file; a file without samples gives a sound without buffers.
    CSound(IDirectSound8* device, const std::string& path);
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;
    virtual ~CSound();

    // Creates buffer 0 from the file, or with `refill` writes the file's
    // samples into it again.
    void Load(bool refill);
    // Stops buffer 0 and drops every duplicate.
    void Reset();
    // Starts a free buffer at the position (yards); the buffer's number, or
    // -1. Play3D first lists every buffer that is not playing as free.
    int32_t Play3D(bool loop, const FixedVec3& position);
    int32_t Play3DReusing(bool loop, const FixedVec3& position);
    // Stops a buffer and lists it free (once).
    void Stop(int32_t number);
    // Position, distances and volume of a buffer, deferred until the
    // listener commits.
    void Set3DParameters(int32_t number, const FixedVec3& position);
    // Writes the samples into the buffer, silence after them.
    bool FillBuffer(IDirectSoundBuffer* buffer);
    // Brings a lost buffer back (`restored` says whether it was lost); false
    // when it stays lost for a second.
    bool RestoreBuffer(IDirectSoundBuffer* buffer, bool& restored);
    // The last free buffer, else a new duplicate of buffer 0; null when
    // none can be had.
    IDirectSoundBuffer* GetFreeBuffer(int32_t& number);

    // Waits while a lost buffer cannot be restored yet (tests count instead).
    static void (*sleepFunction)(DWORD milliseconds);

    int32_t volume = 0;
    int32_t minDistance = 0;
    int32_t maxDistance = 1000;
    int32_t dataSize = 0;
    std::string fileName;
    std::vector<IDirectSoundBuffer*> buffers;
    std::vector<uint32_t> freeBuffers;

private:
    int32_t Start(bool loop, const FixedVec3& position);
    bool IsPlaying(IDirectSoundBuffer* buffer) const;

    IDirectSound8* device_;
    uint16_t bitsPerSample_ = 16;
};
