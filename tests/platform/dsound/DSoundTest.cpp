/*
 * Exercises DirectSound buffers: creation rules, locking, duplication, loss and restore, volume,
 * 3D settings and EAX reverb properties. The fixture owns one device per test; Make expects
 * creation to succeed and hands the buffer to the test, while TryMake only reports the result
 * code. Interfaces queried from a buffer hold their own references, so tests release them as well
 * as the buffer. Samples are reached through Lock and Unlock pairs, and each test releases its
 * buffers before TearDown releases the device.
 */
#include "platform/dsound/DSound.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

WAVEFORMATEX Pcm(WORD channels, WORD bits, DWORD rate = 22050) {
    // Block alignment is the bytes in one frame across all channels: stereo 16-bit gives 2 * 16 /
    // 8 = 4, and 22050 frames a second then make 88200 bytes.
    const WORD align = static_cast<WORD>(channels * bits / 8);
    return {WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

class DSoundTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DS_OK); }
    void TearDown() override { device->Release(); }

    IDirectSoundBuffer* Make(WAVEFORMATEX format, DWORD bytes, DWORD flags) {
        // The descriptor points at the by-value parameter, which lives only until this function
        // returns.
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), flags, bytes, 0, &format, {}};
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        return buffer;
    }
    HRESULT TryMake(WAVEFORMATEX format, DWORD bytes, DWORD flags) {
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), flags, bytes, 0, &format, {}};
        IDirectSoundBuffer* buffer = nullptr;
        const HRESULT hr = device->CreateSoundBuffer(&desc, &buffer, nullptr);
        // Some calls are meant to succeed, so a buffer that was created is released here and only
        // the result code leaves the function.
        if (buffer)
            buffer->Release();
        return hr;
    }
    IDirectSound8* device = nullptr;
};

TEST_F(DSoundTest, RefusesBuffersItCannotPlay) {
    // Each refused case breaks one rule: a format tag other than PCM, an alignment of 3 where
    // stereo 16-bit needs 4, 24-bit samples, 3D on a stereo buffer, and a size of zero. The last
    // case shows that mono 8-bit accepts 3D and volume control together.
    WAVEFORMATEX adpcm = Pcm(1, 16);
    adpcm.wFormatTag = 2;
    WAVEFORMATEX badAlign = Pcm(2, 16);
    badAlign.nBlockAlign = 3;
    EXPECT_EQ(TryMake(adpcm, 1024, 0), DSERR_BADFORMAT);
    EXPECT_EQ(TryMake(badAlign, 1024, 0), DSERR_BADFORMAT);
    EXPECT_EQ(TryMake(Pcm(1, 24), 1024, 0), DSERR_BADFORMAT);
    EXPECT_EQ(TryMake(Pcm(2, 16), 1024, DSBCAPS_CTRL3D), DSERR_INVALIDPARAM);
    EXPECT_EQ(TryMake(Pcm(1, 16), 0, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(TryMake(Pcm(1, 8), 1024, DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME), DS_OK);
}

TEST_F(DSoundTest, LockWrapsAroundAndUnlockRefusesForeignMemory) {
    IDirectSoundBuffer* buffer = Make(Pcm(1, 16), 64, DSBCAPS_CTRLVOLUME);
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    // Asks for 32 bytes from offset 48 of a 64-byte buffer. 16 bytes fit before the end and the
    // other 16 wrap to the start, so the second pointer lies 48 bytes below the first.
    ASSERT_EQ(buffer->Lock(48, 32, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    EXPECT_EQ(firstBytes, 16u);
    EXPECT_EQ(secondBytes, 16u);
    EXPECT_EQ(static_cast<char*>(first) - static_cast<char*>(second), 48);
    char elsewhere[16];
    // A refused Unlock must not end the lock, since the matching Unlock below still has to
    // succeed. For the 17-byte try, 48 + 17 = 65 exceeds the 64 bytes.
    EXPECT_EQ(buffer->Unlock(elsewhere, 16, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Unlock(first, 17, nullptr, 0), DSERR_INVALIDPARAM); // past the end
    EXPECT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), DS_OK);
    // Valid offsets run from 0 to 63, so an offset equal to the size is already outside.
    EXPECT_EQ(buffer->Lock(64, 4, &first, &firstBytes, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    // ENTIREBUFFER overrides the byte count of 0. Without pointers for a second region nothing
    // wraps, leaving 64 - 8 = 56 bytes.
    ASSERT_EQ(buffer->Lock(8, 0, &first, &firstBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER),
              DS_OK);
    EXPECT_EQ(firstBytes, 56u);
    buffer->Release();
}

TEST_F(DSoundTest, DuplicateSharesSamplesButPlaysOnItsOwnVoice) {
    IDirectSoundBuffer* original = Make(Pcm(1, 8), 4096, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRL3D);
    // Set before duplicating, because the copy is expected to start with the volume the original
    // has at that moment.
    ASSERT_EQ(original->SetVolume(-709), DS_OK);
    IDirectSoundBuffer* copy = nullptr;
    ASSERT_EQ(device->DuplicateSoundBuffer(original, &copy), DS_OK);

    void* bytes = nullptr;
    DWORD size = 0;
    // Written after the copy was made, so finding the bytes through the copy proves shared memory
    // and not a snapshot.
    ASSERT_EQ(original->Lock(0, 4, &bytes, &size, nullptr, nullptr, 0), DS_OK);
    std::memcpy(bytes, "wave", 4);
    ASSERT_EQ(original->Unlock(bytes, size, nullptr, 0), DS_OK);
    void* seen = nullptr;
    ASSERT_EQ(copy->Lock(0, 4, &seen, &size, nullptr, nullptr, 0), DS_OK);
    EXPECT_EQ(std::memcmp(seen, "wave", 4), 0);
    ASSERT_EQ(copy->Unlock(seen, size, nullptr, 0), DS_OK);

    LONG volume = 0;
    copy->GetVolume(&volume);
    EXPECT_EQ(volume, -709);
    // Looping keeps the copy playing until Stop. 4096 one-byte samples at 22050 Hz last only about
    // 0.19 seconds, so a single pass could end before the status is read.
    ASSERT_EQ(copy->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    DWORD status = 0;
    copy->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // The variable still holds the copy's flags, so a zero afterwards must have come from this
    // call.
    original->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    original->Release(); // the copy keeps the samples alive
    ASSERT_EQ(copy->Stop(), DS_OK);
    copy->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    copy->Release();
}

TEST_F(DSoundTest, LostBufferRefusesUntilRestoredAndComesBackSilent) {
    IDirectSoundBuffer* buffer = Make(Pcm(1, 8), 64, DSBCAPS_CTRLVOLUME);
    void* bytes = nullptr;
    DWORD size = 0;
    ASSERT_EQ(buffer->Lock(0, 4, &bytes, &size, nullptr, nullptr, 0), DS_OK);
    std::memcpy(bytes, "wave", 4);
    ASSERT_EQ(buffer->Unlock(bytes, size, nullptr, 0), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // The 2 is the number of Restore calls that still fail before one succeeds, as the three calls
    // below show.
    LoseSoundBuffer(buffer, 2);
    DWORD status = 0;
    buffer->GetStatus(&status);
    // Compared for equality, so losing the buffer must also clear the playing and looping flags.
    EXPECT_EQ(status, DSBSTATUS_BUFFERLOST);
    EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_BUFFERLOST);
    EXPECT_EQ(buffer->Lock(0, 4, &bytes, &size, nullptr, nullptr, 0), DSERR_BUFFERLOST);
    EXPECT_EQ(buffer->Restore(), DSERR_BUFFERLOST);
    EXPECT_EQ(buffer->Restore(), DSERR_BUFFERLOST);
    EXPECT_EQ(buffer->Restore(), DS_OK);
    buffer->GetStatus(&status);
    // Restoring does not resume playback; the caller has to call Play again.
    EXPECT_EQ(status, 0u);
    ASSERT_EQ(buffer->Lock(0, 4, &bytes, &size, nullptr, nullptr, 0), DS_OK);
    // The old bytes are gone and read as zeros, so a caller must write its samples again after
    // Restore.
    EXPECT_EQ(std::memcmp(bytes, "\0\0\0\0", 4), 0);
    ASSERT_EQ(buffer->Unlock(bytes, size, nullptr, 0), DS_OK);
    EXPECT_EQ(buffer->Play(0, 0, 0), DS_OK);
    buffer->Stop();
    buffer->Release();
}

TEST_F(DSoundTest, VolumeNeedsItsControlAndStaysInRange) {
    IDirectSoundBuffer* plain = Make(Pcm(1, 16), 256, 0);
    // Volume can only be changed if the buffer was created with DSBCAPS_CTRLVOLUME, even when the
    // value itself is in range.
    EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    plain->Release();
    IDirectSoundBuffer* buffer = Make(Pcm(1, 16), 256, DSBCAPS_CTRLVOLUME);
    // The accepted range is -10000 to 0 with the lower end included, so 1 and -10001 each miss it
    // by one.
    EXPECT_EQ(buffer->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetVolume(-10000), DS_OK);
    buffer->Release();
}

TEST_F(DSoundTest, DeferredThreeDSettingsWaitForTheListenersCommit) {
    // A primary buffer is described with zero bytes and no format, unlike the secondary buffers
    // from Make. It is needed here because the listener interface is queried from it.
    DSBUFFERDESC primaryDesc{
        sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr, {}};
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&primaryDesc, &primary, nullptr), DS_OK);
    IDirectSound3DListener* listener = nullptr;
    ASSERT_EQ(
        primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener)),
        S_OK);
    IDirectSoundBuffer* buffer = Make(Pcm(1, 16), 256, DSBCAPS_CTRL3D);
    IDirectSound3DBuffer* voice = nullptr;
    ASSERT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&voice)),
              S_OK);

    ASSERT_EQ(voice->SetPosition(1.0f, 2.0f, 3.0f, DS3D_DEFERRED), DS_OK);
    ASSERT_EQ(voice->SetMaxDistance(50.0f, DS3D_DEFERRED), DS_OK);
    // A minimum distance of zero is refused and must leave the default of 1.0, which is checked
    // after the commit.
    EXPECT_EQ(voice->SetMinDistance(0.0f, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    ASSERT_EQ(listener->SetPosition(4.0f, 5.0f, 6.0f, DS3D_DEFERRED), DS_OK);
    // One commit on the listener applies the deferred changes of the voice as well as its own.
    ASSERT_EQ(listener->CommitDeferredSettings(), DS_OK);
    DS3DBUFFER params{};
    voice->GetAllParameters(&params);
    // Exact float comparison works because these small whole numbers have exact binary forms.
    EXPECT_EQ(params.vPosition.z, 3.0f);
    EXPECT_EQ(params.flMaxDistance, 50.0f);
    EXPECT_EQ(params.flMinDistance, 1.0f);
    DS3DLISTENER where{};
    listener->GetAllParameters(&where);
    EXPECT_EQ(where.vPosition.x, 4.0f);

    voice->Release();
    buffer->Release();
    listener->Release();
    primary->Release();
}

TEST_F(DSoundTest, ReverbPropertySetsThroughTheBuffersPropertySet) {
    // The reverb properties are reached through a secondary 3D buffer, whose property set
    // interface serves both the listener and the buffer property sets.
    IDirectSoundBuffer* buffer = Make(Pcm(1, 16), 1024, DSBCAPS_CTRL3D | DSBCAPS_STATIC);
    IKsPropertySet* properties = nullptr;
    ASSERT_EQ(buffer->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&properties)),
              S_OK);
    ULONG support = 0;
    ASSERT_EQ(properties->QuerySupport(DSPROPSETID_EAX_ReverbProperties, 0, &support), DS_OK);
    // The support value is a bit mask, and equality requires both reading and writing to be
    // offered.
    EXPECT_EQ(support, KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET);
    ASSERT_EQ(properties->QuerySupport(DSPROPSETID_EAXBUFFER_ReverbProperties, 0, &support), DS_OK);

    DWORD cave = 8;
    ASSERT_EQ(properties->Set(DSPROPSETID_EAX_ReverbProperties, DSPROPERTY_EAX_ENVIRONMENT, nullptr,
                              0, &cave, sizeof(cave)),
              DS_OK);
    float volume = 0.25f;
    ASSERT_EQ(properties->Set(DSPROPSETID_EAX_ReverbProperties, DSPROPERTY_EAX_VOLUME, nullptr, 0,
                              &volume, sizeof(volume)),
              DS_OK);
    EAX_REVERBPROPERTIES all{};
    ULONG returned = 0;
    // Reads the whole block after two single writes, so each write must have landed in its own
    // field without disturbing the other.
    ASSERT_EQ(properties->Get(DSPROPSETID_EAX_ReverbProperties, DSPROPERTY_EAX_ALL, nullptr, 0,
                              &all, sizeof(all), &returned),
              DS_OK);
    EXPECT_EQ(returned, sizeof(all));
    EXPECT_EQ(all.environment, 8u);
    EXPECT_EQ(all.fVolume, 0.25f);

    // EAX environments are numbered 0 to 25, so 26 is the first value outside.
    DWORD unknown = 26;
    EXPECT_EQ(properties->Set(DSPROPSETID_EAX_ReverbProperties, DSPROPERTY_EAX_ENVIRONMENT, nullptr,
                              0, &unknown, sizeof(unknown)),
              DSERR_INVALIDPARAM);
    // Two bytes cannot hold the four-byte float, so the size must be checked before the value is
    // used.
    EXPECT_EQ(properties->Set(DSPROPSETID_EAX_ReverbProperties, DSPROPERTY_EAX_VOLUME, nullptr, 0,
                              &volume, 2),
              DSERR_INVALIDPARAM);
    properties->Release();
    buffer->Release();
}

} // namespace
