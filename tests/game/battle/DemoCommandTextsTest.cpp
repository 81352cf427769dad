// Command texts in the running demo battle: script lines, courier texts and
// AI texts find the battle's formations, units and map objectives.
#include "game/app/shared/CommandParser.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/foundation/files/ContentSources.h"
#include "game/map/BattleMap.h"
#include "game/units/BattleScript.h"
#include "game/units/FormationTable.h"
#include "tests/game/battle/HeadlessGameFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using DemoCommandTextsTest = HeadlessGame;

// The code a "movespec:maploc:" line is stored under once parsed. The test looks the event up by
// this number, whereas it gets the codes of "form" and "courier" from their names.
constexpr int32_t kCodeMoveTo = 41;

int32_t IdOf(const char* name) {
    // With at() an unknown name throws and fails the test, where operator[] would quietly add it
    // with id 0.
    return TheUnitList.unitIdsByName.at(name);
}

// The command of the script's timed event that names the unit and code.
const GameCommand* ScriptCommand(int32_t unitId, int32_t code) {
    // The first match wins, and the demo's own events are searched along with the added ones. The
    // pointer returned belongs to its event and is good only while that event stays in the list.
    for (const BattleEventPtr& event : TheBattleScript.timed)
        if (event->command->unitId == unitId && event->command->code == code)
            return event->command.get();
    return nullptr;
}

TEST_F(DemoCommandTextsTest, ScriptAndCourierTextsFindFormationsCouriersAndObjectives) {
    const std::filesystem::path from = std::string(VUX_CONTENT_DIR) + "/Base/Scenarios/Demo";
    const std::string folder = UserDataFolder + "Scenarios/DemoTexts";
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(from))
        std::filesystem::copy_file(entry.path(), folder + "/" + entry.path().filename().string());
    // Appending keeps the demo's own rows. The first added row brings no line break of its own, so
    // it relies on the copied script ending in one.
    std::ofstream(folder + "/battlescript.csv", std::ios::app)
        << "10:05:00,NORTH_BDE1_REG1,form:Column,,,,\n"
        << "10:05:00,NORTH_BDE1_REG2,courier:NORTH_BDE1:hold the ridge,NORTH_BDE1_REG2,,,\n"
        << "10:05:00,NORTH_BDE1,movespec:maploc:1,NORTH_DIV,,,\n";
    ScanContentSources(false, true);
    ASSERT_TRUE(Start("DemoTexts", 0, 1));
    // The texts below use objectives 0 and 1, so two must exist before either is indexed.
    ASSERT_GE(MapObjectives.size(), 2u);
    const int32_t column = App.drills->IdByName("Column");
    // Without this check, a negative id for an unknown formation could equal an equally failed
    // lookup in the script and pass.
    ASSERT_GE(column, 0);

    // No time is run after Start, so the 10:05 events are still waiting in the timed list.
    const GameCommand* form = ScriptCommand(IdOf("NORTH_BDE1_REG1"), CommandCodeFromName("form"));
    ASSERT_NE(form, nullptr) << "form";
    EXPECT_EQ(form->arg, column);
    const GameCommand* courier =
        ScriptCommand(IdOf("NORTH_BDE1_REG2"), CommandCodeFromName("courier"));
    ASSERT_NE(courier, nullptr) << "courier";
    // The text splits in two: the name after "courier:" becomes a unit id in arg, and the rest,
    // "hold the ridge", is kept as the message.
    EXPECT_EQ(courier->arg, IdOf("NORTH_BDE1"));
    EXPECT_EQ(CommandTextOf(courier->text), "hold the ridge");
    const GameCommand* objective = ScriptCommand(IdOf("NORTH_BDE1"), kCodeMoveTo);
    ASSERT_NE(objective, nullptr) << "objective";
    // EXPECT_EQ binds its arguments to references, which a packed field cannot give, hence the
    // copy.
    const FixedVec2 point = objective->point; // the record is packed
    // Objectives count from 0, so "maploc:1" means the second one.
    EXPECT_EQ(point, MapObjectives[1].position);

    // A courier's message text goes through the same parser, sender to
    // recipient.
    GameCommand message = FreshGameCommand();
    ASSERT_TRUE(ParseCommand(message, "form:Line", IdOf("NORTH_BDE1"), IdOf("NORTH_BDE1_REG1")));
    EXPECT_EQ(message.arg, App.drills->IdByName("Line"));
    ASSERT_TRUE(
        ParseCommand(message, "movespec:maploc:0", IdOf("NORTH_BDE1"), IdOf("NORTH_BDE1_REG1")));
    const FixedVec2 messagePoint = message.point;
    EXPECT_EQ(messagePoint, MapObjectives[0].position);
    for (const char* missing : {"no unit list", "no formation table", "no map objective"})
        EXPECT_EQ(LogText().find(missing), std::string::npos) << missing;
}

} // namespace
