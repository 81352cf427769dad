/*
 * Checks WAV loading, the sharing of a few channels among many sounds, 3D placement and reverb on
 * a DirectSound device that the fixture creates itself. A file is loaded once into a QVSoundFile,
 * sounds are made from it, and a sound is heard only while it holds a channel. Update does the
 * frame's work: it moves the listener and attached sounds, measures distances and hands channels
 * to the nearest loops in range. Tests therefore change positions first, call Update, and then
 * read the result back from the DirectSound buffers.
 */
#include "engine/core/QVEngine.h"
#include "engine/core/audio/QVMedia.h"
#include "engine/core/input/QVHostLink.h"
#include "engine/scene/QVCamera.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestAudioFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quorvane {
namespace {

using testfiles::Chunk;
using testfiles::Fmt;
using testfiles::Riff;

class SoundEngineTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(DirectSoundCreate8(nullptr, &media.directSound, nullptr), DS_OK);
        DSBUFFERDESC primary{
            sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr, {}};
        // The 3D listener is an interface of the primary buffer. QueryInterface takes its own
        // reference, so the buffer pointer can be released at once while engine.listener stays
        // valid.
        IDirectSoundBuffer* mix = nullptr;
        ASSERT_EQ(media.directSound->CreateSoundBuffer(&primary, &mix, nullptr), DS_OK);
        mix->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&engine.listener));
        mix->Release();
        // Set by hand because the fixture builds the device and the listener itself.
        engine.enable3D = 1;
        dir.Write("tone.wav", testfiles::Wave(std::string(4000, '\x40')));
    }
    void TearDown() override {
        engine.Close();
        // A test may have pointed this at a camera on its own stack, which is gone by now.
        HostLink().activeCamera = nullptr;
    }
    QVSoundFile* Load(const std::string& name, const std::string& content) {
        dir.Write(name, content);
        return engine.LoadWAV(dir.path() + "/" + name);
    }
    // A looping sound at (x, 0, 0) heard up to 100 units away.
    QVSound* LoopAt(QVSoundFile* file, float x) {
        QVSound* sound = engine.Initialize3DSound(file, 1);
        sound->SetPosition(D3DXVECTOR3(x, 0.0f, 0.0f));
        sound->SetDistance(1.0f, 100.0f);
        return sound;
    }
    // Asks for agreement between the sound's own flag, its channel and the device's buffer status,
    // so bookkeeping that drifts from what really plays is noticed.
    static bool Heard(const QVSound* sound) {
        DWORD status = 0;
        sound->buffer->GetStatus(&status);
        return sound->playing && sound->channel && (status & DSBSTATUS_PLAYING);
    }

    TempDir dir;
    QVMedia media;
    QVSoundEngine& engine = media.soundEngine;
};

TEST_F(SoundEngineTest, LoadsPcmWavesPastOtherChunksWithEvenBufferSizes) {
    // The loader has to step over the LIST chunk, whose three bytes RIFF pads to an even length,
    // to find the format. The five data bytes then need a buffer of six.
    QVSoundFile* odd = Load(
        "odd.wav", Riff(Chunk("LIST", "abc") + Chunk("fmt ", Fmt(1)) + Chunk("data", "12345")));
    ASSERT_NE(odd->buffer, nullptr);
    EXPECT_EQ(odd->bufferDescription.dwBufferBytes, 6u);
    EXPECT_EQ(odd->bufferDescription.dwFlags, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRL3D);
    QVSoundFile* wide = Load("wide.wav", testfiles::Wave(std::string(64, '\0'), 1, 16));
    ASSERT_NE(wide->buffer, nullptr);
    EXPECT_EQ(wide->bufferDescription.lpwfxFormat->wBitsPerSample, 16);
}

TEST_F(SoundEngineTest, RefusesMalformedWavesWithoutABuffer) {
    // The data chunk still claims eight bytes, but the file now ends after four of them.
    std::string lying = testfiles::Wave("12345678");
    lying.resize(lying.size() - 4);
    // Format tag 2 is ADPCM, and only PCM, tag 1, is accepted.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"adpcm.wav", Riff(Chunk("fmt ", Fmt(2)) + Chunk("data", "1234"))},
        {"lying.wav", lying},
        {"nodata.wav", Riff(Chunk("fmt ", Fmt(1)) + Chunk("LIST", "x"))},
        {"empty.wav", ""},
        {"text.wav", "not a wave"},
    };
    QV.log.Clear();
    for (const auto& [name, content] : files) {
        QVSoundFile* file = Load(name, content);
        EXPECT_EQ(file->buffer, nullptr) << name;
        // A failed load still returns a QVSoundFile, so callers must test its buffer; making a
        // sound from one without a buffer gives null.
        EXPECT_EQ(engine.Initialize3DSound(file, 0), nullptr) << name;
    }
    EXPECT_GE(QV.log.GetCount(), 3); // each malformed file says why
    EXPECT_EQ(engine.LoadWAV(dir.path() + "/absent.wav")->buffer, nullptr);
}

TEST_F(SoundEngineTest, NothingLoadsWithoutADevice) {
    // This second QVMedia has no directSound, so even a well-formed file ends up without a buffer.
    QVMedia silent;
    dir.Write("a.wav", testfiles::Wave("1234"));
    QVSoundFile* file = silent.soundEngine.LoadWAV(dir.path() + "/a.wav");
    EXPECT_EQ(file->buffer, nullptr);
    EXPECT_FALSE(silent.soundEngine.TestEAXPresent());
}

TEST_F(SoundEngineTest, TheNearestLoopingSoundsTakeTheChannels) {
    QVSoundFile* file = engine.LoadWAV(dir.path() + "/tone.wav");
    // Two channels for three loops, so one has to stay silent. No camera is active, and distances
    // are measured from the origin.
    engine.AllocateChannelList(2);
    QVSound* middle = LoopAt(file, 20.0f); // distances squared 400, 100, 900
    QVSound* near = LoopAt(file, 10.0f);
    QVSound* far = LoopAt(file, 30.0f);
    engine.Update();
    EXPECT_TRUE(Heard(near));
    EXPECT_TRUE(Heard(middle));
    EXPECT_FALSE(Heard(far));
    EXPECT_EQ(far->distanceSquared, 900.0f);

    near->SetPosition(D3DXVECTOR3(40.0f, 0.0f, 0.0f)); // now the farthest
    // near is now at 40 * 40 = 1600, beyond far's 900, so its channel must be taken away and
    // passed on within this one Update.
    engine.Update();
    EXPECT_TRUE(Heard(middle));
    EXPECT_TRUE(Heard(far));
    EXPECT_FALSE(Heard(near));
    EXPECT_EQ(engine.FindFreeChannel(), nullptr);
}

TEST_F(SoundEngineTest, ALoopLeavingItsRangeIsSilencedAndResumesOnReturn) {
    QVSoundFile* file = engine.LoadWAV(dir.path() + "/tone.wav");
    // With channels to spare, distance is the only reason for the loop to fall silent: 200 units
    // is beyond its maximum of 100.
    engine.AllocateChannelList(4);
    QVSound* sound = LoopAt(file, 10.0f);
    engine.Update();
    ASSERT_TRUE(Heard(sound));
    sound->SetPosition(D3DXVECTOR3(200.0f, 0.0f, 0.0f));
    engine.Update();
    EXPECT_FALSE(Heard(sound));
    EXPECT_NE(sound->buffer, nullptr); // keeps its buffers
    EXPECT_EQ(sound->channel, nullptr);
    sound->SetPosition(D3DXVECTOR3(5.0f, 0.0f, 0.0f));
    engine.Update();
    EXPECT_TRUE(Heard(sound));
}

TEST_F(SoundEngineTest, PlayWithoutAFreeChannelDoesNothing) {
    QVSoundFile* file = engine.LoadWAV(dir.path() + "/tone.wav");
    QVSound* sound = engine.Initialize2DSound(file, 0);
    // No channel list has been allocated yet, so there is nothing to play on, and the request is
    // dropped rather than remembered.
    sound->Play();
    EXPECT_EQ(sound->playing, 0);
    engine.AllocateChannelList(1);
    sound->Play();
    EXPECT_TRUE(Heard(sound));
    // Silence gives the channel back, which makes the only one in the list free again.
    sound->Silence();
    EXPECT_EQ(engine.FindFreeChannel(), engine.channels[0].get());
}

TEST_F(SoundEngineTest, VolumeStepsAndDistancesReachTheBuffers) {
    QVSoundFile* file = engine.LoadWAV(dir.path() + "/tone.wav");
    QVSound* sound = engine.Initialize3DSound(file, 0);
    LONG volume = 1;
    sound->buffer->GetVolume(&volume);
    EXPECT_EQ(volume, 0);
    sound->SetVolume(0.5f);
    sound->buffer->GetVolume(&volume);
    EXPECT_EQ(volume, -709);
    // Both distances are out of range and are pulled to the limits 1 and 1e9. The stored square
    // comes from the clamped value: 1e9 * 1e9 = 1e18.
    sound->SetDistance(0.5f, 2e9f);
    DS3DBUFFER params{};
    sound->buffer3D->GetAllParameters(&params);
    EXPECT_EQ(params.flMinDistance, 1.0f);
    EXPECT_EQ(params.flMaxDistance, 1e9f);
    EXPECT_EQ(sound->maxDistanceSquared, 1e18f);
}

TEST_F(SoundEngineTest, AttachedSoundsAndTheListenerFollowTheirPositions) {
    QVSoundFile* file = engine.LoadWAV(dir.path() + "/tone.wav");
    QVSound* sound = engine.Initialize3DSound(file, 0);
    D3DXVECTOR3 cart(1.0f, 2.0f, 3.0f);
    // Attach keeps the pointer rather than a copy, so the change to cart below is seen by the next
    // Update. The vector has to outlive the attachment's use.
    sound->Attach(&cart, nullptr);
    cart = D3DXVECTOR3(4.0f, 5.0f, 6.0f);
    QVCamera camera;
    camera.position = D3DXVECTOR3(4.0f, 5.0f, 2.0f);
    HostLink().activeCamera = &camera;
    engine.Update();
    DS3DBUFFER params{};
    sound->buffer3D->GetAllParameters(&params);
    EXPECT_EQ(params.vPosition.z, 6.0f);
    // Only z differs between the sound and the camera: 6 - 2 = 4, squared 16.
    EXPECT_EQ(sound->distanceSquared, 16.0f);
    DS3DLISTENER where{};
    engine.listener->GetAllParameters(&where);
    EXPECT_EQ(where.vPosition.z, 2.0f);
    // After the first Update this still holds its starting value, not the new camera position.
    EXPECT_EQ(engine.previousListenerPosition, D3DXVECTOR3());
}

TEST_F(SoundEngineTest, ReverbPropertiesReachThePropertySet) {
    ASSERT_TRUE(engine.TestEAXPresent());
    // The order matters: the full record replaces this environment with 9, and the later volume
    // call changes only its own field, 0.4 to 0.3, leaving the decay time at 2.
    engine.EAXSetEnvironment(5);
    EAX_REVERBPROPERTIES record{};
    QVSoundEngine::EAXMakePreset(&record, 9, 0.4f, 2.0f, 1.0f);
    engine.EAXSetAllProperties(&record);
    engine.EAXSetVolume(0.3f);
    EAX_REVERBPROPERTIES read{};
    ULONG size = 0;
    ASSERT_EQ(engine.eaxProperties->Get(DSPROPSETID_EAX_ReverbProperties, DSPROPERTY_EAX_ALL,
                                        nullptr, 0, &read, sizeof(read), &size),
              DS_OK);
    EXPECT_EQ(read.environment, 9u);
    EXPECT_EQ(read.fVolume, 0.3f);
    EXPECT_EQ(read.fDecayTime_sec, 2.0f);
}

} // namespace
} // namespace Quorvane
