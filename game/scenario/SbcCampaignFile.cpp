// The campaign file: the record's body through the save archive. A file is
// read into a scratch record and taken over only when it loaded whole with a
// good sum; storing keeps a ".bak" copy and writes beside the file first.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/ShowMessage.h"
#include "game/battle/SbcCampaign.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/CWReplacingFile.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/text/FormatString.h"
#include "game/scenario/save/SaveArchive.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace {

constexpr int32_t kMaxArmies = 32767;
constexpr int32_t kMaxNameLength = 255;
constexpr int32_t kMaxCount = std::numeric_limits<int32_t>::max();
// The smallest bytes an army, a battle and a unit record take in a file of
// the given version.
constexpr uint32_t kArmyBytes = 7 + 16;
// Mirrors the fields in SerializeBattles: six int32 make 24 bytes from version 9, and the battle
// number with the 256-byte name brings it to 284 from version 13. Both must change together. The 0
// for older files switches off the size test in CountFits.
uint32_t BattleBytes(int32_t version) {
    return version >= 13 ? 7 * 4 + 256 : version >= 9 ? 6 * 4 : 0;
}
// The fixed part of a record as version 14 has it, 152 bytes. The reserved block of version 18 is
// left out, as counting it would refuse older files that are whole.
constexpr uint32_t kRecordBytes = 4 + 11 * 4 + 36 + 36 + 32;

// Refuses a count the rest of the file cannot hold (or above `limit`).
bool CountFits(SaveArchive& archive, int32_t count, uint32_t each, int32_t limit,
               const char* what) {
    // Dividing the bytes left avoids the overflow that count times size could give, and the test
    // for 0 keeps the division valid. With 1000 bytes left and 284 per battle, 3 battles fit and 4
    // are refused.
    const bool fits = count >= 0 && count <= limit &&
                      (each == 0 || static_cast<uint32_t>(count) <= archive.BytesLeft() / each);
    if (!fits) {
        Log("Campaign file: %d %s do not fit the file", count, what);
        archive.MarkFailed();
    }
    return fits;
}

// The AI word as the file's int32: a word that does not fit is stored as 0.
int32_t StoredAiData(intptr_t value) {
    if (value >= std::numeric_limits<int32_t>::min() &&
        value <= std::numeric_limits<int32_t>::max())
        return static_cast<int32_t>(value);
    Log("Campaign file: an army's AI data does not fit the file; stored as 0");
    return 0;
}

// Decides whether poses and destinations are taken from the live units. When it is false, the
// order of battle and keptDestinations are stored as they stand.
bool ArmyUnitPlaced() {
    return IsCampaignMap != 0 && App.levelReady;
}

// A loaded battle keeps its save name only when it is this campaign's own
// "<name>_<nnn>.sav": the name never leads anywhere else.
void KeepOwnSaveName(CampaignBattle& battle, const std::string& campaignName) {
    // The 256 bytes come raw from the file and are read as a C string below, so the last one is
    // forced to end it.
    battle.saveName.back() = '\0';
    std::string own;
    // Battle 7 of campaign "north" must be called "north_007.sav"; any other name is blanked.
    FormatString(own, "%s_%03d.sav", campaignName.c_str(), battle.number);
    if (own != battle.saveName.data()) {
        if (battle.saveName[0])
            Log("Campaign file: battle %d's save name is not its own; dropped", battle.number);
        battle.saveName.fill('\0');
    }
}

// One unit record with its name; loading refuses a name past 255 bytes.
void SerializeRecord(SaveArchive& archive, std::string& unitName, CampaignUnitRecord& record) {
    // The length is stored without a check here; SerializeRecords has already left out names that
    // are too long. On loading it is checked before the string is sized from it.
    int32_t length = static_cast<int32_t>(unitName.size());
    archive.Int(length, 14);
    if (!archive.storing) {
        if (!CountFits(archive, length, 1, kMaxNameLength, "name bytes"))
            return;
        unitName.assign(static_cast<size_t>(length), '\0');
    }
    archive.Bytes(unitName.data(), static_cast<uint32_t>(length), 14);
    // Relies on the slots from kRecMen to kRecAmmo being contiguous. The order of these calls is
    // the file layout, so moving one makes existing files unreadable.
    for (int v = kRecMen; v <= kRecAmmo; ++v)
        archive.Int(record[static_cast<size_t>(v)], 14);
    archive.Int(record[kRecFlags], 14);
    archive.Int(record[kRecRestClock], 18);
    archive.Bytes(&record[kRecRaw], 36, 14);
    archive.Bytes(&record[kRecLevel], 36, 14);
    archive.Bytes(&record[kRecSkillLevel], 32, 14);
    archive.Bytes(&record[kRecReserved], 36, 18);
}

// The player sees the same message for loading and storing failures; the log line tells them
// apart.
void Refuse(const char* why, const std::string& path) {
    Log("Campaign file %s: %s", path.c_str(), why);
    ShowMessage("#{IDS_SBC_MSG_CANT_SAVE}");
}

} // namespace

bool SbcCampaign::SerializeFile(bool storing) {
    // The name becomes part of a path, so it is checked before the path is built.
    if (!plat::IsBareFileName(name)) {
        Refuse("the campaign name is not a plain file name", name);
        return false;
    }
    const std::string path = CampaignFolder + name + ".camp";
    return storing ? StoreFile(path) : LoadFile(path);
}

bool SbcCampaign::StoreFile(const std::string& path) {
    std::error_code error;
    const std::string target = plat::ResolvePath(path);
    // The backup's error code is not looked at: a failed copy does not stop the campaign from
    // being stored.
    if (std::filesystem::exists(target, error))
        std::filesystem::copy_file(target, plat::ResolvePath(path + ".bak"),
                                   std::filesystem::copy_options::overwrite_existing, error);
    CWReplacingFile file;
    SaveArchive& archive = TheSaveArchive();
    if (!archive.Open(true, &file, path)) {
        Refuse("cannot be written", path);
        return false;
    }
    Serialize(archive);
    // The result of Close decides whether the store succeeded, so it has to be tested before
    // reporting success.
    if (!archive.Close()) {
        Refuse("was not written whole; the old file stays", path);
        return false;
    }
    return true;
}

bool SbcCampaign::LoadFile(const std::string& path) {
    CWFile file;
    // This open is a probe that gives a missing file its own message. The file is closed again
    // because the archive opens it itself.
    if (!file.Open(path, "rb")) {
        ShowMessage("#{IDS_SBC_MSG_CAMP_FILE_GONE}");
        return false;
    }
    file.Close();
    SaveArchive& archive = TheSaveArchive();
    if (!archive.Open(false, &file, path)) {
        Refuse("cannot be read", path);
        return false;
    }
    // Fields an older file lacks keep the values they have now.
    SbcCampaign scratch(name);
    // Copies the SbcCampaignFields part; the order of battle and the unit records are not in it,
    // and Serialize starts them afresh.
    static_cast<SbcCampaignFields&>(scratch) = *this;
    scratch.Serialize(archive);
    archive.Close();
    if (!archive.IsIntact()) {
        Refuse("is damaged; the campaign is left as it was", path);
        return false;
    }
    // Assigning through the base moves the base fields alone, so oob_ and unitRecords_ are still
    // in the scratch record for the next two lines.
    static_cast<SbcCampaignFields&>(*this) = std::move(scratch);
    oob_ = std::move(scratch.oob_);
    unitRecords_ = std::move(scratch.unitRecords_);
    // The regiment rows and the battle index were made for the replaced data and would point at
    // the wrong entries, so both are reset.
    regimentRows_.clear();
    currentBattle_ = -1;
    return true;
}

void SbcCampaign::Serialize(SaveArchive& archive) {
    // Loading starts from an empty order of battle and no unit records. Storing does so as well
    // when there is no order of battle, since oob_ is dereferenced below.
    if (!archive.storing || !oob_) {
        oob_ = std::make_unique<OrderOfBattle>();
        unitRecords_.clear();
    } else if (IsCampaignMap) {
        campaignTime = CurrentGameTime;
    }
    // Save names are checked against the name the file was opened under.
    const std::string fileName = name;
    // The order is the file layout and also carries data. SerializeArmies writes live poses into
    // oob_ before oob_ is stored, and SerializeDestinations takes its length from the armies
    // already read.
    SerializeHead(archive);
    SerializeArmies(archive);
    oob_->Serialize(archive);
    SerializeDestinations(archive);
    SerializeBattles(archive, fileName);
    SerializeRecords(archive);
}

// The last argument is the first file version that holds the field. For an older file the value is
// left alone, which is why LoadFile fills the scratch record from the present campaign first.
void SbcCampaign::SerializeHead(SaveArchive& archive) {
    archive.Int(campaignTime, 12);
    archive.Int(balanceFlag, 0);
    archive.Key(playerArmyKey);
    archive.Key(enemyArmyKey);
    archive.Bytes(&stateFlags, 4, 0);
    archive.Int(objectiveKind, 16);
    archive.Int(aiCountdown, 15);
    archive.Text(name, 0);
    archive.Text(oobFile, 0);
    archive.Text(startPlace, 0);
    archive.Bytes(holdStartTimes.data(), 8, 17);
    archive.Bytes(holderSides.data(), 8, 17);
    archive.Bytes(startStrengths.data(), 8, 17);
    archive.Text(startTownNames[0], 17);
    archive.Text(startTownNames[1], 17);
    archive.Text(objectiveTown, 17);
}

void SbcCampaign::SerializeArmies(SaveArchive& archive) {
    int32_t count = static_cast<int32_t>(armies.size());
    archive.Int(count, 0);
    if (!archive.storing) {
        // Cleared before the count is checked, so a refused count leaves no armies; the failed
        // archive then ends the later loops too.
        armies.clear();
        if (!CountFits(archive, count, kArmyBytes, kMaxArmies, "armies"))
            return;
    }
    for (int32_t i = 0; i < count && !archive.Failed(); ++i) {
        CampaignArmy army = archive.storing ? armies[static_cast<size_t>(i)] : CampaignArmy{};
        // Brings the unit's present pose into the order of battle, which is stored after the
        // armies.
        if (archive.storing && ArmyUnitPlaced())
            if (const CUnit* unit = TheUnitList.GetUnit(army.unitIndex))
                oob_->SetUnitPose(unit->FormationAnchor(), army.key);
        archive.Key(army.key);
        archive.Int(army.unitIndex, 10);
        uint8_t reserved[16] = {};
        archive.Bytes(reserved, sizeof reserved, 10);
        // On loading the army is new, so the word starts at 0 and stays 0 for files before version
        // 21.
        int32_t aiWord = StoredAiData(army.aiData);
        archive.Int(aiWord, 21);
        if (!archive.storing) {
            army.aiData = aiWord;
            armies.push_back(army);
        }
    }
}

// Stores one destination per army, with no count of its own. On the campaign map a moving army
// gives its live destination and a standing one a default vector; elsewhere the kept destination
// of the same index is passed on.
void SbcCampaign::SerializeDestinations(SaveArchive& archive) {
    if (!archive.storing)
        keptDestinations.clear();
    const size_t count = armies.size();
    for (size_t i = 0; i < count && !archive.Failed(); ++i) {
        FixedVec2 destination;
        if (archive.storing && ArmyUnitPlaced()) {
            const CUnit* unit = TheUnitList.GetUnit(armies[i].unitIndex);
            if (unit && unit->IsMoving(false))
                destination = unit->m_destination.position;
        } else if (archive.storing && i < keptDestinations.size()) {
            destination = keptDestinations[i];
        }
        archive.Bytes(&destination, sizeof destination, 0);
        if (!archive.storing)
            keptDestinations.push_back(destination);
    }
}

void SbcCampaign::SerializeBattles(SaveArchive& archive, const std::string& fileName) {
    int32_t count = static_cast<int32_t>(battles.size());
    // Off the campaign map the clock belongs to the battle being fought, so its time is brought up
    // to date before it is written.
    if (archive.storing && !IsCampaignMap)
        if (CampaignBattle* current = CurrentBattle())
            current->time = CurrentGameTime;
    archive.Int(count, 9);
    if (!archive.storing) {
        // Files before battles were kept leave the list as it is.
        if (archive.version < 9)
            return;
        battles.clear();
        if (!CountFits(archive, count, BattleBytes(archive.version), kMaxCount, "battles"))
            return;
    }
    for (int32_t i = 0; i < count && !archive.Failed(); ++i) {
        if (!archive.storing)
            battles.push_back(CampaignBattle{.answerA = 0, .answerB = 0});
        CampaignBattle& battle = battles[static_cast<size_t>(i)];
        archive.Int(battle.time, 9);
        archive.Int(battle.armyA, 9);
        archive.Int(battle.armyB, 9);
        archive.Int(battle.answerA, 9);
        archive.Int(battle.answerB, 9);
        archive.Bytes(&battle.flags, 4, 9);
        archive.Int(battle.number, 13);
        archive.Bytes(battle.saveName.data(), 256, 13);
        // Has to follow the number and the name, as the expected name is built from the battle's
        // number.
        if (!archive.storing)
            KeepOwnSaveName(battle, fileName);
    }
}

void SbcCampaign::SerializeRecords(SaveArchive& archive) {
    // A name no loader would take is left out, so that the file stays
    // readable.
    const auto storable = [](const auto& entry) {
        return entry.first.size() <= static_cast<size_t>(kMaxNameLength);
    };
    // Counts just the names that the loop below will write, so the count matches the file: ten
    // records with one 300-byte name give 9.
    int32_t count =
        static_cast<int32_t>(std::count_if(unitRecords_.begin(), unitRecords_.end(), storable));
    archive.Int(count, 14);
    if (archive.storing) {
        for (auto& entry : unitRecords_) {
            // SerializeRecord takes a string it may change, and map keys are const, so it gets a
            // copy.
            std::string key = entry.first;
            if (storable(entry))
                SerializeRecord(archive, key, entry.second);
            else
                Log("Campaign file: the record of a %zu-byte name is not stored", key.size());
        }
        return;
    }
    if (archive.version < 14 || !CountFits(archive, count, kRecordBytes, kMaxCount, "records"))
        return;
    for (int32_t i = 0; i < count && !archive.Failed(); ++i) {
        std::string key;
        CampaignUnitRecord record{};
        SerializeRecord(archive, key, record);
        // A record cut short by a failure is not added. If a name occurs twice, the later record
        // replaces the earlier one.
        if (!archive.Failed())
            unitRecords_[key] = record;
    }
}
