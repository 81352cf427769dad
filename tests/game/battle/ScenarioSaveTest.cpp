/*
 * Checks the two forms in which a running battle is saved to scenario.csv, and the walk over
 * replaced units. The sandbox form folds detachments into their parent and puts a successor in the
 * place of the unit it replaces; the scenario form gives detachments lines of their own. Both are
 * compared with stored texts, then single fields are picked out by position. The sandbox form is
 * also read back and matched with the live units. The last test sets replacement links by hand and
 * needs no file.
 */
#include "game/battle/BattleOutput.h"
#include "game/battle/OobFiles.h"
#include "game/foundation/files/CWFile.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/OrderOfBattle.h"
#include "tests/game/battle/OutputFixture.h"

namespace unittest {
namespace {

using ScenarioSaveTest = OutputFixture;

// Splits at every comma and knows no quotes. A closing comma yields one more empty field, so
// "a,b," gives three, and an empty line gives one empty field.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

TEST_F(ScenarioSaveTest, SandboxFormMergesDetachmentsAndWritesSuccessorsInPlace) {
    TheUnitList.SaveSandboxOob();
    const std::string text = ScenSaveText();
    EXPECT_EQ(text, Golden("scenario_sandbox.csv", text));
    const auto lines = Lines(text);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(Fields(lines[0]).size(), 38u);
    EXPECT_EQ(App.unitAttributes->Count(), 17);
    EXPECT_EQ(lines[1], "");
    std::vector<std::string> ids;
    for (size_t i = 2; i < lines.size(); ++i) {
        const auto fields = Fields(lines[i]);
        // The header has 38 fields; a unit's line has 39 because the comma at its end opens an
        // empty last one.
        EXPECT_EQ(fields.size(), 39u) << lines[i] << " (the last attribute ends with a comma)";
        ids.push_back(fields[7]);
    }
    // The battery's successor stands in its place and is not written again;
    // the detachments are counted in R2; E3 after the successor is kept.
    const std::vector<std::string> expected{"S1", "B1", "R1", "R2",    "CAPT", "S2",
                                            "B2", "E1", "E2", "EGUNS", "E3"};
    EXPECT_EQ(ids, expected);
    // R2 with its detachments: 300 + 100 + 50 men, rounds 40 per man each.
    const auto r2 = Fields(LineStarting(text, "1,1,1,1,1,2,0,R2,"));
    EXPECT_EQ(r2[21], "450");
    EXPECT_EQ(r2[13], "40");
    // E2 without men: one man holding every round.
    const auto e2 = Fields(LineStarting(text, "2,1,1,1,1,2,0,E2,"));
    // E2 has 0 men and 25 rounds. Written as one man, it keeps all 25 as its rounds per man.
    EXPECT_EQ(e2[21], "1");
    EXPECT_EQ(e2[13], "25");
}

TEST_F(ScenarioSaveTest, OfficersAndCompaniesFillTheirOwnAttributes) {
    TheUnitList.SaveSandboxOob();
    const auto officer = Fields(LineStarting(ScenSaveText(), "1,1,1,1,1,0,0,B1,"));
    const auto company = Fields(LineStarting(ScenSaveText(), "1,1,1,1,1,1,0,R1,"));
    ASSERT_EQ(officer.size(), 39u);
    ASSERT_EQ(company.size(), 39u);
    // Fields 23 to 27 Ability ... Style, 28 Experience, 29 on Fatigue ...
    for (size_t i = 22; i < 38; ++i) {
        // Indexes count from 0, so index 22 is field 23. Officers fill 22 to 27 and companies 27
        // to 37; index 27, Experience, is the one both fill. Index 38 is the empty field after the
        // closing comma and is left out.
        const bool officerField = i <= 27;
        const bool companyField = i >= 27;
        EXPECT_EQ(officer[i].empty(), !officerField) << "officer field " << i + 1;
        EXPECT_EQ(company[i].empty(), !companyField) << "company field " << i + 1;
    }
}

TEST_F(ScenarioSaveTest, SandboxFormReadsBackWithTheSameUnits) {
    TheUnitList.SaveSandboxOob();
    CWFile file;
    ASSERT_TRUE(file.Open(UserFolder() + "Scenarios/ScenSave/scenario.csv", "rb"));
    OrderOfBattle store;
    ReadSandboxOob(file, "scenario.csv", store);
    // Of the 14 units, R2A and R2B are counted in R2 and GUNS gives way to CAPT, which leaves 11
    // rows.
    ASSERT_EQ(store.rows.size(), 11u);
    for (int32_t row = 0; row < static_cast<int32_t>(store.rows.size()); ++row) {
        std::vector<std::string> fields;
        store.SplitRow(fields, row);
        const CUnit* unit = Named(fields[7]);
        ASSERT_NE(unit, nullptr) << fields[7];
        std::string key;
        OobKey::PrependTo(key, unit->m_key);
        // The six levels of the key are followed by a seventh field of 0, as in "1,1,1,1,1,2,0,"
        // for R2.
        EXPECT_TRUE(store.rows[static_cast<size_t>(row)].starts_with(key + "0,")) << key;
        EXPECT_EQ(fields[10], unit->ClassName());
        EXPECT_EQ(std::stof(fields[16]), FixedPos::ToFloat(unit->Location().x));
        EXPECT_EQ(std::stof(fields[17]), FixedPos::ToFloat(unit->Location().y));
        // R2 reads back with its detachments, 300 + 100 + 50, and the empty E2 with the least
        // number written, 1.
        const int32_t men = unit == Named("R2") ? 450 : std::max(unit->m_menNow, 1);
        EXPECT_EQ(std::stoi(fields[21]), men) << fields[7];
    }
}

TEST_F(ScenarioSaveTest, ScenarioFormWritesEveryUnitUnderAnEmptyMaster) {
    TheUnitList.SaveSandboxOob();
    // Both forms go to the same file, so this call has to replace the sandbox text completely.
    TheUnitList.SaveScenarioPositions();
    const std::string text = ScenSaveText();
    EXPECT_EQ(text, Golden("scenario_positions.csv", text));
    const auto lines = Lines(text);
    // Three lines come before the units: the header, an empty line and the master. With 14 units
    // less CAPT that makes 16 lines.
    ASSERT_EQ(lines.size(), 3 + TheUnitList.roster.size() - 1) << "CAPT is reached from GUNS";
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "MASTER,");
    // The comma in the name "Doe, A." is written as a space, which gives two spaces in a row and
    // keeps the later columns in place.
    EXPECT_EQ(LineStarting(text, "Doe  A.,E1,"), "Doe  A.,E1,2,1,1,1,1,1,0,40,0.0000,-1.0000,"
                                                 "1800,5000,LINE,400,5,8");
    EXPECT_EQ(Fields(LineStarting(text, "#{E2},E2,"))[9], "25");
    EXPECT_NE(LineStarting(text, "#{R2A},R2A,"), "");
}

// Replacement chains as roster positions: (unit, end of its chain) pairs.
TEST_F(ScenarioSaveTest, ReplacementWalkSkipsReachedUnitsAndEndsEveryChain) {
    // With 0 to 2 to 3, unit 0 ends at 3, and 2 and 3 are not visited again. The loop 1 to 2 to 1
    // ends at 1 itself and skips 2. The link to 99 lies outside the four units, so unit 1 ends its
    // own chain.
    const struct {
        std::vector<std::pair<int, int>> links;
        std::vector<std::pair<int, int>> walked;
    } cases[] = {
        {{}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},        {{{1, 3}}, {{0, 0}, {1, 3}, {2, 2}}},
        {{{0, 2}, {2, 3}}, {{0, 3}, {1, 1}}},          {{{1, 2}, {2, 1}}, {{0, 0}, {1, 1}, {3, 3}}},
        {{{1, 99}}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    };
    // Only ids 0 to 3 stay in the roster, so positions and ids agree and the tables above cover
    // every unit.
    TheUnitList.roster.resize(4);
    for (const auto& c : cases) {
        // -1 means no replacement; links from the case before must not carry over.
        for (CUnit* unit : TheUnitList.roster)
            unit->m_offshootId = -1;
        for (const auto& [from, to] : c.links)
            TheUnitList.roster[static_cast<size_t>(from)]->m_offshootId = static_cast<int16_t>(to);
        ReplacementWalk walk(TheUnitList);
        std::vector<std::pair<int, int>> walked;
        CUnit* last = nullptr;
        // Next returns the unit a chain starts from and sets last to the unit it ends at; null
        // ends the walk.
        while (CUnit* unit = walk.Next(last))
            walked.emplace_back(unit->m_id, last->m_id);
        EXPECT_EQ(walked, c.walked);
    }
}

} // namespace
} // namespace unittest
