/*
 * Exercises MP3 playback on a DirectShow filter graph, the table that turns a volume into an
 * attenuation, and the CD player and mixer where no device is present. The playback fixture opens
 * COM, writes small files into a temporary folder and starts the player; tests then look past its
 * return codes at the graph's filters, positions and state. Looping happens in Update, so tests
 * wait for the end of a track and then call it themselves. QV.log and QV.settings outlive a test,
 * so they are cleared or reset around their use.
 */
#include "engine/core/QVEngine.h"
#include "engine/core/audio/QVMedia.h"
#include "engine/core/audio/QVVolume.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestAudioFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace Quorvane {
namespace {

bool LogHas(const std::string& text) {
    for (int32_t i = 0; i < QV.log.GetCount(); ++i)
        if (std::string(QV.log.GetString(i)).find(text) != std::string::npos)
            return true;
    return false;
}

TEST(VolumeTest, StepsAndAttenuations) {
    // Volumes outside 0 to 1 clamp to the nearer end, and NaN counts as silence. Attenuations are
    // in DirectSound's hundredths of a decibel: 0.5 gives -709, a cut of 7.09 dB.
    const struct {
        double volume;
        int32_t attenuation;
    } cases[] = {{0.0, -10000}, {1.0, 0},          {0.5, -709},           {-0.2, -10000},
                 {2.0, 0},      {1.0 / 63, -4143}, {std::nan(""), -10000}};
    for (const auto& c : cases)
        EXPECT_EQ(kVolumeAttenuation[VolumeStep(c.volume)], c.attenuation) << c.volume;
    EXPECT_EQ(kVolumeAttenuation[62], -16);
}

class MusicTest : public testing::Test {
protected:
    void SetUp() override {
        // COM must be open on this thread before Initialize, which otherwise fails as in
        // MusicWithoutCom. TearDown goes in reverse, so the player shuts down while COM is still
        // open.
        CoInitialize(nullptr);
        dir.Write("Music/tune.mp3", testfiles::SilentMp3(10));
        dir.Write("Music/short.mp3", testfiles::SilentMp3(3));
        dir.Write("Music/words.mp3", "no MPEG audio in here");
        ASSERT_EQ(mp3.Initialize(), 0);
    }
    void TearDown() override {
        mp3.Shutdown();
        QV.settings.verboseLog = 0;
        CoUninitialize();
    }
    std::string Path(const std::string& name) { return dir.path() + "/Music/" + name; }
    int CountFilters() {
        IEnumFilters* filters = nullptr;
        mp3.graphBuilder->EnumFilters(&filters);
        int count = 0;
        // Skip(1) returns S_OK while a filter was left to pass and S_FALSE at the end, so counting
        // takes no reference on the filters.
        while (filters->Skip(1) == S_OK)
            ++count;
        filters->Release();
        return count;
    }
    bool AtEnd() {
        LONGLONG current = 0, stop = 0;
        mp3.mediaSeeking->GetPositions(&current, &stop);
        return current == stop;
    }
    // Polls for at most 100 * 20 ms, two seconds, so a stalled graph fails the test instead of
    // hanging it.
    bool WaitForEnd() {
        for (int i = 0; i < 100 && !AtEnd(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return AtEnd();
    }

    TempDir dir;
    QVMedia media;
    QVMP3& mp3 = media.mp3;
};

TEST_F(MusicTest, AMissingFileGivesTwoAndLeavesTheGraphAlone) {
    EXPECT_EQ(mp3.Play(Path("absent.mp3"), true), 2);
    EXPECT_FALSE(mp3.playing);
    // The name and the loop flag are stored even though the file is refused.
    EXPECT_EQ(mp3.fileName, Path("absent.mp3"));
    EXPECT_TRUE(mp3.loop);
    EXPECT_EQ(CountFilters(), 0);
}

TEST_F(MusicTest, AnEmptyNameIsLoggedOnlyWhenVerbose) {
    QV.log.Clear();
    EXPECT_EQ(mp3.Play("", false), 2);
    EXPECT_FALSE(LogHas("PlayMP3 - filename is empty"));
    // The result is 2 either way; the setting decides only whether a line is logged.
    QV.settings.verboseLog = 1;
    EXPECT_EQ(mp3.Play("", false), 2);
    EXPECT_TRUE(LogHas("PlayMP3 - filename is empty"));
}

TEST_F(MusicTest, AFileThatCannotPlayIsAFailureNotPlaying) {
    // The file exists, so it gets past the missing-file check and fails later, with no audio
    // interface left behind.
    EXPECT_NE(mp3.Play(Path("words.mp3"), true), 0);
    EXPECT_FALSE(mp3.playing);
    EXPECT_EQ(mp3.basicAudio, nullptr);
}

TEST_F(MusicTest, TwoPlaysLeaveOnlyTheSecondSourceInTheGraph) {
    ASSERT_EQ(mp3.Play(Path("tune.mp3"), true), 0);
    ASSERT_EQ(mp3.Play(Path("short.mp3"), true), 0);
    EXPECT_TRUE(mp3.playing);
    EXPECT_EQ(CountFilters(), 2); // the second source and the one renderer
    FILTER_INFO info{};
    mp3.currentSource->QueryFilterInfo(&info);
    const std::wstring name(info.achName);
    EXPECT_NE(name.find(L"short.mp3"), std::wstring::npos);
}

TEST_F(MusicTest, VolumeIsOnlyStoredUntilATrackPlays) {
    mp3.SetVolume(0.5f);
    EXPECT_EQ(mp3.volume, 0.5f);
    EXPECT_EQ(mp3.basicAudio, nullptr);
    ASSERT_EQ(mp3.Play(Path("tune.mp3"), false), 0);
    // 1 is no valid attenuation, so a get_Volume that wrote nothing would show up below.
    LONG volume = 1;
    mp3.basicAudio->get_Volume(&volume);
    EXPECT_EQ(volume, 0); // Play applies no stored volume
    mp3.SetVolume(0.5f);
    mp3.basicAudio->get_Volume(&volume);
    EXPECT_EQ(volume, -709);
}

TEST_F(MusicTest, ALoopingTrackRewindsAtItsEndAndStopHaltsIt) {
    ASSERT_EQ(mp3.Play(Path("tune.mp3"), true), 0);
    ASSERT_TRUE(WaitForEnd());
    mp3.Update();
    EXPECT_FALSE(AtEnd()); // back at the start, still running
    ASSERT_TRUE(WaitForEnd());

    mp3.Stop();
    EXPECT_FALSE(mp3.playing);
    // Starts as running, so the check passes only if GetState really reports the stop.
    OAFilterState state = State_Running;
    mp3.mediaControl->GetState(0, &state);
    EXPECT_EQ(state, State_Stopped);
}

TEST_F(MusicTest, UpdateLeavesATrackWithoutLoopAtItsEnd) {
    ASSERT_EQ(mp3.Play(Path("short.mp3"), false), 0);
    ASSERT_TRUE(WaitForEnd());
    mp3.Update();
    EXPECT_TRUE(AtEnd());
}

// Runs without CoInitialize: the graph can't be created, yet Play, Update and Shutdown must still
// cope with the half-made player.
TEST(MusicWithoutCom, InitializeReportsTheFailureAndPlayRefuses) {
    QVMP3 mp3;
    EXPECT_EQ(mp3.Initialize(), CO_E_NOTINITIALIZED);
    TempDir dir;
    dir.Write("a.mp3", testfiles::SilentMp3(2));
    EXPECT_NE(mp3.Play(dir.path() + "/a.mp3", true), 0);
    EXPECT_FALSE(mp3.playing);
    mp3.Update();
    mp3.Shutdown();
}

TEST(CdAudioTest, WithoutADriveNothingPlaysAndTheMixerIsAbsent) {
    QVMedia media;
    media.cdMusic.Initialize();
    // Initialization counts as done even when it finds no drive; trackCount tells the difference.
    EXPECT_TRUE(media.cdMusic.initialized);
    EXPECT_EQ(media.cdMusic.trackCount, 0);
    EXPECT_FALSE(media.cdMusic.Play(1));
    EXPECT_FALSE(media.cdMusic.playing);
    EXPECT_FALSE(media.cdMusic.Next());
    EXPECT_FALSE(media.cdMusic.Previous());
    media.cdMusic.Close();

    EXPECT_FALSE(media.mixer.Initialize());
    EXPECT_EQ(media.mixer.mixerId, -1);
    // -1 marks a volume that can't be read, while the setters return 0 for values inside and
    // outside the range alike.
    EXPECT_EQ(media.mixer.GetWaveVolume(), -1.0f);
    EXPECT_EQ(media.mixer.GetCDVolume(), -1.0f);
    EXPECT_EQ(media.mixer.SetCDVolume(1.5f), 0);
    EXPECT_EQ(media.mixer.SetWaveVolume(-0.1f), 0);
    EXPECT_EQ(media.mixer.SetWaveVolume(0.5f), 0);
}

} // namespace
} // namespace Quorvane
