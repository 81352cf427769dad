// Scripted units for the battle tick: each records what the tick asked of it
// in one shared trail, decides in full when the tick lets it, and stands
// where the test puts it. The battle map counts as loaded.
#pragma once

#include "engine/core/QVEngine.h"
#include "game/app/shared/FrameServices.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "tests/game/units/BattleFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace unittest {

class ScriptedUnit : public CUnit {
public:
    explicit ScriptedUnit(std::vector<std::string>& trail) : trail_(trail) {}

    void Think(int, bool fullPass) override {
        Note("think");
        fullPasses.push_back(fullPass);
        if (fullPass)
            ++TheUnitList.aiCallCount;
    }
    void UpdateMove(int) override { Note("move"); }
    void UpdateState(int) override { Note("state"); }
    void Render(int selected) override {
        Note(selected ? "render*" : "render");
        renderPipeline = QV.settings.pipelineMode;
    }
    void UpdateMapCells() override { Note("cells"); }
    bool IsCommander() const override { return commander; }
    bool IsArtillery() const override { return branch == kBranchArtillery; }
    int BranchType() const override { return branch; }

    void Place(int x, int y) {
        m_men.assign(1, ManRecord{});
        m_men[0].pose.position = FixedVec2::FromInts(x, y);
    }
    // How often the trail holds "<id>:<what>".
    int Count(const std::string& what) const {
        const std::string entry = std::to_string(m_id) + ":" + what;
        int n = 0;
        for (const std::string& line : trail_)
            n += line == entry;
        return n;
    }

    bool commander = false;
    int branch = kBranchInfantry;
    std::vector<bool> fullPasses;
    int32_t renderPipeline = -1;

private:
    void Note(const char* what) { trail_.push_back(std::to_string(m_id) + ":" + what); }
    std::vector<std::string>& trail_;
};

// Network packets between the phases, noted in the same trail.
struct PacketCounter : QuietLoading {
    explicit PacketCounter(std::vector<std::string>& trail) : trail_(trail) {}
    void ReceivePackets() override { trail_.push_back("packets"); }
    std::vector<std::string>& trail_;
};

class TickFixture : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        BattleMapLoaded = true;
        CurrentGameTime = 7200;
        ResetTick();
    }
    // The per-battle fields of the tick as a new battle starts them.
    static void ResetTick() {
        UnitList& list = TheUnitList;
        list.aiCursor = list.sightCursor = list.currentUnitId = -1;
        list.objectiveCountdown = 3600;
        list.beatCountdown = list.recordCountdown = 1800;
        list.beatPhase = 0;
        list.visibility = list.visibilitySq = FixedPos{};
        list.playerUnit = nullptr;
    }
    void TearDown() override {
        BattleMapLoaded = false;
        CurrentGameTime = 0;
        BattleFixture::TearDown();
    }
    // A scripted unit of the key at (x, y), appended to the roster.
    ScriptedUnit* Add(const char* key, int x = 2000, int y = 2000) {
        auto unit = std::make_unique<ScriptedUnit>(trail);
        std::string text = key;
        OobKey::Parse(text, unit->m_key);
        unit->Place(x, y);
        unit->m_menNow = 100;
        unit->m_attrLevel.assign(10, 5);
        ScriptedUnit* raw = unit.get();
        TheUnitList.AddUnit(std::move(unit));
        return raw;
    }
    static ScriptedUnit* At(int id) { return static_cast<ScriptedUnit*>(TheUnitList.GetUnit(id)); }
    int Count(const std::string& entry) const {
        int n = 0;
        for (const std::string& line : trail)
            n += line == entry;
        return n;
    }

    std::vector<std::string> trail;
};

} // namespace unittest
