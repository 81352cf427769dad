// The command record and the battle script's pending events. A command
// loaded from a file never touches files or ends the program: a code outside
// the vocabulary or of the file class reads as -1.
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameCommand.h"
#include "game/foundation/log/GameLog.h"
#include "game/scenario/save/SaveFields.h"
#include "game/units/BattleScript.h"

#include <algorithm>
#include <cstring>

using namespace SaveFields;

namespace {

constexpr int32_t kEventTypes = 17;
constexpr int32_t kMaxEvents = 1 << 16;
// Id, time, type, key, delay, name and the command.
constexpr uint32_t kEventBytes = 3 * 4 + 2 + 4 + kNameSize + kCommandBytes;

int32_t LoadedCode(int32_t code) {
    if (code >= 0 && code < CommandCount && CommandClassOf(code) != CommandClass::File)
        return code;
    Log("Saved command code %d is refused", code);
    return -1;
}

// The command's fields are packed: each goes through a copy.
int32_t Int32Field(SaveArchive& archive, int32_t value) {
    archive.Int(value, 0);
    return value;
}

// The list's events; loading appends the events of a known type.
void SerializeEvents(SaveArchive& archive, std::vector<BattleEventPtr>& events) {
    auto count = static_cast<int32_t>(events.size());
    if (!Count(archive, count, kMaxEvents, kEventBytes))
        return;
    if (archive.storing) {
        for (BattleEventPtr& event : events)
            event->Serialize(archive);
        return;
    }
    for (int32_t i = 0; i < count && !archive.Failed(); ++i) {
        auto event = std::make_unique<BattleEvent>();
        event->Serialize(archive);
        if (archive.Failed())
            return;
        if (event->type >= 0 && event->type < kEventTypes)
            events.push_back(std::move(event));
        else
            Log("Saved battle event %d of type %d is dropped", event->id, event->type);
    }
}

} // namespace

void GameCommand::Serialize(SaveArchive& archive) {
    unitId = Int32Field(archive, unitId);
    int32_t loadedCode = code;
    archive.Int(loadedCode, 0);
    if (!archive.storing && !archive.Failed())
        code = LoadedCode(loadedCode);
    arg = Int32Field(archive, arg);
    uint32_t bits = flags;
    UInt(archive, bits);
    flags = bits;
    FixedVec2 first = point;
    FixedVec2 second = point2;
    FixedPos value = amount;
    Vec2(archive, first);
    Vec2(archive, second);
    Fixed(archive, value);
    point = first;
    point2 = second;
    amount = value;
    aux1 = Int32Field(archive, aux1);
    aux2 = Int32Field(archive, aux2);
    aux3 = Int32Field(archive, aux3);
    spare = Int32Field(archive, spare);
    char field[CommandTextSize];
    std::memcpy(field, text, sizeof field);
    Name(archive, field);
    std::memcpy(text, field, sizeof field);
    std::memcpy(field, text2, sizeof field);
    Name(archive, field);
    std::memcpy(text2, field, sizeof field);
}

void BattleEvent::Serialize(SaveArchive& archive) {
    archive.Int(id, 0);
    archive.Int(time, 0);
    archive.Int(type, 0);
    Int16(archive, key);
    archive.Int(delay, 0);
    Name(archive, name);
    command->Serialize(archive);
}

void BattleScript::Serialize(SaveArchive& archive) {
    if (!archive.storing)
        Clear();
    SerializeEvents(archive, triggered);
    SerializeEvents(archive, timed);
    // A script read only in part is no script at all.
    if (!archive.storing && archive.Failed())
        Clear();
    // New events take ids above every loaded one.
    for (const auto* events : {&triggered, &timed})
        for (const BattleEventPtr& event : *events)
            nextId = std::max(nextId, event->id + 1);
}
