// Unit copies through the archive: names, ids, fields and links of the copy,
// and the copies refused while the archive is busy or the roster is full.
#include "game/units/UnitClone.h"
#include "game/foundation/files/CWMemFile.h"
#include "game/scenario/save/SaveArchive.h"
#include "tests/game/battle/CommandFixture.h"

#include <gtest/gtest.h>

namespace unittest {
namespace {

class UnitCloneTest : public CommandFixture {
protected:
    // The unit's record and links as stored.
    static std::string Record(CUnit& unit) {
        SaveArchive archive;
        CWMemFile file;
        archive.Begin(true, file, SaveArchive::kVersion);
        unit.Serialize(archive);
        unit.SerializeLinks(archive, 0);
        archive.End();
        return std::string(reinterpret_cast<const char*>(file.Data()), file.Size());
    }
};

TEST_F(UnitCloneTest, UniqueNamesCountFromOneAndSkipNamesInUse) {
    CUnit& source = *Named("B1R1");
    CUnit* first = CloneUnit(source, true, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_idName, "B1R1_1");
    CUnit* second = CloneUnit(source, true, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_idName, "B1R1_2");
    EXPECT_EQ(Named("b1r1_2"), second);
    EXPECT_EQ(Named("B1R1"), &source);
    CUnit* given = CloneUnit(source, true, "b1r2");
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->m_idName, "B1R2");
    EXPECT_EQ(Named("B1R2"), given);
}

TEST_F(UnitCloneTest, TheCopyHasTheNextIdAndTheSourcesFieldsAndLinks) {
    CUnitBrig& source = *Brigade1();
    source.m_menNow = 1234;
    source.m_destination.position = FixedVec2::FromInts(3100, 3300);
    const size_t next = TheUnitList.roster.size();
    CUnit* copy = CloneUnit(source, false, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_id, static_cast<int16_t>(next));
    EXPECT_EQ(TheUnitList.roster.back(), copy);
    EXPECT_EQ(copy->m_classType, source.m_classType);
    EXPECT_EQ(copy->m_superior, source.m_superior);
    auto* hq = dynamic_cast<CUnitBrig*>(copy);
    ASSERT_NE(hq, nullptr);
    EXPECT_EQ(hq->m_subordinates, source.m_subordinates);
    // Without a unique name the copy answers to the source's identifier.
    EXPECT_EQ(Named("B1"), copy);
    copy->m_id = source.m_id;
    EXPECT_EQ(Record(*copy), Record(source));
}

TEST_F(UnitCloneTest, ALongIdentifierStillFindsAFreeName) {
    CUnit& source = *Named("B1R1");
    source.m_idName = std::string(255, 'x');
    TheUnitList.NameUnit(source.m_idName, source.m_id);
    CUnit* first = CloneUnit(source, true, nullptr);
    CUnit* second = CloneUnit(source, true, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->m_idName, std::string(249, 'X') + "_1");
    EXPECT_EQ(second->m_idName, std::string(249, 'X') + "_2");
}

TEST_F(UnitCloneTest, TheNameSearchEndsWhenEveryCandidateIsTaken) {
    CUnit& source = *Named("B1R1");
    for (size_t n = 1; n <= TheUnitList.roster.size() + 3; ++n)
        TheUnitList.NameUnit("B1R1_" + std::to_string(n), 0);
    CUnit* copy = CloneUnit(source, true, nullptr);
    ASSERT_NE(copy, nullptr);
    // As many candidates as the roster, the copy in it, has units, and one.
    const std::string last = "B1R1_" + std::to_string(TheUnitList.roster.size() + 1);
    EXPECT_EQ(copy->m_idName, last);
    EXPECT_EQ(Named(last), copy);
    EXPECT_NE(LogText().find("No free name"), std::string::npos);
}

TEST_F(UnitCloneTest, NoCopyWhileAFileIsOpenOrTheRosterIsFull) {
    CUnit& source = *Named("B1R1");
    const size_t roster = TheUnitList.roster.size();
    SaveArchive& archive = TheSaveArchive();
    CWMemFile open;
    archive.Begin(true, open, SaveArchive::kVersion);
    EXPECT_EQ(CloneUnit(source, true, nullptr), nullptr);
    EXPECT_TRUE(archive.IsOpen());
    EXPECT_EQ(open.Size(), 0u);
    archive.End();

    TheUnitList.roster.resize(kMaxUnits, &source);
    EXPECT_EQ(CloneUnit(source, true, nullptr), nullptr);
    TheUnitList.roster.resize(roster);
    EXPECT_EQ(TheUnitList.roster.size(), roster);
    EXPECT_NE(CloneUnit(source, true, nullptr), nullptr);
    EXPECT_FALSE(archive.IsOpen());
    EXPECT_NE(LogText().find("not copied"), std::string::npos);
}

} // namespace
} // namespace unittest
