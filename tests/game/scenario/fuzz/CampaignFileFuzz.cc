// Loads arbitrary bytes as a campaign file. A file that is refused must leave
// the record as it was; one that loads must keep only the campaign's own save
// names and bounded counts, survive the record operations, and store and load
// back to the same record.
#include "game/battle/SbcCampaign.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/text/FormatString.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const std::string& Setup() {
    static const std::string path = [] {
        OpenGameLog("/dev/null");
        char folder[] = "/tmp/vuxfuzz-XXXXXX";
        CampaignFolder = std::string(mkdtemp(folder)) + "/";
        return CampaignFolder + "Fuzz.camp";
    }();
    return path;
}

void Require(bool holds) {
    if (!holds)
        std::abort();
}

// The counts and names a loaded record may hold.
void CheckLoaded(SbcCampaign& campaign) {
    Require(campaign.armies.size() <= 32767);
    Require(campaign.keptDestinations.size() == campaign.armies.size());
    for (const CampaignBattle& battle : campaign.battles) {
        const std::string saved = battle.saveName.data();
        std::string own;
        FormatString(own, "%s_%03d.sav", "Fuzz", battle.number);
        Require(saved.empty() || saved == own);
    }
    for (const auto& [name, record] : campaign.UnitRecords())
        Require(name.size() <= 255);
}

void Exercise(SbcCampaign& campaign) {
    for (size_t i = 0; i < campaign.battles.size() && i < 64; ++i) {
        campaign.SelectBattle(static_cast<int32_t>(i));
        campaign.FindBattleOf(campaign.battles[i].armyA);
        campaign.battles[i].AttackSetting();
    }
    for (size_t i = 0; i < campaign.Oob()->rows.size() && i < 64; ++i)
        campaign.UnitRecordFor(campaign.Oob()->RowId(static_cast<int32_t>(i)), 0);
    campaign.ApplyRecordsToOob();
    campaign.SelectBattle(-1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = Setup();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    SbcCampaign campaign("Fuzz");
    campaign.objectiveTown = "KEPT";
    if (!campaign.SerializeFile(false)) {
        Require(campaign.objectiveTown == "KEPT" && campaign.armies.empty() &&
                campaign.battles.empty() && campaign.UnitRecords().empty() &&
                campaign.Oob()->rows.empty());
        return 0;
    }
    CheckLoaded(campaign);
    Exercise(campaign);
    // The name a file carries need not be one to store under.
    campaign.name = "Fuzz";
    Require(campaign.SerializeFile(true));
    SbcCampaign again("Fuzz");
    Require(again.SerializeFile(false));
    Require(again.armies.size() == campaign.armies.size() &&
            again.battles.size() == campaign.battles.size() &&
            again.UnitRecords() == campaign.UnitRecords() &&
            again.Oob()->rows == campaign.Oob()->rows);
    return 0;
}
