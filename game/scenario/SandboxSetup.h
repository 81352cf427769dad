// The working record of one sandbox battle generation: the menu choices, the
// map's measures, the order of battle being cut and the commanders the cut
// gives each side; and the campaign battle a generation may be asked for.
#pragma once
#include "game/units/OrderOfBattle.h"

#include <cstdint>
#include <string>

struct SandboxSetup {
    // Row of the player's officer in the store.
    int32_t officerRow = -1;
    // Battle length in minutes; 0 = none.
    int32_t timeLimit = 0;
    // Cells per map side of the placement grid: 8 or 16.
    int32_t gridCells = 8;
    // 1 regiment, 2 brigade, 3 division, 4 whole armies.
    int32_t size = 1;
    int32_t score = 3000;
    // Start hour; in a campaign battle the battle's game time in ticks.
    int32_t start = 8;
    // World units per side of the map.
    int32_t mapSize = 0;
    int32_t unitsPerYard = 16;
    int32_t yards150 = 0;
    // 1: the enemy is drawn to balance the player's side by men.
    int32_t balance = 1;
    int32_t objectiveCount = 2;
    // Minutes an objective must be held.
    int32_t objectiveTime = 0;
    int32_t objectivePoints = 500;
    // World units per grid cell.
    int32_t cellSize = 0;
    // Men counted for one artillery piece.
    int32_t menPerArty = 15;
    OrderOfBattle store;
    std::string officerId;
    // The master file name, ".csv" included.
    std::string oobName;
    std::string playerOfficer;
    std::string playerCommander;
    std::string enemyCommander;
    std::string mapName;
    // The map's CSV file of map objects.
    std::string mapObjectsFile;
};

// The sandbox campaign's battle as the generator needs it: who meets whom,
// when, and the two armies' rows.
class SandboxCampaignBattle {
public:
    // Kind flags: 0x2 army A stands at a town, 0x4 army B does, 0x8 a
    // meeting on the open map.
    static constexpr int32_t kArmyAAtTown = 0x2;
    static constexpr int32_t kArmyBAtTown = 0x4;
    static constexpr int32_t kOpenMap = 0x8;

    virtual ~SandboxCampaignBattle() = default;
    virtual int32_t KindFlags() const = 0;
    // Campaign game time of the battle, ticks.
    virtual int32_t GameTime() const = 0;
    // Army numbers (key byte 0) of army A's and army B's units.
    virtual int32_t ArmyANumber() const = 0;
    virtual int32_t ArmyBNumber() const = 0;
    virtual std::string CampaignName() const = 0;
    virtual int32_t BattleIndex() const = 0;
    // Fills the store with the master-form rows of both armies and builds
    // its tree; the player officer's row, -1 when there is none. May change
    // the kind flags.
    virtual int32_t BuildBattleOob(OrderOfBattle& store) = 0;
};
