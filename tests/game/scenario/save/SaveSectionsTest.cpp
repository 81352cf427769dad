// The sections of a saved game one by one, through a memory file: the header
// items of later versions, forts of files before line damage, and the bounds
// that refuse a damaged unit, fort or daylight section.
#include "game/scenario/save/SaveFields.h"
#include "game/scenario/save/SavedGameHeader.h"
#include "game/scenario/save/UnitSection.h"
#include "game/scenario/save/WorldSections.h"
#include "tests/game/scenario/save/SavedGameFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace unittest {
namespace {

// Runs single sections against the global unit list and map. A section is a function that stores
// or loads depending on the archive's mode, so loading overwrites the very state that was stored,
// and a test has to change that state first if it wants to see the load at work.
class SaveSectionsTest : public SavedGameFixture {
protected:
    using Section = std::function<void(SaveArchive&)>;

    std::string Store(const Section& section) {
        CWMemFile file;
        archive.Begin(true, file, SaveArchive::kVersion);
        section(archive);
        archive.End();
        return std::string(reinterpret_cast<const char*>(file.Data()), file.Size());
    }
    // Whether the section read the bytes without failing.
    bool Load(const std::string& bytes, const Section& section,
              int32_t version = SaveArchive::kVersion) {
        // Begin has to clear an earlier failure, since tests load good bytes again after a refused
        // section.
        CWMemFile file;
        // One byte more than needed, so that empty input does not ask malloc for zero bytes.
        auto* copy = static_cast<uint8_t*>(std::malloc(bytes.size() + 1));
        std::memcpy(copy, bytes.data(), bytes.size());
        file.Attach(copy, static_cast<uint32_t>(bytes.size()), false);
        archive.Begin(false, file, version);
        section(archive);
        // Bytes left over are not a failure here, so a true result does not show that the section
        // used all of its input.
        const bool read = !archive.Failed();
        archive.End();
        return read;
    }
    // Overwrites four bytes in place without a bounds check: at + 4 must not exceed the size of
    // the string.
    static void PutInt(std::string& bytes, size_t at, int32_t value) {
        SaveFields::PutWord(reinterpret_cast<uint8_t*>(&bytes[at]), static_cast<uint32_t>(value));
    }
    static std::string Word(int32_t value) {
        std::string bytes(4, '\0');
        PutInt(bytes, 0, value);
        return bytes;
    }

    SaveArchive archive;
    const Section units = [](SaveArchive& a) { SerializeUnits(a, TheUnitList); };
    const Section forts = [](SaveArchive& a) { SerializeForts(a, TheMap); };
    const Section daylight = [](SaveArchive& a) { SerializeDaylight(a, TheMap); };
};

TEST_F(SaveSectionsTest, CampaignItemsComeFromTheirVersionsOn) {
    SavedGameHeader stored;
    stored.campaignName = "Spring";
    stored.campaignTime = 5000;
    stored.campaignIndex = 4;
    const std::string bytes = Store([&](SaveArchive& a) { stored.SerializeIdentity(a); });
    // The name's length word, the six letters of Spring, the time and the index: 18 bytes at the
    // very end of the identity. Cutting from the back therefore gives the older forms.
    const size_t campaignItems = 4 + 6 + 4 + 4;
    const std::string before = bytes.substr(0, bytes.size() - campaignItems);
    const struct {
        int32_t version;
        std::string bytes;
        std::string name;
        int32_t time;
        int32_t index;
    } cases[] = {
        {10, before, "kept", -1, -2},
        {12, bytes.substr(0, bytes.size() - 4), "Spring", 5000, -2},
        {13, bytes, "Spring", 5000, 4},
    };
    for (const auto& c : cases) {
        SavedGameHeader read;
        // These values stand for untouched fields, as an item missing from the file's version must
        // leave its field alone.
        read.campaignName = "kept";
        read.campaignTime = -1;
        read.campaignIndex = -2;
        ASSERT_TRUE(Load(
            c.bytes, [&](SaveArchive& a) { read.SerializeIdentity(a); }, c.version));
        EXPECT_EQ(read.campaignName, c.name) << c.version;
        EXPECT_EQ(read.campaignTime, c.time) << c.version;
        EXPECT_EQ(read.campaignIndex, c.index) << c.version;
    }
}

TEST_F(SaveSectionsTest, FortsOfVersionFourKeepTheirLineDamage) {
    const std::string bytes = Store(forts);
    // Width, eight reserved rows, the count and the fort's three words, then
    // five slots and five damage words per line.
    const size_t lines = 4 + 8 * 16 + 4 + 12;
    // The first 148 bytes are alike in both versions. After them slot and damage words alternate,
    // so taking 4 bytes out of every 8 keeps the ten slots of two lines and drops 40 bytes of
    // damage.
    std::string old = bytes.substr(0, lines);
    for (size_t slot = 0; slot < 10; ++slot)
        old += bytes.substr(lines + 8 * slot, 4);
    ASSERT_EQ(old.size() + 40, bytes.size());
    const int16_t second = Named("B2R2")->m_id;
    // Clearing the lines first means that the garrison found afterwards came from the bytes, and
    // that the damage of 0 is no leftover from the fixture.
    for (FortLine& line : FortLines)
        line = FortLine{};
    ASSERT_TRUE(Load(old, forts, 4));
    EXPECT_EQ(FortLines[0].damage, 0);
    EXPECT_EQ(FortLines[1].garrison[0], second);
    ASSERT_TRUE(Load(bytes, forts, 5));
    // The same line gets its damage of 11 back once the version is 5 and the damage words are
    // read.
    EXPECT_EQ(FortLines[1].damage, 11);
}

TEST_F(SaveSectionsTest, GarrisonsOfUnitsNoLongerThereReadAsNone) {
    // Neither 500 nor -9 is the id of a unit. Such slots load as -1 while the valid garrison
    // beside them stays, and the section as a whole still succeeds.
    FortLines[0].garrison[1] = 500;
    FortLines[0].garrison[2] = -9;
    const std::string bytes = Store(forts);
    ASSERT_TRUE(Load(bytes, forts));
    EXPECT_EQ(FortLines[0].garrison[0], Named("B2R1")->m_id);
    EXPECT_EQ(FortLines[0].garrison[1], -1);
    EXPECT_EQ(FortLines[0].garrison[2], -1);
}

TEST_F(SaveSectionsTest, DamagedFortAndDaylightSectionsFail) {
    const std::string fortBytes = Store(forts);
    const std::string lightBytes = Store(daylight);
    // The fort's first word is at 4 + 128 + 4 = 136, and the count sits just before it at 132.
    const size_t fortIndex = 4 + 8 * 16 + 4;
    // Bytes and section are held by reference, so the strings above must outlive the table. The
    // byte flag marks one-byte fields, where writing a whole word would damage the next three
    // bytes too.
    const struct {
        const char* what;
        const std::string& bytes;
        size_t at;
        int32_t value;
        bool byte;
        const Section& section;
    } cases[] = {
        {"wide grid", fortBytes, 0, 5000, false, forts},
        {"negative grid", fortBytes, 0, -1, false, forts},
        {"no fort brush", fortBytes, fortIndex, 0, false, forts},
        {"brush out of range", fortBytes, fortIndex, 300, false, forts},
        {"fort count", fortBytes, fortIndex - 4, 1000, false, forts},
        {"mode 3", lightBytes, 0, 3, true, daylight},
        {"mode 0", lightBytes, 0, 0, true, daylight},
        {"steps 181", lightBytes, 9, 181, false, daylight},
        {"steps -1", lightBytes, 9, -1, false, daylight},
    };
    for (const auto& c : cases) {
        // Each case damages its own copy, so a refusal comes from that one change.
        std::string bytes = c.bytes;
        if (c.byte)
            bytes[c.at] = static_cast<char>(c.value);
        else
            PutInt(bytes, c.at, c.value);
        EXPECT_FALSE(Load(bytes, c.section)) << c.what;
    }
    // Set to a value other than the stored 1, so the last check proves that the undamaged bytes
    // were applied.
    TheMap.skyMode = 4;
    ASSERT_TRUE(Load(lightBytes, daylight));
    EXPECT_EQ(TheMap.skyMode, 1);
}

TEST_F(SaveSectionsTest, UnitScalarsNamingNoUnitReadAsNone) {
    std::string bytes = Store(units);
    // Values out of range are replaced without failing the load: 999 and -7 end as -1, 9 and -3 as
    // 0.
    PutInt(bytes, 0, 999);
    PutInt(bytes, 4, -7);
    PutInt(bytes, 24, 9);
    PutInt(bytes, 28, -3);
    ASSERT_TRUE(Load(bytes, units));
    EXPECT_EQ(TheUnitList.currentUnitId, -1);
    EXPECT_EQ(TheUnitList.sightCursor, -1);
    EXPECT_EQ(TheUnitList.beatPhase, 0);
    EXPECT_EQ(TheUnitList.sideCount, 0);
    // The word at offset 32 is not corrected like the ones before it; both 40000 and 20000 make
    // the whole section fail.
    PutInt(bytes, 32, 40000);
    EXPECT_FALSE(Load(bytes, units));
    PutInt(bytes, 32, 20000);
    EXPECT_FALSE(Load(bytes, units));
}

TEST_F(SaveSectionsTest, HighlightsOfNoUnitAreDropped) {
    // The event for 500 disappears as a whole. In the event for B1R3 the unknown actor 600 becomes
    // -1 but keeps its place, so B1R1 stays at index 1.
    AddHighlight(500, 3);
    AddHighlight(Named("B1R3")->m_id, 5);
    AddHighlightActor(600);
    AddHighlightActor(Named("B1R1")->m_id);
    const std::string bytes = Store(units);
    ASSERT_TRUE(Load(bytes, units));
    const auto& events = TheUnitList.highlightLog->events;
    // Two events were there before, and the one for B1R3 follows them directly at index 2, so the
    // dropped event leaves no gap.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].unitId, Named("B1R3")->m_id);
    EXPECT_EQ(events[2].actors[0], -1);
    EXPECT_EQ(events[2].actors[1], Named("B1R1")->m_id);
}

TEST_F(SaveSectionsTest, CarryOverUnitsGoToTheCallersList) {
    // Set before storing and left on for the load, so both directions run in the same mode.
    archive.carryOver = true;
    const std::string bytes = Store(units);
    const size_t roster = TheUnitList.roster.size();
    std::vector<std::unique_ptr<CUnit>> carried;
    // The loaded units are owned by the caller's list and freed with it, while the global roster
    // keeps its size. The check of entry 5 shows that the order is kept.
    ASSERT_TRUE(Load(bytes, [&](SaveArchive& a) { SerializeUnits(a, TheUnitList, &carried); }));
    EXPECT_EQ(carried.size(), roster);
    EXPECT_EQ(TheUnitList.roster.size(), roster);
    EXPECT_EQ(carried[5]->m_idName, TheUnitList.roster[5]->m_idName);
}

TEST_F(SaveSectionsTest, AMessageWithoutTextStoresOnlyItsFlag) {
    MessageTextTable& texts = GameMessageTexts();
    const Section messages = [&](SaveArchive& a) {
        SerializeLocationMessages(a, locations->receivedMessages, texts);
    };
    const std::string bytes = Store(messages);
    // The last 18 bytes are the length 10, the ten characters of the message and a zero flag, with
    // no text after it.
    EXPECT_EQ(bytes.substr(bytes.size() - 4 - 4 - 10), Word(10) + "13:NOKEY:2" + Word(0));
    // Emptying the table shows that the text of WARSTR7 is restored from the save, while NOKEY,
    // stored without one, stays unknown.
    texts.Clear();
    ASSERT_TRUE(Load(bytes, messages));
    std::string text;
    EXPECT_TRUE(texts.Lookup("WARSTR7", text));
    EXPECT_FALSE(texts.Lookup("NOKEY", text));
    EXPECT_EQ(locations->receivedMessages.size(), 2u);
}

} // namespace
} // namespace unittest
