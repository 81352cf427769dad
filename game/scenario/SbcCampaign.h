// The sandbox campaign as the battle meets it: its armies with the data the
// campaign AI keeps on them, its towns by name, who holds a town and for how
// long, its time step, the battles its armies start and the contacts they
// lose. The campaign's own steps are not built yet: each logs that it was
// reached.
#pragma once

#include "game/foundation/oob/OobKey.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct CampaignTown;

struct CampaignArmy {
    // Roster index of the army's commanding unit; negative until found by
    // the key.
    int32_t unitIndex = -1;
    // The campaign AI's value, kept in the campaign file.
    int32_t aiData = 0;
    // The army commander's key.
    OobKey key;
    // The campaign AI's pointer: kept in memory only, never in a file.
    void* aiPointer = nullptr;
};

// A town of the campaign's list, by name.
struct SbcTownEntry {
    std::string name;
};

class SbcCampaign {
public:
    // The campaign's time step (marches, rest, the campaign AI).
    void Update(int32_t ticks);
    // The two armies (unit ids) meet: a battle between them is started.
    void AddBattle(int32_t firstArmy, int32_t secondArmy);

    // The first army whose commanding unit has that roster index; null none.
    CampaignArmy* FindArmy(int32_t unitIndex);
    // -1 when no army stands at the town, 1 when the army there is of the
    // other side (a player side being set), else 0; 0 off the campaign map.
    int32_t TownHolderSide(const CampaignTown& town) const;
    // Ticks the objective's holder has held the town (objective kinds 0 and
    // 3); 0 otherwise and off the campaign map.
    int32_t ObjectiveHoldTicks(const CampaignTown& town) const;

    // Game time of the campaign in ticks.
    int32_t campaignTime = 7776000;
    // 0 one town, 1 most towns, 2 destroy the enemy, 3 the enemy's start town.
    int32_t objectiveKind = 0;
    // When the holder took the objective town (0) or a start town (0, 1);
    // 0 none.
    std::array<int32_t, 2> holdStartTimes{};
    std::array<std::string, 2> startTownNames;
    std::string objectiveTown;
    // The town the campaign looks at now.
    std::string currentTownName;
    std::vector<SbcTownEntry> townEntries;
    // Army 0 is the player's, army 1 the opposing one, then detached
    // officers.
    std::vector<CampaignArmy> armies;
    // Army unit id -> the unit id of the army it lost sight of; the time
    // step reads and empties it.
    std::map<int32_t, int32_t> lostContact;

private:
    // The first army standing, not moving, within two grid cells of the
    // town; null none.
    const CampaignArmy* ArmyAtTown(const CampaignTown& town) const;
};

// The running campaign; null while none runs. Owned by whoever opened it.
extern SbcCampaign* RunningSbcCampaign;
