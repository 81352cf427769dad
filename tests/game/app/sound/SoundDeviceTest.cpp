/*
 * Takes the fixture's SoundDevice through loading, playing, stopping and the recovery of lost
 * buffers. LoadWave gives a sound an id that is its index times 1000, and a play returns that id
 * plus the index of the buffer used, so one number names both sound and buffer. Stopped buffers go
 * to a free list that serves later plays. A refused load or play comes back as -1.
 */
#include "tests/game/app/sound/SoundFixture.h"

#include <cstring>

namespace {

using testfiles::Chunk;
using testfiles::Fmt;
using testfiles::Riff;
using testfiles::Wave;

TEST_F(SoundTest, LoadWaveRefusesWhatCannotPlayIn3D) {
    // Fmt takes the format tag, then the channel count. adpcm2.wav is wrong in both, and its error
    // shows that the channels are checked before the format.
    const struct {
        const char* name;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"text.wav", "no wave at all", "Invalid wave file format."},
        {"stereo.wav", Wave(Samples(64), 2), "Wave file must be mono for 3D control."},
        {"adpcm.wav", Riff(Chunk("fmt ", Fmt(2)) + Chunk("data", Samples(64))),
         "Wave file must be PCM for 3D control."},
        {"adpcm2.wav", Riff(Chunk("fmt ", Fmt(2, 2)) + Chunk("data", Samples(64))),
         "Wave file must be mono for 3D control."},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(GameSoundDevice->LoadWave(Base(c.name, c.bytes), error, 0, 100, 0), -1);
        EXPECT_EQ(error, c.error) << c.name;
    }
    std::string error;
    EXPECT_EQ(GameSoundDevice->LoadWave(dir.path() + "/none.wav", error, 0, 100, 0), -1);
    EXPECT_EQ(error, "File not found.");
    // The refused files used up no index, so the first good one gets id 0 and the next gets 1000.
    EXPECT_EQ(GameSoundDevice->LoadWave(Base("a.wav", Wave(Samples(64))), error, 0, 100, 0), 0);
    EXPECT_EQ(GameSoundDevice->LoadWave(Base("b.wav", Wave(Samples(64))), error, 0, 100, 0), 1000);

    // A device that was not initialized refuses even a good wave, and leaves the error text empty.
    SoundDevice closed;
    error.clear();
    EXPECT_EQ(closed.LoadWave(dir.path() + "/Game/Base/a.wav", error, 0, 100, 0), -1);
    EXPECT_TRUE(error.empty());
}

TEST_F(SoundTest, OverlappingPlaysDuplicateAndFinishedBuffersAreReusedHighestFirst) {
    std::string error;
    GameSoundDevice->LoadWave(Base("a.wav", Wave(Samples(4000))), error, 0, 100, 0);
    const int32_t id =
        GameSoundDevice->LoadWave(Base("b.wav", Wave(Samples(4000))), error, 0, 100, 0);
    ASSERT_EQ(id, 1000);
    EXPECT_EQ(GameSoundDevice->PlayInstance(std::nullopt, id, true), 1000);
    EXPECT_EQ(GameSoundDevice->PlayInstance(std::nullopt, id, true), 1001);
    GameSoundDevice->StopInstance(1000);
    GameSoundDevice->StopInstance(1001);
    // Both buffers are free now, and the one with the higher number is taken first.
    EXPECT_EQ(GameSoundDevice->PlayInstance(std::nullopt, id, true), 1001);
    GameSoundDevice->StopInstance(1001);

    // A buffer stopped twice is listed free once.
    GameSoundDevice->StopInstance(1001);
    const FixedVec3 here{};
    EXPECT_EQ(GameSoundDevice->PlayInstanceReusing(here, id, true), 1001);
    // If 1001 were listed twice, this play would get it again. Once 1001 and 1000 are both in use,
    // the next play needs a new buffer, 1002.
    EXPECT_EQ(GameSoundDevice->PlayInstanceReusing(here, id, true), 1000);
    EXPECT_EQ(GameSoundDevice->PlayInstanceReusing(here, id, true), 1002);
    GameSoundDevice->ResetAllSounds();
    EXPECT_EQ(GameSoundDevice->sounds[1]->buffers.size(), 1u);
}

TEST_F(SoundTest, IdsNamingNoSoundOrInstanceAreRefused) {
    std::string error;
    const int32_t id =
        GameSoundDevice->LoadWave(Base("a.wav", Wave(Samples(64))), error, 0, 100, 0);
    // 5000 stands for sound 5 and 3000 for sound 3, but sound 0 is the one loaded. 999 names sound
    // 0 with a buffer it does not have. Stopping or moving such ids must do nothing.
    EXPECT_EQ(GameSoundDevice->PlayInstance(std::nullopt, 5000, false), -1);
    EXPECT_EQ(GameSoundDevice->PlayInstance(std::nullopt, -1, false), -1);
    EXPECT_EQ(GameSoundDevice->PlayInstanceReusing(FixedVec3{}, 3000, false), -1);
    GameSoundDevice->StopInstance(7000);
    GameSoundDevice->StopInstance(999);
    GameSoundDevice->SetInstancePosition(998, FixedVec3{});

    // Instance numbers stop below 1000.
    CSound& sound = *GameSoundDevice->sounds[0];
    IDirectSoundBuffer* first = sound.buffers[0];
    // Filling the list with the same pointer reaches the limit without creating buffers. With none
    // free the play must fail, since 0 + 1000 would already be the id of the next sound.
    sound.buffers.resize(kMaxSoundInstances, first);
    sound.freeBuffers.clear();
    EXPECT_EQ(GameSoundDevice->PlayInstanceReusing(FixedVec3{}, id, false), -1);
    // Cut back to the one real buffer, so that teardown does not meet the same pointer many times.
    sound.buffers.resize(1);
}

TEST_F(SoundTest, EmptyWaveGivesASoundThatNeverPlays) {
    std::string error;
    const int32_t id = GameSoundDevice->LoadWave(Base("e.wav", Wave("")), error, 0, 100, 0);
    // A valid id does not promise a playable sound: without sample data there are no buffers, and
    // both kinds of play return -1.
    ASSERT_EQ(id, 0);
    EXPECT_TRUE(GameSoundDevice->sounds[0]->buffers.empty());
    EXPECT_EQ(GameSoundDevice->PlayInstance(std::nullopt, id, false), -1);
    EXPECT_EQ(GameSoundDevice->PlayInstanceReusing(FixedVec3{}, id, false), -1);
}

TEST_F(SoundTest, LostBufferIsRestoredAndRefilledOrGivenUpAfterASecond) {
    std::string error;
    const std::string samples = Samples(256);
    const int32_t id = GameSoundDevice->LoadWave(Base("a.wav", Wave(samples)), error, 0, 100, 0);
    CSound& sound = *GameSoundDevice->sounds[0];
    LoseSoundBuffer(sound.buffers[0], 2);
    EXPECT_EQ(GameSoundDevice->PlayInstance(std::nullopt, id, true), 0);
    EXPECT_EQ(sleeps, 2);
    GameSoundDevice->StopInstance(0);
    void* bytes = nullptr;
    DWORD size = 0;
    // A restored DirectSound buffer has lost its contents, so the samples are read back to show
    // that they were written again.
    ASSERT_EQ(sound.buffers[0]->Lock(0, 256, &bytes, &size, nullptr, nullptr, 0), DS_OK);
    EXPECT_EQ(std::string(static_cast<char*>(bytes), size), samples);
    sound.buffers[0]->Unlock(bytes, size, nullptr, 0);

    sleeps = 0;
    LoseSoundBuffer(sound.buffers[0], 1000);
    EXPECT_EQ(GameSoundDevice->PlayInstance(std::nullopt, id, true), -1);
    // The retries stop after 100 waits, although this buffer would need 1000 to come back.
    EXPECT_EQ(sleeps, 100);
}

TEST_F(SoundTest, PlaysWithoutAPositionStartAtTheListener) {
    std::string error;
    const int32_t id =
        GameSoundDevice->LoadWave(Base("a.wav", Wave(Samples(64))), error, 2, 300, -500);
    const FixedVec3 at{FixedPos::FromInt(3), FixedPos::FromInt(4), FixedPos::FromInt(-5)};
    GameSoundDevice->SetListener(at, D3DVECTOR{0, 0, 1}, D3DVECTOR{0, 1, 0});
    const int32_t instance = GameSoundDevice->PlayInstance(std::nullopt, id, true);
    ASSERT_EQ(instance, 0);
    // Position changes on a buffer are deferred; setting the listener again commits them, so that
    // the parameters can be read.
    GameSoundDevice->SetListener(at, D3DVECTOR{0, 0, 1}, D3DVECTOR{0, 1, 0});
    const DS3DBUFFER parameters = BufferParameters(GameSoundDevice->sounds[0]->buffers[0]);
    EXPECT_FLOAT_EQ(parameters.vPosition.x, 3.0f);
    EXPECT_FLOAT_EQ(parameters.vPosition.y, 4.0f);
    EXPECT_FLOAT_EQ(parameters.vPosition.z, -5.0f);
    EXPECT_FLOAT_EQ(parameters.flMinDistance, 2.0f);
    EXPECT_FLOAT_EQ(parameters.flMaxDistance, 300.0f);
    LONG volume = 0;
    GameSoundDevice->sounds[0]->buffers[0]->GetVolume(&volume);
    EXPECT_EQ(volume, -500);
    GameSoundDevice->StopInstance(instance);
}

} // namespace
