// Lists of the user's files (saved games, campaigns, replays) and of the
// engine's display modes. Each file list reads its one folder through the
// wildcard listing; newest first orders by last-write time, ties by name, so
// that the rows never follow the directory's order.
#include "engine/core/QVDisplayModes.h"
#include "engine/core/QVEngine.h"
#include "game/app/shared/FrameServices.h"
#include "game/app/shared/GameApp.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/DiskFiles.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/scenario/Replay.h"
#include "game/scenario/save/SavedGame.h"
#include "game/screens/lists/ListBuilders.h"
#include "platform/win32/Files.h"

#include <algorithm>

namespace {

// One match of a folder listing. The write time is kept beside the name so that ListFolder can
// sort after the search handle is closed.
struct FolderFile {
    std::string name;
    // The two 32-bit halves of the Windows file time joined into one number, the high half shifted
    // up by 32, so a plain integer comparison gives the order in time. High 1 and low 5 make
    // 4294967301.
    uint64_t written = 0;
};

// The files (no folders) of the folder matching the wildcard name; by name,
// or newest first.
std::vector<FolderFile> ListFolder(const std::string& folder, const char* pattern,
                                   bool newestFirst) {
    std::vector<FolderFile> files;
    WIN32_FIND_DATAA record{};
    const HANDLE find = FindFirstFileA((folder + pattern).c_str(), &record);
    // A failed search, such as one with no match, skips the loop and FindClose, and the caller
    // gets an empty vector.
    if (find != INVALID_HANDLE_VALUE) {
        do {
            // The dot test drops "." and ".." and also any file whose name begins with a dot.
            if (!(record.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && record.cFileName[0] != '.')
                files.push_back(
                    {record.cFileName, uint64_t{record.ftLastWriteTime.dwHighDateTime} << 32 |
                                           record.ftLastWriteTime.dwLowDateTime});
        } while (FindNextFileA(find, &record));
        FindClose(find);
    }
    std::sort(files.begin(), files.end(), [&](const FolderFile& a, const FolderFile& b) {
        if (newestFirst && a.written != b.written)
            return a.written > b.written;
        // Reached when ordering by name or when two write times are equal. The comparison is by
        // character code, so "Zeta.sav" comes before "alpha.sav".
        return a.name < b.name;
    });
    return files;
}

std::string FileTime(const std::string& path) {
    std::string text;
    FormatFileTime(path, text);
    return text;
}

} // namespace

namespace lists {

void ScreenModes(ListRequest& request) {
    for (const Quorvane::QVVideoMode& mode : Quorvane::DisplayModes(QV)) {
        // Both minimums must hold: 1280x720 is dropped for its height although it is wide enough.
        if (mode.width < 1024 || mode.height < 768 || mode.bitsPerPixel != 32)
            continue;
        // The value is the row's number among the modes kept, taken before Add appends the text.
        // With 800x600, 1024x768 and 1280x1024, all at 32 bits, the last two get "0" and "1".
        request.Add(std::to_string(mode.width) + "x" + std::to_string(mode.height),
                    std::to_string(request.texts.size()));
    }
}

void SavedGames(ListRequest& request) {
    for (const FolderFile& file : ListFolder(GetSaveFolder(App), "*.sav", false))
        request.Add(file.name, file.name);
}

void SavedCampaigns(ListRequest& request) {
    // The row text joins its columns with a backslash, time first and then file name, while the
    // value stays the bare name without the folder.
    for (const FolderFile& file : ListFolder(CampaignFolder, "*.camp", true))
        request.Add(FileTime(CampaignFolder + file.name) + "\\" + file.name, file.name);
}

void Replays(ListRequest& request) {
    for (const FolderFile& file : ListFolder(ReplayFolder, "*.rep", true)) {
        std::string scenario;
        std::string map;
        // A replay whose information can't be read gets no row. The map name is filled by the call
        // but isn't shown.
        if (ReadReplayInfo(file.name, scenario, map))
            request.Add(FileTime(ReplayFolder + file.name) + "\\" + file.name + "\\" + scenario,
                        file.name);
    }
}

void SavedGamesWithHeaders(ListRequest& request) {
    for (const FolderFile& file : ListFolder(GetSaveFolder(App), "*.sav", true)) {
        std::string map;
        std::string scenario;
        std::string time;
        // The time shown comes from ReadSavedGameInfo, whereas the order comes from the file's
        // last write, so a copied or touched save may appear out of step with its text.
        if (ReadSavedGameInfo(App, file.name, map, scenario, time))
            request.Add(time + "\\" + file.name + "\\" + scenario, file.name);
    }
}

void SavedGamesOfScenario(ListRequest& request) {
    // Read once for the whole build. While a campaign is open the scenario filter is off and every
    // save found is listed.
    const bool campaign = ActiveFrameServices().CampaignOpen();
    for (const FolderFile& file : ListFolder(GetSaveFolder(App), "*.sav", false)) {
        std::string map;
        std::string scenario;
        std::string time;
        // The tests run left to right, so no save is read during a campaign. A save is skipped
        // only if its information was read and names another scenario; one that can't be read
        // keeps its row.
        if (!campaign && ReadSavedGameInfo(App, file.name, map, scenario, time) &&
            !EqualNoCase(scenario, CurrentScenarioName))
            continue;
        request.Add(file.name, file.name);
    }
}

} // namespace lists
