// Generates whole sandbox battles from a fuzzed master order of battle and
// fuzzed OBJECTIVES lines of the map. The first byte picks the battle type,
// size, balance, campaign map and whether the officer is drawn; the second
// the level's size and the objective count; the text before the first '|'
// is the master's rows, the rest the map's objectives.
#include "engine/core/QVEngine.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/scenario/SandboxScenario.h"
#include "tests/game/scenario/SizedLevelLink.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A game folder with small unit tables and a map, made once per run and
// removed when the run ends.
class GameRoot {
public:
    GameRoot() {
        std::string name = (std::filesystem::temp_directory_path() / "vuxfuzz-XXXXXX").string();
        root_ = ::mkdtemp(name.data()) ? name : std::string();
        const std::filesystem::path base = root_ / "Game/Base";
        WriteFile(base / "Logistics/unitmodel.csv", "name\n");
        WriteFile(base / "Logistics/unittype.csv",
                  "name,arm\nINF,1\nCAV,2\nART,3\nWAG,4\nCOUR,5\n");
        WriteFile(base / "Logistics/unitglobal.csv",
                  "name,type\nLINE,INF\nHORSE,CAV\nGUNS,ART\nWAGON,WAG\nRIDER,COUR\nBRIG,INF\n");
        WriteFile(base / "Logistics/defines.ini", "[Defines]\nMainFormation=Column\n");
        WriteFile(base / "Maps/f.ini", "[Files]\nVDLFile=f.lvl\nCSVFile=f.csv\n"
                                       "[Settings]\nUnitPerYard=2\n");
        WriteFile(base / "Scenarios/SandBox/scen_Army1.ini", "[Init]\nWeather=3\n");
        std::filesystem::create_directories(root_ / "User");
        GameFolder = (root_ / "Game").string() + "/";
        UserDataFolder = (root_ / "User").string() + "/";
        ScanContentSources(false, true);
    }
    ~GameRoot() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::filesystem::path Base() const { return root_ / "Game/Base"; }

private:
    std::filesystem::path root_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool logOpen = (OpenGameLog("/dev/null"), true);
    static SizedLevelLink link;
    static VariableStore variables;
    (void)logOpen;
    if (size < 2)
        return 0;
    static const GameRoot root;
    const std::filesystem::path base = root.Base();
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    const size_t split = text.find('|');
    WriteFile(base / "OOBs/f.csv", "header\n" + text.substr(0, split));
    WriteFile(base / "Maps/f.csv",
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
