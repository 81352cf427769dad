// Builds both scenario officer lists over a fuzzed scenario: the text before
// the first '|' is its scenario.ini, the rest its scenario.csv, read over a
// small master order of battle and small unit tables.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/log/GameLog.h"
#include "tests/support/FuzzGameRoot.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const FuzzGameRoot& Root() {
    static const FuzzGameRoot root([](const FuzzGameRoot& files) {
        files.Write("OOBs/M.csv", "Label,ID,NAME1,NAME2,ARMY,CORPS,DIV,BGDE,REG,CMP,CLASS\n"
                                  "Unit,S1,a,,1,0,0,0,0,0,BRIG\nUnit,B1,b,,1,1,0,0,0,0,BRIG\n"
                                  "Unit,R1,c,,1,1,1,0,0,0,GUNS\nUnit,W1,d,,1,1,2,0,0,0,WAGON\n"
                                  "Unit,S2,e,,2,0,0,0,0,0,BRIG\nUnit,H2,f,,2,1,0,0,0,0,HORSE\n");
    });
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool logOpen = (OpenGameLog("/dev/null"), true);
    static VariableStore variables;
    (void)logOpen;
    const FuzzGameRoot& root = Root();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t split = text.find('|');
    root.Write("Scenarios/F/scenario.ini", text.substr(0, split));
    root.Write("Scenarios/F/scenario.csv",
               split == std::string::npos ? std::string() : text.substr(split + 1));
    variables.SetLocal("$scen", "F");
    std::vector<std::string> texts;
    std::vector<std::string> values;
    for (const char* token : {"&listscenofficers", "&listallscenofficers"}) {
        variables.BuildList(token, {"$scen"}, texts, values, -1);
        if (texts.size() != values.size() || App.quietLoading)
            std::abort();
    }
    return 0;
}
