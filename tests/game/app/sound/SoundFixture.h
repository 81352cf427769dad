// The sound device on OpenAL's null driver, a game folder with a base and an
// add-on source, and the game log. Plays are stopped by the tests, never
// waited for; restoring lost buffers counts its waits instead of sleeping.
#pragma once
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "game/app/shared/SoundEffects.h"
#include "game/app/sound/SoundDevice.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/files/PackageRegistry.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/IniMap.h"
#include "game/foundation/tables/RuleDefines.h"
#include "platform/win32/Clock.h"
#include "tests/support/LogCount.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestAudioFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

// Most of what the tests touch is global: SetUp points the globals at folders inside dir, and
// TearDown empties them and closes the log before dir is destroyed.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameSettings.clear();
        RuleDefines.clear();
        OpenGameLog(dir.path() + "/game.log");
        // Writing a file creates the two source folders, which have to exist, with GameFolder set,
        // before the scan below can list them.
        dir.Write("Game/DLC/Extra/readme.txt", "");
        dir.Write("Game/Base/readme.txt", "");
        GameFolder = dir.path() + "/Game/";
        UserDataFolder = dir.path() + "/User/";
        ScanContentSources(false, true);
        // 16 world units make a yard, so a point at 160 lies 10 yards out.
        UnitsPerYard = FixedPos::FromInt(16);
        GameSoundDevice = std::make_unique<SoundDevice>();
        std::string error;
        ASSERT_EQ(GameSoundDevice->Initialize(nullptr, error), DS_OK) << error;
        sleeps = 0;
        // The lambda captures nothing and counts in a static member, which is why the count is set
        // back to zero for each test.
        CSound::sleepFunction = [](DWORD) { ++sleeps; };
    }
    void TearDown() override {
        // Effects and slots hold ids that belong to the device, so they are cleared while it still
        // exists. sleepFunction is static and outlives the test, so the real Sleep goes back in.
        ClearSfxTable();
        ShutdownSoundDevice();
        CSound::sleepFunction = Sleep;
        QV.activeCamera = nullptr;
        ClearPackageRegistry();
        ContentSources.clear();
        GameFolder.clear();
        UserDataFolder.clear();
        GameLogFile.Close();
        GameSettings.clear();
        RuleDefines.clear();
        UnitsPerYard = FixedPos{};
    }
    // A file below the game folder's base source, e.g. "Sounds/click.wav".
    std::string Base(const std::string& relative, const std::string& bytes) {
        // A new scan follows each write, so a file added in the middle of a test can be found at
        // once.
        dir.Write("Game/Base/" + relative, bytes);
        ScanContentSources(false, true);
        return dir.path() + "/Game/Base/" + relative;
    }
    std::string Extra(const std::string& relative, const std::string& bytes) {
        dir.Write("Game/DLC/Extra/" + relative, bytes);
        ScanContentSources(false, true);
        return dir.path() + "/Game/DLC/Extra/" + relative;
    }
    static std::string Samples(size_t count, char first = 'a') {
        std::string samples;
        for (size_t i = 0; i < count; ++i) {
            // The values repeat every 20 bytes: from 'a' they run to 't', and from 'k' to '~',
            // which is 126. A start above 'l' would pass 127, the limit of a signed char.
            samples.push_back(static_cast<char>(first + static_cast<char>(i % 20)));
        }
        return samples;
    }
    // The buffer's committed 3-D parameters.
    static DS3DBUFFER BufferParameters(IDirectSoundBuffer* buffer) {
        DS3DBUFFER parameters{};
        // DirectSound needs dwSize filled in before it writes the structure. If the query fails,
        // the test is marked as failed and gets the structure with its other fields at zero.
        parameters.dwSize = sizeof(parameters);
        IDirectSound3DBuffer* buffer3d = nullptr;
        EXPECT_EQ(
            buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&buffer3d)),
            S_OK);
        if (buffer3d) {
            buffer3d->GetAllParameters(&parameters);
            buffer3d->Release();
        }
        return parameters;
    }
    // The file is read again for each call, so lines logged since the last one are included.
    std::string LogText() const { return logcount::FileText(dir.path() + "/game.log"); }
    int CountInLog(const std::string& text) const { return logcount::CountIn(LogText(), text); }

    static inline int sleeps = 0;
    TempDir dir;
};
