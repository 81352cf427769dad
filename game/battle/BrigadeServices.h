// What headquarters ask of the map locations, the battle script, the couriers
// and the map pick. Each is a settable hook, so tests can stand in; the
// defaults use the current map locations, the battle script and real riders;
// the map pick logs once that it is not available.
#pragma once

#include "game/app/shared/GameCommand.h"
#include "game/foundation/fixed/FixedVec.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CUnit;
class CUnitBrig;

// What a headquarters reads of a map location.
struct MapLocationInfo {
    FixedVec2 position;
    // Active and not completed.
    bool open = false;
    int32_t moraleBonus = 0;
    int32_t fatigueBonus = 0;
    int32_t ammoBonus = 0;
};

struct BrigadeServiceHooks {
    std::function<int32_t()> mapLocationCount;
    // False for an index outside the locations.
    std::function<bool(int32_t index, MapLocationInfo& out)> mapLocation;
    // The value of the location to the headquarters' side at its distance.
    std::function<int32_t(const CUnitBrig& hq, int32_t index)> objectiveValue;
    // Runs the command at the game time.
    std::function<void(int32_t time, const GameCommand& command)> addTimedCommand;
    // A courier of the commander carries a message from the headquarters to
    // the recipient.
    std::function<bool(CUnit& commander, CUnitBrig& hq, CUnit& recipient)> courierOnWay;
    std::function<void(CUnit& courier, CUnitBrig& hq, CUnit& recipient, const std::string& text)>
        sendCourierText;
    std::function<void(CUnit& courier, CUnitBrig& hq, CUnit& recipient, int count,
                       const GameCommand* commands)>
        sendCourierData;
    std::function<void(CUnitBrig& hq, CUnit& recipient, const std::string& title, int32_t time,
                       CUnit& courier, const std::vector<GameCommand>& commands)>
        sendCourierOrders;
    // Waits for a map pick, then runs the command with the picked unit.
    std::function<void(const GameCommand& command)> startPickCommand;
};

extern BrigadeServiceHooks BrigadeServices;

// Puts the defaults back.
void ResetBrigadeServices();
