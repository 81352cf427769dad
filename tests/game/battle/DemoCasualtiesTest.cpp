// Fallen figures in the demo battle: a man lost leaves a casualty sprite of
// his class's set that settles on the ground, is written to casfx.csv and
// lies there again in the next scenario that reads the file.
#include "game/foundation/files/ContentSources.h"
#include "game/map/GfxSprite.h"
#include "game/map/MapDecor.h"
#include "tests/game/battle/HeadlessGameFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using DemoCasualtiesTest = HeadlessGame;

// The first infantry figure at full strength past the lead, or the first
// manned gun of a battery.
std::pair<CUnit*, int> FullFigure(bool artillery) {
    for (CUnit* unit : TheUnitList.roster) {
        if (unit->IsArtillery() != artillery ||
            (!artillery && unit->BranchType() != kBranchInfantry))
            continue;
        for (size_t figure = 1; figure < unit->m_men.size(); ++figure) {
            const int men = unit->m_men[figure].men;
            if (artillery ? men > 0 : men == unit->MenPerSprite() && men > 1)
                return {unit, static_cast<int>(figure)};
        }
    }
    return {nullptr, -1};
}

std::string SettledKeys() {
    std::string keys;
    for (const auto& [cell, ms] : TheUnitList.mapDecor->settled)
        keys += ms->sprite->key + " ";
    return keys;
}

TEST_F(DemoCasualtiesTest, FallenFiguresSettleReachTheTableAndTheNextScenario) {
    ASSERT_TRUE(Start("Demo", 0, 1));
    ASSERT_NE(TheUnitList.mapDecor, nullptr);
    const auto [infantry, man] = FullFigure(false);
    const auto [battery, gun] = FullFigure(true);
    ASSERT_NE(infantry, nullptr);
    ASSERT_NE(battery, nullptr);
    const size_t before = TheUnitList.mapDecor->pending.size();
    // A full figure hit leaves a fallen man; a limbered gun whose last man
    // falls, a wreck.
    ASSERT_TRUE(infantry->KillMan(man, battery->m_id, FixedPos{}));
    while (battery->m_men[static_cast<size_t>(gun)].men > 0)
        ASSERT_TRUE(battery->KillMan(gun, infantry->m_id, FixedPos{}));
    ASSERT_GE(TheUnitList.mapDecor->pending.size(), before + 2);
    EXPECT_EQ(TheUnitList.mapDecor->pending[before]->sprite->key, "FALLEN_INF");
    EXPECT_EQ(TheUnitList.mapDecor->pending.back()->sprite->key, "WRECKED_GUN");

    // A gunner who fell when the gun was at full strength settled on the
    // wreck's square of ground first: the wreck gives way.
    Run(kRecordingInterval);
    const std::string settled = SettledKeys();
    EXPECT_NE(settled.find("FALLEN_INF"), std::string::npos) << settled;
    TheUnitList.WriteCasualtyEffects();
    std::ifstream in(UserDataFolder + "casfx.csv");
    const std::string table((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(table.find("\nFALLEN_INF,"), std::string::npos) << table;
    App.UnloadLevel(true);

    // The table pasted into a copy of the scenario puts them on its ground.
    const std::filesystem::path from = std::string(VUX_CONTENT_DIR) + "/Base/Scenarios/Demo";
    const std::string folder = UserDataFolder + "Scenarios/DemoFallen";
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(from))
        std::filesystem::copy_file(entry.path(), folder + "/" + entry.path().filename().string());
    std::filesystem::copy_file(UserDataFolder + "casfx.csv", folder + "/casfx.csv");
    ScanContentSources(false, true);
    ASSERT_TRUE(Start("DemoFallen", 0, 1));
    EXPECT_EQ(SettledKeys(), settled);
}

} // namespace
