// The unit's line of the battle recording and its debug line.
#include "game/foundation/files/CWFile.h"
#include "game/units/StateTables.h"
#include "tests/game/units/BattleFixture.h"

namespace {

using namespace unittest;

// Builds a headquarters of six men and checks the text it gives for the recording and for
// debugging. Attribute levels are read back from the unit, so these checks do not depend on the
// numbers in the loaded tables.
class UnitRecordTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        OobRow row;
        row.key = "1,2,3,4,5,0";
        row.id = "B";
        row.unitClass = "BRIGADEHQ";
        row.weapon = "Rifle";
        // Six men with 3 rounds each give the 18 shown as ammunition in both kinds of line.
        row.rounds = 3;
        row.facing = "1,1";
        row.men = 6;
        row.formation = "Brigade Line";
        unit = Build({row.Text()});
        unit->m_id = 17;
        // Double quotes must come out as single ones and a newline as a space, or a name would
        // break its quoted field or the one-line record.
        unit->m_name = "Smith \"Old\" Foot";
        unit->m_name2 = "Line\nTwo";
        CurrentGameTime = 7200;
    }
    std::string Levels() const {
        return std::to_string(unit->AttributeLevel(kAttrFatigue)) + "," +
               std::to_string(unit->AttributeLevel(kAttrMorale));
    }

    CUnit* unit = nullptr;
};

// The field after id 17 is 0 on the long line with class, names and weapon, and 1 on the short
// line that leaves them out. ResetState brings the long form back.
TEST_F(UnitRecordTest, FirstLineDescribesTheUnitAndLaterLinesDoNot) {
    std::string first;
    unit->FormatLogRow(first);
    const std::string state = "18,0.7071,0.7071,2000,2000,1,6," + Levels() + ",  0,0,0,";
    EXPECT_EQ(first, "7200,1,2,3,4,5,0,17,0,BRIGADEHQ,\"Smith 'Old' Foot\",\"Line Two\",6,RIFLE,"
                     "FLAG_SIDE1," +
                         std::to_string(unit->AttributeLevel(kAttrExperience)) + "," + state +
                         "BRIGADE LINE\n");
    unit->m_formation = nullptr;
    unit->m_points = 12.4f;
    std::string later;
    unit->FormatLogRow(later);
    EXPECT_EQ(later, "7200,1,2,3,4,5,0,17,1,18,0.7071,0.7071,2000,2000,1,6," + Levels() +
                         ", 12,0,0,Form_Not_Found\n");
    unit->ResetState();
    std::string again;
    unit->FormatLogRow(again);
    EXPECT_NE(again.find(",17,0,BRIGADEHQ,"), std::string::npos) << "a reset unit describes itself";
}

// A closed file must leave kUnitRecorded clear; were it set, the first line to reach the file
// would lack the unit's description.
TEST_F(UnitRecordTest, WrittenOnlyToAnOpenFile) {
    CWFile file;
    unit->WriteLogRow(file);
    EXPECT_FALSE(unit->m_unitFlags & kUnitRecorded);
    ASSERT_TRUE(file.Open(dir.path() + "/record.txt", "at"));
    unit->WriteLogRow(file);
    file.Close();
    EXPECT_EQ(FileText(dir.path() + "/record.txt").rfind("7200,1,2,3,4,5,0,17,0,BRIGADEHQ,", 0),
              0u);
}

TEST_F(UnitRecordTest, DebugLine) {
    unit->m_supportBonus = 2;
    unit->m_leaderBonus = 3;
    unit->m_height = FixedPos::FromDouble(1.5);
    std::string line;
    // The qualified name runs CUnit's own version even where the unit's class overrides it.
    unit->CUnit::DebugLine(line);
    const int32_t lends = StateTables::RangeBandValue(6, unit->AttributeLevel(kAttrExperience));
    EXPECT_EQ(line,
              "SEL(2000.00,1.50,2000.00) M:" + std::to_string(unit->AttributeValue(kAttrMorale)) +
                  "(" + std::to_string(unit->AttributeLevel(kAttrMorale)) +
                  ") UB:2 LB:3 MB:" + std::to_string(lends) +
                  " F:" + std::to_string(unit->AttributeValue(kAttrFatigue)) + " A:18(3) W:0.0");
}

} // namespace
