// Loads arbitrary bytes as a saved game over a flat map with a fort, the
// demo rule tables and a scenario start that reads the body at once, and
// reads the same file as a load-list entry. A load that succeeds leaves a
// roster whose ids are its indices and whose links, lists, top commanders,
// highlights and fort garrisons name roster units; one that fails leaves no
// unit and the archive closed.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/Highlights.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/MessageTexts.h"
#include "game/battle/MapLocation.h"
#include "game/map/BattleMap.h"
#include "game/map/MapTypes.h"
#include "game/scenario/save/SaveArchive.h"
#include "game/scenario/save/SavedGame.h"
#include "game/units/BattleScript.h"
#include "game/units/CUnit.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitList.h"
#include "tests/game/scenario/fuzz/FuzzBattle.h"
#include "tests/support/DemoRuleTables.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Folder;

// The fuzz battle's map with a two-line fort and a coarse grid.
void MakeMap() {
    fuzzbattle::MakeMap(2);
    CoarseGridSize = 1;
    BuildCoarseGrid(TheMap);
}

bool Setup() {
    LoadDemoRuleTables(VUX_CONTENT_DIR);
    MakeMap();
    char folder[] = "/tmp/vuxfuzz-save-XXXXXX";
    if (!mkdtemp(folder))
        std::abort();
    Folder = std::string(folder) + "/";
    SavedGamesFolder = Folder;
    static MapLocationSet locations;
    SavedGameServices.startScenario = [](const std::string&, int32_t) {
        return SerializeGameState(App);
    };
    SavedGameServices.openCampaign = [](const std::string&, int32_t) {};
    SavedGameServices.localPlayerKey = [](OobKey&) {};
    return true;
}

bool InRoster(const CUnit* unit) {
    return unit && TheUnitList.GetUnit(unit->m_id) == unit;
}

void CheckLoaded() {
    for (size_t i = 0; i < TheUnitList.roster.size(); ++i) {
        const CUnit& unit = *TheUnitList.roster[i];
        if (unit.m_id != static_cast<int16_t>(i) || (unit.m_superior && !InRoster(unit.m_superior)))
            std::abort();
        if (const auto* hq = dynamic_cast<const CUnitBrig*>(&unit))
            for (const CUnit* member : hq->m_subordinates)
                if (!InRoster(member))
                    std::abort();
    }
    for (const CUnit* top : TheUnitList.topCommanders)
        if (!InRoster(top))
            std::abort();
    for (const HighlightEvent& event : TheUnitList.highlightLog->events)
        if (!TheUnitList.GetUnit(event.unitId))
            std::abort();
    for (const FortLine& line : FortLines)
        for (int32_t id : line.garrison)
            if (id != -1 && !TheUnitList.GetUnit(id))
                std::abort();
}

// As a level unload: the next load meets a fresh map.
void Unload() {
    TheUnitList.Clear();
    FortLines.assign(2, FortLine{});
    TheMapLocations->Clear();
    TheBattleScript.Clear();
    App.commandQueue.RunCommandQueue(false, false, 0);
    GameMessageTexts().Clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    FILE* file = std::fopen((Folder + "fuzz.sav").c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    if (SerializeSavedGame(App, "fuzz", false))
        CheckLoaded();
    else if (!TheUnitList.roster.empty())
        std::abort();
    if (TheSaveArchive().IsOpen())
        std::abort();
    Unload();
    std::string map, scenario, time;
    ReadSavedGameInfo(App, "fuzz.sav", map, scenario, time);
    if (TheSaveArchive().IsOpen())
        std::abort();
    return 0;
}
