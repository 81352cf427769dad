// A side under command for the headquarters tests: side, army, corps and a
// division holding two brigades (three regiments and an ammunition wagon,
// two regiments), an artillery commander with a battery, and a courier; an
// enemy regiment stands to the north. Built from the scenario folder with the
// chain of command, so that lists and head counts are those of a battle.
#pragma once

#include "game/app/shared/MapSettings.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/units/CUnitBrig.h"
#include "game/units/HqClasses.h"
#include "tests/game/units/BattleFixture.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace unittest {

class CommandFixture : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        MapSize = 8000;
        CurrentGameTime = 7200;
        BuildChain(CommandRows());
    }
    void TearDown() override {
        MapSize = 0;
        BattleFixture::TearDown();
    }

    static OobRow CommandRow(const std::string& key, const std::string& id,
                             const std::string& unitClass, int men, int x, int y) {
        OobRow row;
        row.key = key;
        row.id = id;
        row.unitClass = unitClass;
        row.men = men;
        row.position = std::to_string(x) + "," + std::to_string(y);
        if (unitClass.find("HQ") != std::string::npos)
            row.formation = "Headquarters Staff";
        if (unitClass == "BATTERY")
            row.formation = "Battery Line";
        if (unitClass == "AMMOWAGON" || unitClass == "COURIER")
            row.formation = "Column";
        return row;
    }
    // The rows of the side in roster order, the enemy last.
    static std::vector<OobRow> CommandRows() {
        OobRow enemy = CommandRow("2,1,1,1,1,1", "E1", "LINEINF", 400, 4000, 6000);
        enemy.flag = "FLAG_SIDE2";
        enemy.facing = "0,-1";
        return {CommandRow("1,0,0,0,0,0", "SIDE", "SIDEHQ", 10, 4000, 1000),
                CommandRow("1,1,0,0,0,0", "ARMY", "ARMYHQ", 10, 4000, 1200),
                CommandRow("1,1,1,0,0,0", "CORPS", "CORPSHQ", 10, 4000, 1400),
                CommandRow("1,1,1,1,0,0", "DIV", "DIVISIONHQ", 10, 4000, 2000),
                CommandRow("1,1,1,1,1,0", "B1", "BRIGADEHQ", 10, 3000, 3000),
                CommandRow("1,1,1,1,1,1", "B1R1", "LINEINF", 500, 2800, 3200),
                CommandRow("1,1,1,1,1,2", "B1R2", "LINEINF", 450, 3000, 3200),
                CommandRow("1,1,1,1,1,3", "B1R3", "LINEINF", 400, 3200, 3200),
                CommandRow("1,1,1,1,1,4", "WAGON", "AMMOWAGON", 12, 3000, 2800),
                CommandRow("1,1,1,1,2,0", "B2", "BRIGADEHQ", 10, 5000, 3000),
                CommandRow("1,1,1,1,2,1", "B2R1", "LINEINF", 350, 4900, 3200),
                CommandRow("1,1,1,1,2,2", "B2R2", "LINEINF", 300, 5100, 3200),
                CommandRow("1,1,1,1,3,0", "ARTY", "ARTYHQ", 10, 4000, 2600),
                CommandRow("1,1,1,1,3,1", "GUNS", "BATTERY", 90, 4000, 2800),
                CommandRow("1,1,1,1,4,0", "RIDER", "COURIER", 1, 4000, 1900),
                enemy};
    }

    // The same with a cavalry brigade of one regiment before the enemy.
    static std::vector<OobRow> CommandRowsWithCavalry(int horseMen = 200) {
        std::vector<OobRow> rows = CommandRows();
        const OobRow enemy = rows.back();
        rows.pop_back();
        rows.push_back(CommandRow("1,1,1,1,5,0", "CAVHQ", "CAVBRIGADEHQ", 10, 6000, 3000));
        rows.push_back(CommandRow("1,1,1,1,5,1", "HORSE", "CAVMOUNTED", horseMen, 6000, 3200));
        rows.push_back(enemy);
        return rows;
    }

    // The per-battle fields of the tick as a new battle starts them.
    static void ResetTick() {
        UnitList& list = TheUnitList;
        list.aiCursor = list.sightCursor = -1;
        list.objectiveCountdown = 3600;
        list.beatCountdown = list.recordCountdown = 1800;
        list.beatPhase = 0;
    }

    // A new battle of the rows at 7200 ticks with a fresh trace: the sync
    // logs of an earlier run are removed first.
    void StartTracedBattle(const std::vector<OobRow>& rows) {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().filename().string().rfind("vuxmp_log_", 0) == 0)
                std::filesystem::remove(entry.path());
        TheUnitList.Clear();
        ResetTick();
        CurrentGameTime = 7200;
        StartTrail();
        BuildChain(rows);
    }

    static CUnit* Named(const std::string& id) { return TheUnitList.FindUnitByName(id); }
    static CUnitBrig* Hq(const std::string& id) { return dynamic_cast<CUnitBrig*>(Named(id)); }
    static CUnitDiv* Division() { return dynamic_cast<CUnitDiv*>(Named("DIV")); }
    static CUnitBrig* Brigade1() { return Hq("B1"); }
    static CUnitBrig* Brigade2() { return Hq("B2"); }
    static CUnitBrig* ArtilleryCommander() { return Hq("ARTY"); }
    static CUnit* Enemy() { return Named("E1"); }

    // Puts the enemy as the closest target of the unit at the distance.
    static void Target(CUnit& unit, CUnit& enemy, FixedPos distance) {
        unit.m_targets.Add(enemy.m_id, distance);
        unit.m_targets.UpdateClosest();
    }

    // The men a headquarters should count: its main, artillery and detached
    // lists, a headquarters there by its own count.
    static int64_t MenBelow(const CUnitBrig& hq) {
        int64_t men = 0;
        for (const auto* list : {&hq.m_subordinates, &hq.m_artillery, &hq.m_detachedUnits}) {
            for (const CUnit* unit : *list) {
                if (const auto* sub = dynamic_cast<const CUnitBrig*>(unit))
                    men += sub->m_headCount;
                else if (!unit->IsCommander())
                    men += unit->m_menNow;
            }
        }
        return men;
    }
    // The first broken invariant of the lists of every headquarters in play:
    // the head count against the men below, a unit in more than one of its
    // commander's four lists or twice in one, a unit listed under a
    // headquarters that is not its superior. Empty when all hold.
    static std::string ListFault() {
        for (CUnit* unit : TheUnitList.roster) {
            const auto* hq = dynamic_cast<const CUnitBrig*>(unit);
            if (!hq || hq->m_outOfPlay)
                continue;
            if (hq->m_headCount != MenBelow(*hq))
                return std::string(hq->Name()) + ": head count " + std::to_string(hq->m_headCount) +
                       ", men below " + std::to_string(MenBelow(*hq));
            std::vector<const CUnit*> seen;
            for (const auto* list : {&hq->m_subordinates, &hq->m_artillery, &hq->m_supportUnits,
                                     &hq->m_detachedUnits}) {
                for (const CUnit* sub : *list) {
                    if (std::find(seen.begin(), seen.end(), sub) != seen.end())
                        return std::string(sub->Name()) + " listed twice under " + hq->Name();
                    if (sub->m_superior != hq)
                        return std::string(sub->Name()) + " listed under " + hq->Name() +
                               ", not its superior";
                    seen.push_back(sub);
                }
            }
        }
        return {};
    }
};

} // namespace unittest
