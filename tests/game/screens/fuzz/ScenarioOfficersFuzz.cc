// Builds both scenario officer lists over a fuzzed scenario: the text before
// the first '|' is its scenario.ini, the rest its scenario.csv, read over a
// small master order of battle and small unit tables.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A game folder made once per run and removed when the run ends.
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
        WriteFile(base / "OOBs/M.csv",
                  "Label,ID,NAME1,NAME2,ARMY,CORPS,DIV,BGDE,REG,CMP,CLASS\n"
                  "Unit,S1,a,,1,0,0,0,0,0,BRIG\nUnit,B1,b,,1,1,0,0,0,0,BRIG\n"
                  "Unit,R1,c,,1,1,1,0,0,0,GUNS\nUnit,W1,d,,1,1,2,0,0,0,WAGON\n"
                  "Unit,S2,e,,2,0,0,0,0,0,BRIG\nUnit,H2,f,,2,1,0,0,0,0,HORSE\n");
        std::filesystem::create_directories(root_ / "User");
        GameFolder = (root_ / "Game").string() + "/";
        UserDataFolder = (root_ / "User").string() + "/";
        ScanContentSources(false, true);
    }
    ~GameRoot() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::filesystem::path Scenario() const { return root_ / "Game/Base/Scenarios/F"; }

private:
    std::filesystem::path root_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool logOpen = (OpenGameLog("/dev/null"), true);
    static VariableStore variables;
    (void)logOpen;
    static const GameRoot root;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t split = text.find('|');
    WriteFile(root.Scenario() / "scenario.ini", text.substr(0, split));
    WriteFile(root.Scenario() / "scenario.csv",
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
