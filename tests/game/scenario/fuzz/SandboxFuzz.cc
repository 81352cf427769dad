// Generates whole sandbox battles from a fuzzed master order of battle and
// fuzzed OBJECTIVES lines of the map. The first byte picks the battle type,
// size, balance, campaign map and whether the officer is drawn; the second
// the level's size and the objective count; the text before the first '|'
// is the master's rows, the rest the map's objectives.
#include "engine/core/QVEngine.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/log/GameLog.h"
#include "game/scenario/SandboxScenario.h"
#include "tests/game/scenario/SizedLevelLink.h"
#include "tests/support/FuzzGameRoot.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The small unit tables with a map and the sandbox's army settings.
const FuzzGameRoot& Root() {
    static const FuzzGameRoot root([](const FuzzGameRoot& files) {
        files.Write("Logistics/defines.ini", "[Defines]\nMainFormation=Column\n");
        files.Write("Maps/f.ini", "[Files]\nVDLFile=f.lvl\nCSVFile=f.csv\n"
                                  "[Settings]\nUnitPerYard=2\n");
        files.Write("Scenarios/SandBox/scen_Army1.ini", "[Init]\nWeather=3\n");
    });
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool logOpen = (OpenGameLog("/dev/null"), true);
    static SizedLevelLink link;
    static VariableStore variables;
    (void)logOpen;
    if (size < 2)
        return 0;
    const FuzzGameRoot& root = Root();
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    const size_t split = text.find('|');
    root.Write("OOBs/f.csv", "header\n" + text.substr(0, split));
    root.Write("Maps/f.csv",
               "TERRAIN TABLE OBJECTIVES\nName,X,Y\n" +
                   (split == std::string::npos ? std::string() : text.substr(split + 1)));
    const uint8_t pick = data[0];
    const int32_t levelSizes[] = {16384, 200000, 7, 150001};
    link.levelSize = levelSizes[data[1] & 3];
    InstallMapLevelLink(&link);
    App.variables = &variables;
    variables.SetLocal("$ranoobID", "f");
    variables.SetLocal("$ranmapID", "f");
    variables.SetLocal("$ranofficerID", pick & 0x40 ? "" : "A");
    variables.SetNumberLocal("#rantype", (pick & 3) + 1);
    variables.SetNumberLocal("#ransize", ((pick >> 2) & 3) + 1);
    variables.SetNumberLocal("#balance", (pick >> 4) & 1);
    variables.SetNumberLocal("#ranobjnumber", data[1] >> 2);
    variables.SetNumberLocal("#rantime", pick & 0x80 ? 90 : 0);
    IsCampaignMap = (pick >> 5) & 1;
    QV.math.RestartRandom();
    GenerateSandboxScenario(App);
    InstallMapLevelLink(nullptr);
    return 0;
}
