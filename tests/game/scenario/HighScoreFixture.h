// A finished battle for the high-score tests: a temporary user data folder,
// the time zone fixed to UTC, built-in titles of the test's own, the player's
// commander and the enemy's top commander with their counters set, and the
// language texts of the list lines.
#pragma once

#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/Options.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/CWMemFile.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/scenario/BuiltinScenarios.h"
#include "game/scenario/HighScoreFiles.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

namespace unittest {

class HighScoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        UserDataFolder = dir.path() + "/";
        savedTitles = BuiltinScenarios;
        for (size_t i = 0; i < BuiltinScenarios.size(); ++i)
            BuiltinScenarios[i] = "Title" + std::to_string(i);
        savedDifficulty = FindOption("difficulty")->value;
        SetDifficulty(2);
        CurrentScenarioName = "Title1";
        SearchBaseOnly = true;
        App.playerKey = Key(1, 1);
        App.sandboxSize = 3;
        own = AddUnit("Own", Key(1, 1), 120, 800);
        enemy = AddUnit("Enemy", Key(2, 0), 340, 900);
        TheUnitList.playerUnit = own;
    }

    void TearDown() override {
        TheUnitList.playerUnit = nullptr;
        TheUnitList.DeleteAllUnits();
        BuiltinScenarios = savedTitles;
        SetDifficulty(savedDifficulty);
        CurrentScenarioName.clear();
        MpSession = nullptr;
        OptionLimits.noAi = 0;
        DebugAlphaOmega = 0;
        ContentSources.clear();
        FirstModSource = 0;
    }

    static OobKey Key(uint8_t army, uint8_t corps) {
        OobKey key;
        key.levels[0] = army;
        key.levels[1] = corps;
        return key;
    }

    static void SetDifficulty(int32_t difficulty) { FindOption("difficulty")->value = difficulty; }

    CUnit* AddUnit(const std::string& name, const OobKey& key, int32_t losses, int32_t menStart) {
        auto unit = std::make_unique<CUnit>();
        unit->m_name = name;
        unit->m_key = key;
        unit->m_losses = losses;
        unit->m_menStart = menStart;
        CUnit* raw = unit.get();
        TheUnitList.AddUnit(std::move(unit));
        return raw;
    }

    // Replaces the texts of the two list lines.
    void UseLineTexts(const char* line1, const char* line2) {
        language.reset();
        language.emplace(std::initializer_list<std::pair<const char*, const char*>>{
            {"IDS_HS_LINE1", line1}, {"IDS_HS_LINE2", line2}});
    }

    TempDir dir;
    std::optional<TestLanguage> language{
        std::in_place,
        std::initializer_list<std::pair<const char*, const char*>>{
            {"IDS_HS_LINE1", "Target %d, %1.0f short"}, {"IDS_HS_LINE2", "Target %d reached"}}};
    std::array<std::string, kBuiltinScenarioCount> savedTitles;
    int32_t savedDifficulty = 0;
    CUnit* own = nullptr;
    CUnit* enemy = nullptr;
};

// The text written to a memory file.
inline std::string MemText(const CWMemFile& file) {
    return std::string(reinterpret_cast<const char*>(file.Data()), file.Size());
}

// A memory file holding the text, to read from.
inline void LoadText(CWMemFile& file, const std::string& text) {
    file.Write(text.data(), static_cast<uint32_t>(text.size()));
    file.Rewind();
}

// A time in 2026 (UTC).
inline constexpr int64_t kTime2026 = 1781000000;
// 31 December 1999 23:00 UTC.
inline constexpr int64_t kTime1999 = 946681200;

} // namespace unittest
