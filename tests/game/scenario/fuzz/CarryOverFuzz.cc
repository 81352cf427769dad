// Loads arbitrary bytes as a carried-over state file over a small battle. A
// refused file leaves the battle's men and forts as they were; a taken one
// leaves every link on roster units; the archive is closed either way.
#include "game/foundation/env/StartupEnvironment.h"
#include "game/scenario/CarryOver.h"
#include "game/scenario/save/SaveArchive.h"
#include "tests/game/scenario/fuzz/FuzzBattle.h"

#include <cstdio>

namespace {

bool Setup() {
    LoadDemoRuleTables(VUX_CONTENT_DIR);
    fuzzbattle::MakeMap();
    CarryOverFolder = fuzzbattle::TempFolder("/tmp/vuxfuzz-carry-XXXXXX");
    App.carryOver = 2;
    App.carryOverMorale = App.carryOverFatigue = 1;
    App.carryOverCasPct = 0.5f;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    FILE* file = std::fopen((CarryOverFolder + "fuzz.NSC").c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    fuzzbattle::MakeBattle();
    FortLines.assign(1, FortLine{});
    if (!SerializeCarryOver("fuzz", false)) {
        if (TheUnitList.roster[1]->m_menNow != 500 || FortLines.size() != 1 ||
            FortLines[0].damage != 0)
            std::abort();
    }
    if (TheSaveArchive().IsOpen())
        std::abort();
    fuzzbattle::CheckLinks();
    return 0;
}
