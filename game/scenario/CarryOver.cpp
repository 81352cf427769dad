/*
 * Writes the units and forts of an ended battle to a state file and reads them back for a later
 * one. Storing and loading share the global archive, whose carryOver flag is set just for the
 * duration of the call. A load keeps the stored units apart and remembers the forts, and only an
 * intact file reaches the roster.
 */
#include "game/scenario/CarryOver.h"

#include "game/app/shared/GameApp.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/CWReplacingFile.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/FileUtils.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/BattleMap.h"
#include "game/scenario/save/SaveArchive.h"
#include "game/scenario/save/UnitSection.h"
#include "game/scenario/save/WorldSections.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "platform/win32/Path.h"

#include <strings.h>
#include <tuple>

namespace {

constexpr const char* kStateExtension = ".nsc";

// The fort state a load may have to take back: the lines and, per brush,
// the holder and its garrison's men.
struct FortState {
    std::vector<FortLine> lines;
    std::vector<std::pair<int32_t, int32_t>> brushes;

    static FortState Take(const BattleMap& map) {
        FortState state;
        state.lines = FortLines;
        // A missing brush still gets an entry of zeros, so the indexes stay in step with the map's
        // brushes for Restore.
        for (const auto& brush : map.brushes)
            state.brushes.emplace_back(brush ? brush->holdingSide : 0,
                                       brush ? brush->garrisonMen : 0);
        return state;
    }
    void Restore(BattleMap& map) const {
        FortLines = lines;
        // Bounded by both lists, and null brushes are passed over; std::tie writes holder and
        // garrison from the stored pair.
        for (size_t i = 0; i < map.brushes.size() && i < brushes.size(); ++i)
            if (map.brushes[i])
                std::tie(map.brushes[i]->holdingSide, map.brushes[i]->garrisonMen) = brushes[i];
    }
};

bool Store(const std::string& path) {
    SaveArchive& archive = TheSaveArchive();
    CWReplacingFile file;
    if (!archive.Open(true, &file, path)) {
        Log("Carried-over state not written: %s cannot be opened", path.c_str());
        return false;
    }
    int32_t time = CurrentGameTime;
    // Time, units, forts: Load must read in this same order.
    archive.Int(time, 0);
    SerializeUnits(archive, TheUnitList);
    SerializeForts(archive, TheMap);
    return archive.Close();
}

void Refuse(const std::string& name) {
    Log("Invalid Scenario Saved Game: %s", name.c_str());
    const std::string text = "#{IDS_MP_MSG_00047} " + name;
    ShowMessageSinglePlayer(text.c_str());
}

bool Load(const std::string& name, const std::string& path) {
    SaveArchive& archive = TheSaveArchive();
    CWFile file;
    // No message for a file that does not open; Refuse is kept for files that opened but turned
    // out damaged.
    if (!archive.Open(false, &file, path))
        return false;
    // Read only to move the archive on to the units; the game clock is left as it is.
    int32_t storedTime = 0;
    archive.Int(storedTime, 0);
    // The stored units come apart from the roster; the section's casualty
    // sprites replace none of the battle's, whose own casualties go.
    std::vector<std::unique_ptr<CUnit>> stored;
    if (!archive.Failed())
        SerializeUnits(archive, TheUnitList, &stored);
    // Taken before the forts are read, because SerializeForts writes straight into the map while
    // the file may still prove damaged.
    const FortState forts = FortState::Take(TheMap);
    if (!archive.Failed())
        SerializeForts(archive, TheMap);
    archive.Close();
    if (!archive.IsIntact()) {
        forts.Restore(TheMap);
        stored.clear();
        Refuse(name);
        return false;
    }
    TheUnitList.ApplyCarryOver(stored);
    return true;
}

} // namespace

std::string CarryOverPath(const std::string& name) {
    if (!plat::IsBareFileName(name)) {
        Log("Carried-over state %s is not a plain file name", name.c_str());
        return {};
    }
    std::string path = CarryOverFolder + name;
    StripPackageExtension(path);
    const size_t length = std::char_traits<char>::length(kStateExtension);
    // The length test keeps the pointer arithmetic inside the string. "Hill" becomes "Hill.NSC",
    // while "Hill.nsc" stays as it is.
    if (path.size() < length ||
        strcasecmp(path.c_str() + path.size() - length, kStateExtension) != 0)
        path += ".NSC";
    return path;
}

bool SerializeCarryOver(const std::string& name, bool storing) {
    const std::string path = CarryOverPath(name);
    if (path.empty())
        return false;
    // Store and Load return here on failure too, so the flag is cleared again on each of their
    // return paths.
    TheSaveArchive().carryOver = true;
    const bool done = storing ? Store(path) : Load(name, path);
    TheSaveArchive().carryOver = false;
    return done;
}
