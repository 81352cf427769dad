/*
 * Keeps the pending events of a scenario in two lists and turns them into queued commands.
 * RunDueEvents takes events from the timed list when the clock reaches them, and Trigger takes
 * them from the other list when something happens. Both remove an event before handing it to Fire,
 * which files it again as a timed event if it has a delay, and otherwise runs it. Random choice
 * and deletion are handled here and act on the lists; other valid commands go to the command
 * queue.
 */
#include "game/units/BattleScript.h"

#include "game/app/shared/CommandParser.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpQueueCommand.h"
#include "game/app/shared/MpSession.h"
#include "game/foundation/fixed/FixedPos.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/NumberText.h"
#include "game/units/CUnit.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

BattleScript TheBattleScript;

namespace {

// Takes the event at `index` out of its list.
BattleEventPtr TakeAt(std::vector<BattleEventPtr>& list, size_t index) {
    // The event leaves the list before it fires, because firing can insert into or erase from the
    // same list.
    BattleEventPtr event = std::move(list[index]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    return event;
}

} // namespace

// The command is allocated at once, since the code below dereferences it without a null test.
BattleEvent::BattleEvent() : command(std::make_unique<GameCommand>(FreshGameCommand())) {}

int32_t SaturatedTicks(int64_t ticks) {
    return static_cast<int32_t>(std::clamp<int64_t>(ticks, INT32_MIN, INT32_MAX));
}

bool BattleScript::Runs() {
    return !MpSession || MpCanEndForAll();
}

bool BattleScript::Keeps(const BattleEvent& event) {
    return !MpSession ||
           (event.command->code == CmdEndScenario && BattleEventTypeInMultiplayer(event.type));
}

// Adds at the end without sorting. RunDueEvents stops at the first event not yet due, so a timed
// event appended out of order waits behind later ones.
void BattleScript::Append(BattleEventPtr event, bool isTimed) {
    (isTimed ? timed : triggered).push_back(std::move(event));
}

// Events with equal times keep the order they came in: a new 20 among 10, 20, 20, 30 goes just
// before the 30.
void BattleScript::InsertTimed(BattleEventPtr event) {
    const auto later = std::find_if(timed.begin(), timed.end(), [&](const BattleEventPtr& other) {
        return other->time > event->time;
    });
    timed.insert(later, std::move(event));
}

void BattleScript::AddTimed(int32_t time, const GameCommand& command) {
    auto event = std::make_unique<BattleEvent>();
    event->id = NewId();
    event->type = kEvtTime;
    event->key = -1;
    event->time = time;
    *event->command = command;
    if (Keeps(*event))
        InsertTimed(std::move(event));
}

void BattleScript::RunDueEvents() {
    if (!Runs())
        return;
    size_t index = 0;
    while (index < timed.size()) {
        // The list is in time order, so nothing after this event is due either.
        if (timed[index]->time > CurrentGameTime)
            return;
        if (timed[index]->type != kEvtTime) {
            ++index;
            continue;
        }
        // The index stays put, as the next event has moved into its place. An event with a delay
        // returns to the list with a later time and does not fire again in this pass.
        Fire(TakeAt(timed, index));
    }
}

void BattleScript::Fire(BattleEventPtr event) {
    if (!event || !Runs() || !Keeps(*event))
        return;
    // Tested before the command code, so random choice and deletion can be delayed too. A delay of
    // 300 at time 1000 makes a timed event for 1300; clearing the delay lets it run then.
    if (event->delay > 0) {
        event->time = SaturatedTicks(int64_t{CurrentGameTime} + event->delay);
        event->delay = 0;
        event->type = kEvtTime;
        InsertTimed(std::move(event));
        return;
    }
    const int32_t code = event->command->code;
    // The script carries out these two commands itself; codes outside the vocabulary fall through
    // and are dropped.
    if (code == CmdRanEvt)
        FireRandom(*event);
    else if (code == CmdDelEvt)
        FireDelete(*event);
    else if (code >= 0 && code < CommandCount)
        Dispatch(*event);
}

// The command's first text is a name stem and its second the number of choices. With "ambush" and
// "3", a draw of 2 fires the evtran event named "ambush2"; if no such event is pending, nothing
// happens. The depth test comes first, so a dropped command draws nothing.
void BattleScript::FireRandom(const BattleEvent& event) {
    if (ranevtDepth >= kMaxRanevtDepth) {
        Log("Battlescript: ranevt %d nested deeper than %d levels dropped", event.id,
            kMaxRanevtDepth);
        return;
    }
    const int32_t count = DecimalToInt(CommandTextOf(event.command->text2).c_str());
    const int32_t drawn = LoggedRand(1, count, 22);
    const std::string sought = CommandTextOf(event.command->text) + std::to_string(drawn);
    const auto match =
        std::find_if(triggered.begin(), triggered.end(), [&](const BattleEventPtr& other) {
            return other->type == kEvtRan && other->name == sought;
        });
    if (match == triggered.end())
        return;
    ++ranevtDepth;
    // Type -1 limits the search to the id.
    Trigger((*match)->id, -1, -1);
    --ranevtDepth;
}

// Rebuilds the command from its two texts, for the same unit, and removes the first timed event
// whose command is identical byte for byte. The time of that event does not matter, and triggered
// events are left alone.
void BattleScript::FireDelete(const BattleEvent& event) {
    const std::string text =
        CommandTextOf(event.command->text) + ":" + CommandTextOf(event.command->text2);
    GameCommand fresh = FreshGameCommand();
    fresh.unitId = event.command->unitId;
    ParseCommand(fresh, text, -1, -1);
    const auto match = std::find_if(timed.begin(), timed.end(), [&](const BattleEventPtr& other) {
        return std::memcmp(other->command.get(), &fresh, sizeof fresh) == 0;
    });
    if (match != timed.end())
        timed.erase(match);
}

void BattleScript::Dispatch(const BattleEvent& event) {
    LogEndReason(event);
    if (MpSession)
        MpQueueCommand(*MpSession, *event.command);
    else
        App.QueueCommands(1, event.command.get());
}

// One walk finds the event, fires it with its evtcont followers, then looks on for the next of the
// same type. If events 5 and 9 share a type and unit 7, and one evtcont follows event 5,
// Trigger(5, 7, -1) fires two events and returns 9.
int32_t BattleScript::Trigger(int32_t id, int32_t key, int32_t type) {
    if ((id < 1 && type < 0) || !Runs())
        return 0;
    bool fired = false;
    bool chainOpen = false;
    int32_t firedType = -1;
    // Firing may change the list (a nested "ranevt"): the index is checked
    // against its size at every step.
    for (size_t index = 0; index < triggered.size();) {
        BattleEvent& event = *triggered[index];
        if (!Keeps(event)) {
            triggered.erase(triggered.begin() + static_cast<std::ptrdiff_t>(index));
            continue;
        }
        // The chain holds just while evtcont events follow without a gap; the first other event
        // closes it.
        if (fired && chainOpen && event.type == kEvtCont) {
            Fire(TakeAt(triggered, index));
            continue;
        }
        chainOpen = false;
        if (fired) {
            if (event.type == firedType && event.command->unitId == key)
                return event.id;
            ++index;
            continue;
        }
        const bool matches = event.id == id || (type >= 0 && event.type == type &&
                                                (event.key == key || event.command->unitId == key));
        if (!matches) {
            ++index;
            continue;
        }
        // Read before firing, because the `event` reference is dead once TakeAt has removed the
        // event.
        firedType = event.type;
        fired = true;
        chainOpen = true;
        Fire(TakeAt(triggered, index));
    }
    return 0;
}

// The list still owns the event, so the pointer must not be kept across a call that may fire or
// clear events.
BattleEvent* BattleScript::FindTriggered(int32_t id) const {
    if (id < 1)
        return nullptr;
    for (const BattleEventPtr& event : triggered) {
        if (event->id == id)
            return event.get();
    }
    return nullptr;
}

bool BattleScript::GradeReached(int32_t id, float grade) const {
    const BattleEvent* event = FindTriggered(id);
    if (!event || event->type != kEvtGrade)
        return false;
    const GameCommand& command = *event->command;
    const FixedVec2 point = command.point;
    // The X of the command's point serves as the threshold here; a grade equal to it counts as
    // reached.
    return grade >= static_cast<float>(static_cast<double>(point.x.raw) / FixedPos::One);
}

void BattleScript::RetargetTimed(int32_t oldId, int32_t newId) {
    for (BattleEventPtr& event : timed) {
        if (event->command->unitId == oldId)
            event->command->unitId = newId;
    }
}

// nextId is left alone, so NewId does not hand out an earlier id again.
void BattleScript::Clear() {
    timed.clear();
    triggered.clear();
}
