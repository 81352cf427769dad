/*
 * Routes the units' questions about script, session and selection through one global set of
 * replaceable hooks. The free functions at the end forward to `UnitServices`, whose defaults use
 * the battle script and the unit list and give fixed answers for the session. Swapping a hook
 * changes what its callers get until ResetUnitServices puts the defaults back.
 */
#include "game/units/UnitServices.h"

#include "game/app/shared/MpSession.h"
#include "game/foundation/log/GameLog.h"
#include "game/units/BattleScript.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

#include <set>

namespace {

void NotAvailable(const char* service) {
    // Keyed by the name's address: each name is one literal.
    static std::set<const char*> noted;
    // The insertion reports true for a new entry alone, so repeats stay silent.
    if (noted.insert(service).second)
        Log("%s is not available yet", service);
}

UnitServiceHooks DefaultServiceHooks() {
    UnitServiceHooks hooks;
    hooks.triggerScriptEvent = [](int32_t eventId, CUnit& unit) {
        return TheBattleScript.Trigger(eventId, unit.m_id, -1);
    };
    hooks.findTriggeredCommand = [](int32_t eventId) -> const GameCommand* {
        // The event keeps ownership of its command; callers get a plain pointer that lasts no
        // longer than the command does.
        const BattleEvent* event = TheBattleScript.FindTriggered(eventId);
        return event ? event->command.get() : nullptr;
    };
    // Without a session every command is local and no player holds a key.
    hooks.playerPercent = [](const OobKey&) {
        if (MpSession)
            NotAvailable("MpGetPlayerPercent");
        return 100;
    };
    hooks.isLocalCommand = [](const OobKey&) {
        if (MpSession)
            NotAvailable("MpIsLocalCommand");
        return true;
    };
    hooks.playerHoldsKey = [](const OobKey&) {
        if (MpSession)
            NotAvailable("MpFindPlayerByKey");
        return false;
    };
    hooks.startUnitPick = [](const GameCommand& command) { TheUnitList.StartPickCommand(command); };
    hooks.selectUnit = [](CUnit& unit) { TheUnitList.SelectUnit(unit); };
    hooks.showOrderText = [](const std::string& text) {
        NotAvailable("ShowOrderText");
        Log("%s", text.c_str());
    };
    hooks.retargetScript = [](int32_t oldId, int32_t newId, CUnit& replacement) {
        TheBattleScript.RetargetTimed(oldId, newId);
        // The replacement's pending events are looked up one by one; a command addressed to some
        // other unit keeps its id.
        for (const int32_t id : replacement.m_scriptEvent) {
            const BattleEvent* event = TheBattleScript.FindTriggered(id);
            if (event && event->command && event->command->unitId == oldId)
                event->command->unitId = static_cast<decltype(event->command->unitId)>(newId);
        }
    };
    hooks.publishPlayers = [] { NotAvailable("MpSetPlayerVariables"); };
    return hooks;
}

} // namespace

// The hook bodies touch the script and the unit list when called, not while this global is being
// built.
UnitServiceHooks UnitServices = DefaultServiceHooks();

void ResetUnitServices() {
    UnitServices = DefaultServiceHooks();
}

int32_t TriggerScriptEvent(int32_t eventId, CUnit& unit) {
    return UnitServices.triggerScriptEvent(eventId, unit);
}

const GameCommand* FindTriggeredCommand(int32_t eventId) {
    // Ids below 1 mean no event and never reach the hook, so a replacement hook need not handle
    // them.
    return eventId < 1 ? nullptr : UnitServices.findTriggeredCommand(eventId);
}

int32_t MpGetPlayerPercent(const OobKey& key) {
    return UnitServices.playerPercent(key);
}

bool MpIsLocalCommand(const OobKey& key) {
    return UnitServices.isLocalCommand(key);
}

bool MpFindPlayerByKey(const OobKey& key) {
    return UnitServices.playerHoldsKey(key);
}

void RetargetScriptEvents(int32_t oldId, int32_t newId, CUnit& replacement) {
    UnitServices.retargetScript(oldId, newId, replacement);
}
