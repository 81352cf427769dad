// Reads arbitrary text as a battlescript.csv over a roster of three named
// units (the first byte picks the multiplayer role and the draws), then runs
// the due events over a day of game time, raises every type for every unit
// and location, fires the units' pending events and the remaining queries.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpSession.h"
#include "game/foundation/files/CWMemFile.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/units/BattleScript.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "game/units/UnitServices.h"
#include "platform/win32/Random.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int32_t kUnits = 3;

void MakeRoster() {
    for (const char* name : {"A", "B", "C"}) {
        const int32_t id = TheUnitList.AddUnit(std::make_unique<CUnit>());
        TheUnitList.NameUnit(name, id);
    }
}

void Read(const uint8_t* data, size_t size) {
    auto* copy = static_cast<uint8_t*>(std::malloc(size + 1));
    std::memcpy(copy, data, size);
    CWMemFile file;
    file.Attach(copy, static_cast<uint32_t>(size), true);
    ReadBattleScript(file, TheBattleScript);
}

void Raise() {
    for (int32_t type = -1; type < kScriptEventSlots; ++type) {
        for (int32_t key = -1; key <= kUnits; ++key)
            TheBattleScript.Trigger(0, key, type);
    }
    for (int32_t id = 0; id < kUnits; ++id) {
        CUnit& unit = *TheUnitList.GetUnit(id);
        for (int32_t& pending : unit.m_scriptEvent) {
            TheBattleScript.GradeReached(pending, 1.0f);
            FindTriggeredCommand(pending);
            pending = TriggerScriptEvent(pending, unit);
        }
    }
}

void RunDay() {
    TheBattleScript.RetargetTimed(0, 1);
    for (int32_t hour = 0; hour <= 24; ++hour) {
        CurrentGameTime = hour * 1296000;
        TheBattleScript.RunDueEvents();
    }
    CurrentGameTime = INT32_MAX;
    TheBattleScript.RunDueEvents();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (OpenGameLog("/dev/null"), MakeRoster(), true);
    (void)ready;
    if (size == 0)
        return 0;
    MultiplayerPlayer player{(data[0] & 2) != 0};
    MultiplayerSession session;
    session.localPlayer = &player;
    MpSession = (data[0] & 1) ? &session : nullptr;
    plat::srand(data[0]);
    CurrentGameTime = 0;
    for (int32_t id = 0; id < kUnits; ++id)
        TheUnitList.GetUnit(id)->m_scriptEvent.fill(0);
    Read(data + 1, size - 1);
    Raise();
    RunDay();
    TheBattleScript.Clear();
    App.commandQueue.RunCommandQueue(false, false, 0);
    MpSession = nullptr;
    return 0;
}
