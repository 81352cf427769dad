// The battle tick: one call per drawn frame runs the phases in their fixed
// order and keeps the countdowns of the objective survey, the beat and the
// battle recording.
#include "game/battle/UnitListTick.h"
#include "engine/core/CBench.h"
#include "engine/core/QVEngine.h"
#include "game/app/shared/FrameServices.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LanguageTags.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/BattleStateHash.h"
#include "game/battle/MapLocationViews.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/fixed/SaturatingFixed.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/BattleMap.h"
#include "game/map/CHex.h"
#include "game/map/MapDecor.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

#include <algorithm>
#include <cinttypes>
#include <utility>

namespace {

// The intervals count the ticks passed to UnitList::Update, not frames.
constexpr int32_t kSurveyInterval = 3600;
constexpr int32_t kBeatInterval = 1800;
constexpr int32_t kBeatPhases = 4;
constexpr int32_t kRecordInterval = 1800;
// Predefined variables: the weather level and the status text.
constexpr int kWeatherVariable = 8;
constexpr int kTimerVariable = 9;
constexpr int kVisibilityAttribute = 0;

// With no player unit yet, the selected one is taken, which may also be none. A kept unit that is
// out of play or hidden hands over to the unit its m_offshootId names. One step is made per call,
// so a chain of replacements takes several frames.
void KeepPlayerUnit(UnitList& list) {
    if (!list.playerUnit)
        list.playerUnit = list.GetSelectedUnit();
    CUnit* unit = list.playerUnit;
    if (!unit)
        return;
    if ((unit->m_outOfPlay || unit->m_hidden) && unit->m_offshootId > 0) {
        // A replacement id that names no unit keeps the current one.
        if (CUnit* next = list.GetUnit(unit->m_offshootId))
            list.playerUnit = next;
    }
    list.playerUnit->m_humanControlled = true;
}

// The survey is due when the countdown falls below zero; exactly 0 is still an ordinary frame,
// which expires objectives. With 10 left and 16 ticks it reaches -6: the countdown restarts at
// 3600 without carrying the 6 over, and the rows are made for SurveyObjectives to fill and
// HoldObjectives to read.
void StartSurvey(UnitList& list, TickFrame& frame) {
    if (frame.frozen)
        return;
    list.objectiveCountdown -= frame.ticks;
    if (list.objectiveCountdown >= 0) {
        if (TheMapLocations)
            ExpireObjectives(*TheMapLocations, frame.ticks);
        return;
    }
    list.objectiveCountdown = kSurveyInterval;
    frame.surveyFrame = true;
    if (!TheMapLocations)
        return;
    const int32_t open = CountOpenObjectives(*TheMapLocations);
    for (int32_t i = 0; i < open; ++i)
        frame.rows.push_back(SurveyRow{OpenObjectiveIndex(*TheMapLocations, i), {}});
}

// The beat stops at 0 and stays there until RunPhases restarts it late in the same frame, so the
// phases between can see it. The beat phase runs 0, 1, 2, 3 and back to 0.
void CountDownBeat(UnitList& list, const TickFrame& frame) {
    if (frame.frozen)
        return;
    list.beatCountdown -= frame.ticks;
    list.recordCountdown -= frame.ticks;
    if (list.beatCountdown < 1) {
        list.beatCountdown = 0;
        list.beatPhase = (list.beatPhase + 1) % kBeatPhases;
    }
}

// Opens the recording for this frame's rows; a file that cannot be opened
// gets no rows, and the countdown restarts all the same.
void StartRecording(UnitList& list) {
    if (!list.recordFile.Open(ActiveReplayPath, "at")) {
        Log("Battle recording %s could not be opened; rows not written", ActiveReplayPath.c_str());
        return;
    }
    list.recordFile.SeekEnd();
    if (TheMapLocations)
        WriteObjectiveLines(*TheMapLocations, list.recordFile);
}

// Also runs when the file could not be opened. The hash is taken after the units have moved but
// before this frame's sight pass.
void FinishRecording(UnitList& list) {
    list.recordFile.Close();
    list.recordCountdown = kRecordInterval;
    MpLog("%d,STATEHASH,%016" PRIx64 "\n", CurrentGameTime, BattleStateHash(list));
}

// The first matching case wins. Pause on the campaign map adds to the timer text, the other two
// cases replace it, and with no match the text is left alone.
void SetStatusText(const UnitList& list, const TickFrame& frame) {
    VariableStore* store = App.variables;
    if (!store)
        return;
    std::string text;
    if (frame.paused && frame.campaignMap)
        text = store->GetTextByIndex(kTimerVariable) + " #{IDS_Paused}";
    else if (frame.paused && ActiveFrameServices().ScreenFrameMode() == 0)
        text = "#{IDS_Paused}";
    else if (list.pendingPick)
        text = "#{IDS_Select_Unit}";
    else
        return;
    TranslateTags(text, false);
    store->SetTextByIndex(kTimerVariable, text);
}

// The visibility of the weather level, clamped to the levels the attribute
// has (saves and scenarios may set any number).
void ComputeVisibility(UnitList& list) {
    // Zero means not yet computed, so a later change of weather has no effect until visibilitySq
    // is zero again.
    if (list.visibilitySq != FixedPos{})
        return;
    const int32_t weather =
        App.variables ? App.variables->GetNumberByIndex(kWeatherVariable, 0) : 0;
    // std::clamp needs an upper bound not below the lower one, so an attribute without levels
    // gives 0 here, not -1. With 5 levels, weather 9 gives level 4 and weather -2 gives level 0.
    const int32_t top = std::max(App.unitAttributes->LevelCount(kVisibilityAttribute) - 1, 0);
    const int32_t level = std::clamp(weather, 0, top);
    list.visibility =
        FixedPos::FromInt(App.unitAttributes->LevelValue(kVisibilityAttribute, level));
    list.visibilitySq = FixedMulSaturated(list.visibility, list.visibility);
}

void HoldObjectives(const UnitList& list, const TickFrame& frame) {
    if (!frame.surveyFrame || frame.frozen || !TheMapLocations)
        return;
    const int32_t armies = std::min(list.sideCount, kSurveyArmies);
    for (const SurveyRow& row : frame.rows)
        UpdateObjectiveHold(*TheMapLocations, row.location, frame.ticks, armies, row.survey);
}

void RunPhases(UnitList& list, TickFrame& frame) {
    if (App.replayMode) {
        // The replay step comes first and then freezes the frame, so that the countdowns, thinking
        // and moving below do not add to it.
        list.StepReplay(frame.ticks);
        frame.frozen = true;
    }
    if (TheMapLocations)
        UpdateObjectiveVars(*TheMapLocations);
    StartSurvey(list, frame);
    list.aiCallCount = 0;
    CountDownBeat(list, frame);
    {
        CBench all("UnitList,Update All");
        tick::RunAiPass(list, frame);
        tick::MoveUnits(list, frame);
        tick::SurveyObjectives(list, frame);
    }
    // DrawUnits stamps the units afresh only in frames that are not frozen; a frozen frame must
    // not clear the grid either, or it would stay empty.
    if (!frame.frozen && TheHex)
        TheHex->ClearAll();
    {
        CBench bench("UnitList,Draw");
        frame.recordDue = list.recordCountdown <= 0 && !App.replayMode;
        if (frame.recordDue)
            StartRecording(list);
        tick::DrawUnits(list, frame);
    }
    if (frame.recordDue)
        FinishRecording(list);
    tick::ReceivePackets(frame);
    if (list.beatCountdown == 0 && !frame.frozen)
        list.beatCountdown = kBeatInterval;
    SetStatusText(list, frame);
    HoldObjectives(list, frame);
    // Must precede both sight passes, which measure against this visibility.
    ComputeVisibility(list);
    App.losCount = 0;
    // The campaign test comes first because Update marks every campaign frame as frozen.
    if (frame.campaignMap)
        tick::RunCampaignSightPass(list);
    else if (!frame.frozen)
        tick::RunSightPass(list, frame);
    CBench trees("UnitList,Tree Draw");
    if (TestMpServer.empty() && !TheMap.plainView && list.mapDecor)
        list.mapDecor->Draw(frame.ticks);
}

} // namespace

void UnitList::Update(int32_t ticks, bool paused) {
    if (!BattleMapLoaded)
        return;
    CBench all("UnitList,--ALL--");
    const int32_t pipeline = QV.settings.pipelineMode;
    if (pipeline != 1)
        QV.SetD3DPipeline(1);
    KeepPlayerUnit(*this);
    TickFrame frame;
    frame.ticks = ticks;
    frame.paused = paused;
    frame.campaignMap = IsCampaignMap != 0;
    frame.multiplayer = MpSession != nullptr;
    // An unfrozen frame therefore has at least 1 tick, and its countdowns cannot run backwards.
    frame.frozen = ticks < 1 || frame.campaignMap || paused;
    RunPhases(*this, frame);
    QV.SetD3DPipeline(pipeline);
    tick::ReceivePackets(frame);
}

void tick::ReceivePackets(const TickFrame& frame) {
    if (frame.multiplayer)
        ActiveFrameServices().ReceivePackets();
}
