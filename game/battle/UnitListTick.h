// The phases of the battle tick that UnitList::Update runs in order, and what
// one frame carries from phase to phase.
#pragma once

#include "game/battle/MapLocation.h"

#include <cstdint>
#include <vector>

class CUnit;
class UnitList;
struct CampaignArmy;

// One open objective of a survey frame: the location's index and the men
// (saturating) and commanders per army found within its radius.
struct SurveyRow {
    int32_t location = 0;
    ObjectiveSurvey survey;
};

struct TickFrame {
    int32_t ticks = 0;
    // No countdown moves and no unit thinks, moves or is sighted.
    bool frozen = false;
    bool paused = false;
    bool campaignMap = false;
    bool multiplayer = false;
    bool surveyFrame = false;
    bool recordDue = false;
    std::vector<SurveyRow> rows;
};

namespace tick {

// The sight budget of a frame in multiplayer, whatever "losticks" says.
inline constexpr int32_t kMultiplayerSightBudget = 15;

// Pending network packets, between phases in multiplayer.
void ReceivePackets(const TickFrame& frame);
// Every unit thinks; at most "aicount" decide in full, round robin.
void RunAiPass(UnitList& list, const TickFrame& frame);
// Every present unit moves and settles (the campaign's armies on its map).
void MoveUnits(UnitList& list, const TickFrame& frame);
// Counts the men and picks the commanders of each army at each open
// objective.
void SurveyObjectives(const UnitList& list, TickFrame& frame);
// Draws the units, stamps them on the AI grid and writes the recording.
void DrawUnits(UnitList& list, const TickFrame& frame);
// Hands out this frame's share of the sight jobs and waits for them.
void RunSightPass(UnitList& list, const TickFrame& frame);
// Sight between the campaign's armies: contacts, battles, lost contacts.
void RunCampaignSightPass(UnitList& list);
// The unit of a campaign army entry, found by its key when its index is
// negative (the index is then stored); null (logged once) when none.
CUnit* CampaignArmyUnit(const UnitList& list, CampaignArmy& entry);
// The unit takes part: neither out of play, hidden nor a placeholder.
bool Present(const CUnit& unit);

} // namespace tick
