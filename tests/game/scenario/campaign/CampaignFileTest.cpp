/*
 * Checks that a campaign survives being stored and loaded, and that a bad file never leaves a
 * half-loaded record. Two kinds of file are fed to SbcCampaign::SerializeFile: those it wrote
 * itself, and those WriteHand builds item by item with chosen versions and counts. Records are
 * compared through the fixture's Dump, which turns the stored fields into text. Most tests clear
 * IsCampaignMap first, because storing on the campaign map replaces the campaign time and the kept
 * destinations with live values.
 */
#include "game/foundation/files/CWFile.h"
#include "game/scenario/save/SaveArchive.h"
#include "tests/game/scenario/campaign/CampaignFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace unittest {
namespace {

// A campaign file written item by item, as a writer of `version` would: the
// counts written may differ from the items that follow.
struct HandFile {
    // The defaults describe a file that loads, so a test changes just the one member it is about.
    int32_t version = SaveArchive::kVersion;
    int32_t armyCount = 1;
    int32_t battleCount = 1;
    int32_t recordCount = 1;
    // WriteHand puts out four name bytes whatever this says, so any other value contradicts the
    // file.
    int32_t nameLength = 4;
    std::string saveName = "War_000.sav";
};

class CampaignFileTest : public CampaignFixture {
protected:
    std::string Path(const std::string& suffix = ".camp") const {
        return CampaignFolder + "War" + suffix;
    }
    // Fills every stored field with a value of its own.
    void FillEverything(SbcCampaign& c) {
        c.balanceFlag = 1;
        c.campaignTime = 40000000;
        c.aiCountdown = 1234;
        c.objectiveKind = 3;
        c.startStrengths = {2500, 400};
        c.holdStartTimes = {8000000, 9000000};
        c.holderSides = {1, 0};
        c.playerArmyKey = Named("ARMY")->m_key;
        c.enemyArmyKey = Named("E1")->m_key;
        c.stateFlags = kSbcAiStarted;
        c.startTownNames = {"NORTH", "SOUTH"};
        c.startPlace = "Ford";
        c.oobFile = "fixture.csv";
        c.objectiveTown = "EAST";
        c.armies[0].aiData = -5;
        c.armies[1].aiData = 6;
        c.keptDestinations = {{FixedPos::FromInt(1), FixedPos::FromInt(2)},
                              {FixedPos::FromInt(3), FixedPos::FromInt(4)}};
        c.battles = {CampaignBattle{1, 2, 3, 0, 248, 249, 0x230, {}},
                     CampaignBattle{5, 6, 7, 1, -1, 0, 0x1, {}}};
        // The name has to fit the campaign and the battle's number, here War and 0, or loading
        // would drop it and the round trip would differ.
        std::strcpy(c.battles[0].saveName.data(), "War_000.sav");
        CampaignUnitRecord& record = c.UnitRecordFor("B1R1", 0x48);
        // Gives each word a different value, 1, 4, 7 and so on, so that a lost or swapped word
        // shows up in the dump.
        for (size_t v = 0; v < record.size(); ++v)
            record[v] = static_cast<int32_t>(v * 3 + 1);
        c.UnitRecordFor("NOBODY", 0x1);
    }
    // The order of the calls is the file layout and must follow the reader exactly. Items that
    // came with a later version are written only when `version` reaches it.
    void WriteHand(const HandFile& f) {
        CWFile file;
        SaveArchive archive;
        // A fixed clock keeps the file independent of when the test runs.
        archive.clock = [] { return int64_t{0}; };
        ASSERT_TRUE(archive.Open(true, &file, Path()));
        auto since = [&](int32_t minVersion) { return f.version >= minVersion; };
        int32_t time = 9999, zero = 0, kind = 2, countdown = 77, unit = Named("E1")->m_id;
        OobKey key = Named("E1")->m_key;
        std::string name = "War", oobFile = "fixture.csv", place = "Ford";
        archive.Int(time, 0);
        archive.Int(zero, 0);
        archive.Key(key);
        archive.Key(key);
        archive.Int(zero, 0);
        if (since(16))
            archive.Int(kind, 0);
        archive.Int(countdown, 0);
        archive.Text(name, 0);
        archive.Text(oobFile, 0);
        archive.Text(place, 0);
        if (since(17)) {
            int32_t pairs[6] = {1, 2, 0, 1, 50, 60};
            archive.Bytes(pairs, sizeof pairs, 0);
            // The loop variable is a copy because the archive takes its items by reference, for
            // reading as well as writing.
            for (std::string town : {"NORTH", "SOUTH", "EAST"})
                archive.Text(town, 0);
        }
        // The claimed number of armies; exactly one entry follows, so 30000 promises far more than
        // the file holds.
        int32_t count = f.armyCount;
        archive.Int(count, 0);
        uint8_t reserved[16] = {};
        archive.Key(key);
        archive.Int(unit, 0);
        archive.Bytes(reserved, 16, 0);
        if (since(21))
            archive.Int(zero, 0);
        std::string header = "h", row = campaign->Oob()->rows.front();
        int32_t rows = 1;
        archive.Text(header, 0);
        archive.Int(rows, 0);
        archive.Text(row, 0);
        archive.Bytes(reserved, 16, 0);
        count = f.battleCount;
        archive.Int(count, 0);
        // The sixth word is the battle's flags, which the version 16 test reads back as 0x30.
        int32_t values[6] = {100, unit, 2, 248, 248, 0x30};
        for (int32_t& v : values)
            archive.Int(v, 0);
        archive.Int(zero, 0);
        char save[256] = {};
        // The field takes a fixed 256 bytes. Copying at most 255 into a zeroed buffer keeps the
        // text terminated.
        std::strncpy(save, f.saveName.c_str(), sizeof save - 1);
        archive.Bytes(save, 256, 0);
        count = f.recordCount;
        archive.Int(count, 0);
        int32_t length = f.nameLength;
        archive.Int(length, 0);
        archive.Bytes(row.data(), 4, 0);
        CampaignUnitRecord record{};
        // A marker that shows the loaded words landed in the right places.
        record[kRecMen] = 321;
        for (int v = 0; v <= kRecAmmo; ++v)
            archive.Int(record[static_cast<size_t>(v)], 0);
        archive.Int(record[kRecFlags], 0);
        if (since(18))
            archive.Int(record[kRecRestClock], 0);
        // Both blocks are copied straight out of the record: 72 bytes are 18 words, the 32 bytes
        // after them 8.
        archive.Bytes(&record[kRecRaw], 36 + 36, 0);
        archive.Bytes(&record[kRecSkillLevel], 32, 0);
        if (since(18))
            archive.Bytes(&record[kRecReserved], 36, 0);
        ASSERT_TRUE(archive.Close());
        // The version word is not part of the sum.
        std::string bytes = dir.Read("User/Campaign/War.camp");
        // The file starts with the version word. It is patched after closing because the archive
        // writes its own current version there.
        std::memcpy(bytes.data(), &f.version, 4);
        dir.Write("User/Campaign/War.camp", bytes);
    }
    // Loads into a record that holds other values; true when it took the
    // file, and then it must hold what the file says.
    bool LoadsOverOldRecord() {
        SbcCampaign loaded("War");
        loaded.objectiveTown = "OLD";
        // The state to compare with: a refused load must change nothing, so reading straight into
        // the live record would fail here.
        const std::string before = Dump(loaded);
        if (loaded.SerializeFile(false))
            return true;
        EXPECT_EQ(Dump(loaded), before);
        EXPECT_EQ(Message(), "#{IDS_SBC_MSG_CANT_SAVE}");
        return false;
    }
};

TEST_F(CampaignFileTest, StoredCampaignLoadsBackFieldForField) {
    // Off the campaign map the filled-in campaign time and destinations are stored as they stand.
    IsCampaignMap = 0;
    FillEverything(*campaign);
    ASSERT_TRUE(campaign->SerializeFile(true));
    SbcCampaign loaded("War");
    // Leftovers that loading has to replace; appending to them would show in the dump.
    loaded.armies.push_back(CampaignArmy{});
    loaded.keptDestinations.resize(5);
    ASSERT_TRUE(loaded.SerializeFile(false));
    EXPECT_EQ(Dump(loaded), Dump(*campaign));
    // The length is given because the text holds zero bytes. 0x15 is 21, the current version,
    // lowest byte first.
    EXPECT_EQ(dir.Read("User/Campaign/War.camp").substr(0, 4), std::string("\x15\0\0\0", 4));
}

TEST_F(CampaignFileTest, StoringKeepsTheFormerFileAsBackup) {
    IsCampaignMap = 0;
    ASSERT_TRUE(campaign->SerializeFile(true));
    const std::string first = dir.Read("User/Campaign/War.camp");
    EXPECT_FALSE(std::filesystem::exists(Path(".camp.bak")));
    campaign->objectiveTown = "EAST";
    ASSERT_TRUE(campaign->SerializeFile(true));
    EXPECT_EQ(dir.Read("User/Campaign/War.camp.bak"), first);
    const std::string second = dir.Read("User/Campaign/War.camp");
    EXPECT_NE(second, first);
    // A write that cannot finish leaves the file as it was.
    std::filesystem::create_directory(Path(".camp.tmp"));
    // The directory occupies the name of the temporary file, so the new content cannot be written
    // and the store must fail before it touches the real file.
    campaign->objectiveTown = "NORTH";
    EXPECT_FALSE(campaign->SerializeFile(true));
    EXPECT_EQ(Message(), "#{IDS_SBC_MSG_CANT_SAVE}");
    EXPECT_EQ(dir.Read("User/Campaign/War.camp"), second);
}

// Army 0 marches and its destination is kept. Army 1 stands still and gets a zero point, so the
// list stays in step with the armies.
TEST_F(CampaignFileTest, StoringOnTheCampaignMapTakesTheGameTimeAndMarches) {
    CurrentGameTime = 50000000;
    App.levelReady = true;
    CUnit& army = *Named("SIDE");
    March(army);
    ASSERT_TRUE(campaign->SerializeFile(true));
    SbcCampaign loaded("War");
    ASSERT_TRUE(loaded.SerializeFile(false));
    EXPECT_EQ(loaded.campaignTime, 50000000);
    ASSERT_EQ(loaded.keptDestinations.size(), 2u);
    EXPECT_EQ(loaded.keptDestinations[0], army.m_destination.position);
    EXPECT_EQ(loaded.keptDestinations[1], FixedVec2{});
}

TEST_F(CampaignFileTest, VersionSixteenFileKeepsTheNewerFields) {
    WriteHand(HandFile{.version = 16});
    SbcCampaign loaded("War");
    // A version 16 file lacks these fields, so the values set here must outlast the load. The
    // objective kind came with version 16 itself and is therefore taken from the file.
    loaded.holdStartTimes = {11, 12};
    loaded.holderSides = {0, 1};
    loaded.startStrengths = {300, 200};
    loaded.startTownNames = {"A", "B"};
    loaded.objectiveTown = "C";
    ASSERT_TRUE(loaded.SerializeFile(false));
    EXPECT_EQ(loaded.holdStartTimes, (std::array<int32_t, 2>{11, 12}));
    EXPECT_EQ(loaded.holderSides, (std::array<int32_t, 2>{0, 1}));
    EXPECT_EQ(loaded.startStrengths, (std::array<int32_t, 2>{300, 200}));
    EXPECT_EQ(loaded.startTownNames[1], "B");
    EXPECT_EQ(loaded.objectiveTown, "C");
    EXPECT_EQ(loaded.objectiveKind, 2);
    EXPECT_EQ(loaded.campaignTime, 9999);
    ASSERT_EQ(loaded.armies.size(), 1u);
    EXPECT_EQ(loaded.armies[0].unitIndex, Named("E1")->m_id);
    ASSERT_EQ(loaded.battles.size(), 1u);
    EXPECT_EQ(loaded.battles[0].flags, 0x30u);
    EXPECT_EQ(std::string(loaded.battles[0].saveName.data()), "War_000.sav");
    ASSERT_EQ(loaded.UnitRecords().size(), 1u);
    EXPECT_EQ(loaded.UnitRecords().begin()->second[kRecMen], 321);
    EXPECT_EQ(loaded.UnitRecords().begin()->second[kRecRestClock], 0);
    EXPECT_EQ(loaded.Oob()->rows.size(), 1u);
}

// A save name is kept only if it is the one this battle would have. War_001.sav has the right
// campaign but the wrong number, since the battle is number 0. A dropped name does not fail the
// load.
TEST_F(CampaignFileTest, ForeignSaveNamesAreDropped) {
    const struct {
        const char* saveName;
        const char* kept;
    } cases[] = {{"War_000.sav", "War_000.sav"},
                 {"../../etc/x.sav", ""},
                 {"Other_000.sav", ""},
                 {"War_001.sav", ""}};
    for (const auto& c : cases) {
        WriteHand(HandFile{.saveName = c.saveName});
        SbcCampaign loaded("War");
        ASSERT_TRUE(loaded.SerializeFile(false)) << c.saveName;
        EXPECT_EQ(std::string(loaded.battles[0].saveName.data()), c.kept) << c.saveName;
    }
}

// Each case spoils one count: negative, too large in itself, or more than the file has bytes for.
// A name length of 256 is one past the longest that is stored.
TEST_F(CampaignFileTest, CountsTheFileCannotHoldAreRefused) {
    const HandFile cases[] = {
        {.armyCount = 32768}, {.armyCount = -1},
        {.armyCount = 30000}, {.battleCount = std::numeric_limits<int32_t>::max()},
        {.battleCount = -2},  {.recordCount = 1 << 20},
        {.nameLength = 256},  {.nameLength = -4},
    };
    // The untouched file must load first, otherwise the refusals below could come from a mistake
    // in WriteHand.
    WriteHand(HandFile{});
    EXPECT_TRUE(LoadsOverOldRecord()) << "the fair file";
    for (const HandFile& f : cases) {
        WriteHand(f);
        EXPECT_FALSE(LoadsOverOldRecord())
            << f.armyCount << ' ' << f.battleCount << ' ' << f.recordCount << ' ' << f.nameLength;
    }
}

TEST_F(CampaignFileTest, DamagedOrCutFilesLeaveTheRecordAlone) {
    IsCampaignMap = 0;
    // The loop below loads once for every byte of the file, so two rows keep it short.
    campaign->Oob()->rows.resize(2);
    FillEverything(*campaign);
    ASSERT_TRUE(campaign->SerializeFile(true));
    const std::string good = dir.Read("User/Campaign/War.camp");
    std::string damaged = good;
    damaged[12] ^= 0x10;
    dir.Write("User/Campaign/War.camp", damaged);
    EXPECT_FALSE(LoadsOverOldRecord()) << "a changed campaign time breaks the sum";
    // Tries every shorter length, from the empty file to one byte missing. Forget clears the
    // message so that each refusal has to show it anew.
    for (size_t length = 0; length < good.size(); ++length) {
        dir.Write("User/Campaign/War.camp", good.substr(0, length));
        Forget();
        ASSERT_FALSE(LoadsOverOldRecord()) << length;
    }
}

// 255 characters is the longest name stored. The longer record is left out and the store still
// succeeds, because a length of 256 would make the whole file unreadable.
TEST_F(CampaignFileTest, RecordsOfOverlongNamesStayOutOfTheFile) {
    IsCampaignMap = 0;
    campaign->UnitRecordFor(std::string(256, 'N'), 0);
    campaign->UnitRecordFor(std::string(255, 'N'), 0);
    ASSERT_TRUE(campaign->SerializeFile(true));
    SbcCampaign loaded("War");
    ASSERT_TRUE(loaded.SerializeFile(false));
    ASSERT_EQ(loaded.UnitRecords().size(), 1u);
    EXPECT_EQ(loaded.UnitRecords().begin()->first.size(), 255u);
}

TEST_F(CampaignFileTest, AiWordsThatDoNotFitAreStoredAsZero) {
    IsCampaignMap = 0;
    // The file keeps 32 bits of this pointer-sized word. 2 to the 40th does not fit and becomes 0
    // with a log line, while a small negative value keeps its sign.
    campaign->armies[0].aiData = intptr_t{1} << 40;
    campaign->armies[1].aiData = -123456;
    ASSERT_TRUE(campaign->SerializeFile(true));
    EXPECT_TRUE(Logged("AI data does not fit"));
    SbcCampaign loaded("War");
    ASSERT_TRUE(loaded.SerializeFile(false));
    EXPECT_EQ(loaded.armies[0].aiData, 0);
    EXPECT_EQ(loaded.armies[1].aiData, -123456);
}

// A missing file has its own message and leaves the record alone. Names with a path in them, or no
// name, are refused when storing; "../War" would otherwise end up one folder higher, which the
// last check looks for.
TEST_F(CampaignFileTest, MissingFilesAndUnsafeNamesFail) {
    SbcCampaign missing("Nowhere");
    missing.objectiveTown = "KEEP";
    EXPECT_FALSE(missing.SerializeFile(false));
    EXPECT_EQ(Message(), "#{IDS_SBC_MSG_CAMP_FILE_GONE}");
    EXPECT_EQ(missing.objectiveTown, "KEEP");
    for (const char* name : {"../War", "sub/War", ""}) {
        Forget();
        SbcCampaign unsafe(name);
        EXPECT_FALSE(unsafe.SerializeFile(true)) << name;
        EXPECT_EQ(Message(), "#{IDS_SBC_MSG_CANT_SAVE}") << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/User/War.camp"));
}

} // namespace
} // namespace unittest
