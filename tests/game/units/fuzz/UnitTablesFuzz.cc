// Reads arbitrary text as one of the unit tables (the first byte picks which
// and the uniform level) over small well-formed copies of the other two, then
// finds and completes every class with its sprite sets and related classes.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/Options.h"
#include "game/foundation/files/CWMemFile.h"
#include "game/foundation/log/GameLog.h"
#include "game/units/AiCallbackTable.h"
#include "game/units/UnitTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const kModels = "h\nA,B,,,,,,,,,,,,C,\nB,A\nC,,,,,,,,,,,,,A,B\n";
const char* const kTypes = "h\nINF,1\nCAV,2,,,1,2,3,4,5,6,7,8,9,10,11,12,13,14\n";
const char* const kClasses = "h\nLINE,INF,MOUNT,LINE,1,2,3,A,B,C,,,,,,,,,,,,,C,t,t,t,t,x,y\n"
                             "MOUNT,CAV,LINE,,0.5,,,B\n";

// A memory file holding a copy of the bytes.
void Attach(CWMemFile& file, const void* data, size_t size) {
    auto* copy = static_cast<uint8_t*>(std::malloc(size + 1));
    std::memcpy(copy, data, size);
    file.Attach(copy, static_cast<uint32_t>(size), true);
}

void ReadCopy(UnitTypeRegistry& registry, int which, const void* data, size_t size,
              VuxAiCallbackTable& table) {
    CWMemFile file;
    Attach(file, data, size);
    if (which == 0)
        registry.ReadModelCopy(file);
    else if (which == 1)
        registry.ReadTypeCopy(file, table);
    else
        registry.ReadClassCopy(file);
    file.Close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool logOpen = (OpenGameLog("/dev/null"), true);
    (void)logOpen;
    if (size == 0)
        return 0;
    App = GameApp{};
    UnitsPerYard = FixedPos::FromInt(16);
    FindOption("uniformlvl")->value = data[0] / 3 % 4;
    const int which = data[0] % 3;
    VuxAiCallbackTable table;
    BuildAiCallbackTable(table);
    UnitTypeRegistry registry;
    const char* fixed[] = {kModels, kTypes, kClasses};
    for (int file = 0; file < 3; ++file) {
        if (file == which)
            ReadCopy(registry, file, data + 1, size - 1, table);
        else
            ReadCopy(registry, file, fixed[file], std::strlen(fixed[file]), table);
    }
    for (const auto& [name, unitClass] : registry.classes) {
        registry.FindClass(name, data[0] & 1, true);
        unitClass->ArmCode();
        UnitClassType::ParseRowWithoutSprites(*unitClass);
    }
    return 0;
}
