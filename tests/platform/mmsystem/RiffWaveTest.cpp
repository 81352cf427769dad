/*
 * Builds RIFF files in memory and checks that the wave reader finds the PCM samples or refuses
 * with a reason. Chunk, Fmt and Riff assemble the bytes, and Read passes them to the parser, whose
 * result locates samples by offset and size within the input. A separate test checks that CD audio
 * and the mixer report no devices.
 */
#include "platform/mmsystem/RiffWave.h"
#include "platform/mmsystem/Mci.h"
#include "platform/mmsystem/Mixer.h"
#include "tests/support/TestAudioFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testfiles::Chunk;
using testfiles::Fmt;
using testfiles::Riff;

plat::WaveData Read(const std::string& file) {
    return plat::ReadWave(reinterpret_cast<const uint8_t*>(file.data()), file.size());
}

TEST(RiffWaveTest, WalksPastOtherAndOddSizedChunksToTheSamples) {
    // RIFF pads odd-sized chunks to an even length, so after the three bytes of "odd" the reader
    // must skip one more to find the format chunk. The sample size stays 5, without padding.
    const std::string file =
        Riff(Chunk("LIST", "odd") + Chunk("fmt ", Fmt(1)) + Chunk("data", "12345"));
    const plat::WaveData wave = Read(file);
    ASSERT_TRUE(wave.ok) << wave.error;
    EXPECT_EQ(wave.format.nChannels, 1);
    EXPECT_EQ(wave.format.wBitsPerSample, 8);
    EXPECT_EQ(wave.dataSize, 5u);
    EXPECT_EQ(file.substr(wave.dataOffset, 5), "12345");
}

TEST(RiffWaveTest, RefusesMalformedFilesWithAReason) {
    std::string lyingData = Riff(Chunk("fmt ", Fmt(1)) + Chunk("data", "1234"));
    lyingData.resize(lyingData.size() - 2); // the data chunk says 4 bytes, 2 are left
    std::string hugeChunk = Riff(Chunk("LIST", "ab") + Chunk("fmt ", Fmt(1)));
    // Byte 16 starts the LIST size field, after a 12-byte RIFF header and a 4-byte chunk id. A
    // 32-bit end offset would wrap: 20 + 0xFFFFFFFF gives 19.
    hugeChunk[16] = '\xFF'; // LIST claims about 4 GiB
    hugeChunk[17] = hugeChunk[18] = hugeChunk[19] = '\xFF';
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"empty", ""},
        {"not RIFF", "RIFX" + Riff("").substr(4)},
        {"not WAVE", Riff("").replace(8, 4, "AVI ")},
        {"compressed", Riff(Chunk("fmt ", Fmt(2)) + Chunk("data", "12"))},
        {"short format", Riff(Chunk("fmt ", "12345678") + Chunk("data", "12"))},
        {"no channels", Riff(Chunk("fmt ", Fmt(1, 0)) + Chunk("data", "12"))},
        {"data before format", Riff(Chunk("data", "12") + Chunk("fmt ", Fmt(1)))},
        {"no data", Riff(Chunk("fmt ", Fmt(1)) + Chunk("LIST", "abcd"))},
        {"data past the end", lyingData},
        {"chunk past the end", hugeChunk},
        {"cut header", Riff(Chunk("fmt ", Fmt(1))) + "dat"},
    };
    for (const auto& c : cases) {
        const plat::WaveData wave = Read(c.file);
        EXPECT_FALSE(wave.ok) << c.name;
        EXPECT_FALSE(wave.error.empty()) << c.name;
        // Only a refused format tag hands the format back.
        EXPECT_EQ(wave.haveFormat, std::string(c.name) == "compressed") << c.name;
    }
    // The refused format must hold the parsed values, here two channels, and not defaults.
    EXPECT_EQ(Read(Riff(Chunk("fmt ", Fmt(2, 2)) + Chunk("data", "12"))).format.nChannels, 2);
}

TEST(NoDeviceTest, CdAudioAndMixerReportNoDevice) {
    MCI_OPEN_PARMSA open{0, 0, "cdaudio", nullptr, nullptr};
    EXPECT_NE(
        mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&open)),
        0u);
    MCI_STATUS_PARMS status{};
    // No device was opened, so id 1 refers to nothing.
    EXPECT_NE(mciSendCommandA(1, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&status)),
              0u);
    EXPECT_EQ(mixerGetNumDevs(), 0u);
    MIXERCAPSA caps{};
    // With zero mixers even index 0 is out of range.
    EXPECT_EQ(mixerGetDevCapsA(0, &caps, sizeof(caps)), MMSYSERR_BADDEVICEID);
}

} // namespace
