// Feeds arbitrary command strings to the parser (with a small battle roster so
// that unit names, ids and location phrases resolve), to the key-binding split
// and back through CommandToString, whose output is parsed again.
#include "game/app/shared/CommandParser.h"
#include "tests/game/app/commands/FakeRoster.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct FuzzWorld {
    FakeRoster roster;
    FakeServices services;

    FuzzWorld() {
        services.roster = &roster;
        services.formations["LINE"] = 1;
        services.mapLocations["Bridge"] = 0;
        services.objectives = {FixedVec2::FromInts(10, 20)};
        for (const char* name : {"SMITH", "JONES", "BAKER"}) {
            FakeUnit& unit = roster.Add(name);
            unit.ownDestination = {FixedVec2::FromInts(unit.id * 100, 50),
                                   FixedVec2::FromInts(0, 1)};
            unit.destination = unit.ownDestination;
            unit.extent = {FixedPos::FromInt(5), FixedPos::FromInt(6), FixedPos::FromInt(7),
                           FixedPos::FromInt(8)};
        }
        roster.names["GHOST"] = 999;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzWorld world;
    world.services.debugLines.clear();
    if (size == 0)
        return 0;
    const int32_t issuer = static_cast<int8_t>(data[0]) % 5;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    GameCommand command = FreshGameCommand();
    if (ParseCommand(command, text, issuer, 1)) {
        GameCommand again = FreshGameCommand();
        ParseCommand(again, CommandToString(command), issuer, 1);
    }
    CommandDisplayText(command);

    std::vector<GameCommand> bound;
    ParseKeyBindingCommands(text, bound);
    for (const GameCommand& record : bound)
        CommandToString(record);
    return 0;
}
