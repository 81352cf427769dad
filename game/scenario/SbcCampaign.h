// The sandbox campaign as the battle tick meets it on the campaign map: the
// campaign's armies, its time step, the battles its armies start and the
// contacts they lose. The campaign's own steps are not built yet: each logs
// that it was reached.
#pragma once

#include "game/foundation/oob/OobKey.h"

#include <cstdint>
#include <map>
#include <vector>

// One army of the campaign: its unit's roster index (negative until found by
// the key), the campaign AI's data value and the army commander's key.
struct CampaignArmy {
    int32_t unitIndex = -1;
    int32_t aiData = 0;
    OobKey key;
};

class SbcCampaign {
public:
    // The campaign's time step (marches, rest, the campaign AI).
    void Update(int32_t ticks);
    // The two armies (unit ids) meet: a battle between them is started.
    void AddBattle(int32_t firstArmy, int32_t secondArmy);

    // Army 0 is the player's, army 1 the opposing one, then detached
    // officers.
    std::vector<CampaignArmy> armies;
    // Army unit id -> the unit id of the army it lost sight of; the time
    // step reads and empties it.
    std::map<int32_t, int32_t> lostContact;
};

// The open campaign; null when none is open.
extern SbcCampaign* OpenCampaign;
