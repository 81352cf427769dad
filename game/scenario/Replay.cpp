/*
 * Writes the header of a battle recording, copies the recording to a dated file and starts the
 * playback of such a file. The header is read by line position: ReadReplayInfo and PlayReplay take
 * the version, scenario and map lines, and LoadReplayUnits goes on with the start time and
 * difficulty. PlayReplay therefore leaves its file open in ReplayPlaybackFile, standing behind the
 * map line, when it starts the scenario. A change to the order in HeaderText has to be made in
 * those readers too.
 */
#include "game/scenario/Replay.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/ScenarioGlobals.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/CWReplacingFile.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/FileUtils.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/text/FormatString.h"
#include "game/foundation/text/GameTime.h"
#include "game/scenario/ReplayFile.h"
#include "game/scenario/save/SavedGame.h"
#include "platform/win32/Path.h"

#include <algorithm>

namespace {

std::string KeyText(const OobKey& key) {
    std::string text;
    OobKey::PrependTo(text, key);
    return text;
}

// A player's name between the header's double quotes: a quote would end it
// early and a line break start a new header line.
std::string QuotedName(std::string name) {
    std::replace(name.begin(), name.end(), '"', '\'');
    // Pairs go first, so that a carriage return with its line feed becomes one space and not two.
    StrReplaceAll(name, "\r\n", " ");
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return "\"" + name + "\"";
}

std::string HeaderText(const GameApp& app) {
    const OptionRow* difficulty = FindOption("difficulty");
    std::string text = "1.00\n" + CurrentScenarioName + "\n" + CurrentMapName + "\n" +
                       std::to_string(ScenarioStartTime) + "\n" +
                       std::to_string(difficulty ? difficulty->value : 0) + "\n";
    if (MpSession) {
        for (const MpPlayer& player : MpSession->players)
            text += "MP," + KeyText(player.key) + QuotedName(player.name) + "\n";
    } else {
        text += "SP," + KeyText(app.playerKey) + "\n";
    }
    // This line has the shape of a recorded row: time, six key levels, 1 as the id and ME as the
    // marker. On playback ReplayReader opens a snapshot for it and takes the player's key from it.
    text += std::to_string(CurrentGameTime) + "," + KeyText(app.playerKey) + "1,ME,\n";
    return text;
}

bool CopyFile(CWFile& from, const std::string& to) {
    CWReplacingFile out;
    if (!out.Open(to, "wb"))
        return false;
    char buffer[16384];
    for (uint32_t got = 0; (got = from.Read(buffer, sizeof buffer)) > 0;) {
        if (!out.Write(buffer, got)) {
            // Half a copy must not be kept as a replay, so the output is given up instead of
            // closed.
            out.Abandon();
            return false;
        }
    }
    // Buffered bytes may be written as late as the close, so a failing Close counts as a failed
    // copy.
    return out.Close() == 0;
}

} // namespace

// One handle is shared by PlayReplay, which fills it, and LoadReplayUnits, which reads the file
// and resets it.
std::unique_ptr<CWFile>& ReplayPlaybackFile() {
    static std::unique_ptr<CWFile> file;
    return file;
}

std::unique_ptr<CWFile> OpenReplayFile(const std::string& name) {
    // The name is joined to ReplayFolder below, and a path inside it could lead out of that
    // folder.
    if (name.empty() || !plat::IsBareFileName(name)) {
        Log("Replay %s is not a plain file name", name.c_str());
        return nullptr;
    }
    auto file = std::make_unique<CWFile>();
    if (!file->Open(ReplayFolder + name, "rt"))
        return nullptr;
    // A file of exactly 67108864 bytes is still accepted.
    if (file->Size() > kMaxReplayBytes) {
        Log("Replay %s is larger than %u bytes; not read", name.c_str(), kMaxReplayBytes);
        return nullptr;
    }
    return file;
}

bool NextReplayLine(CWFile& file, std::string& line) {
    while (!file.AtEnd()) {
        file.ReadLine(line);
        if (line.size() <= kMaxReplayLine)
            return true;
    }
    // Callers that ignore the result get empty text, which LoadReplayUnits reads as 0.
    line.clear();
    return false;
}

void BeginReplayRecording(GameApp& app) {
    // With the old recording gone first, a failed open does not leave the last battle's rows for
    // SaveReplay to copy.
    DeleteFileForced(ActiveReplayPath);
    CWFile file;
    if (!file.Open(ActiveReplayPath, "wt")) {
        Log("Battle recording %s could not be written", ActiveReplayPath.c_str());
        return;
    }
    file.WriteText(HeaderText(app));
    file.Close();
}

void FormatReplayPath(std::string& out, const std::string& folder, const std::string& scenario,
                      const std::string& name) {
    out = folder + scenario + "-" + name + ".rep";
}

bool SaveReplay() {
    if (!plat::IsBareFileName(CurrentScenarioName)) {
        Log("Replay not kept: scenario %s is not a plain file name", CurrentScenarioName.c_str());
        return false;
    }
    std::string date;
    FormatLocalDateTime(date);
    // Windows allows neither character in a file name; 12:30 becomes 1230.
    std::erase_if(date, [](char c) { return c == '/' || c == ':'; });
    std::string path;
    FormatReplayPath(path, ReplayFolder, CurrentScenarioName, date);
    CWFile from;
    if (!from.Open(ActiveReplayPath, "rb") || !CopyFile(from, path)) {
        Log("Replay not kept: %s could not be copied to %s", ActiveReplayPath.c_str(),
            path.c_str());
        return false;
    }
    return true;
}

bool ReadReplayInfo(const std::string& name, std::string& scenario, std::string& map) {
    const std::unique_ptr<CWFile> file = OpenReplayFile(name);
    if (!file)
        return false;
    // The version line is read into scenario and at once overwritten by the next line.
    NextReplayLine(*file, scenario);
    NextReplayLine(*file, scenario);
    NextReplayLine(*file, map);
    return true;
}

bool PlayReplay(GameApp&, const std::string& name) {
    std::unique_ptr<CWFile>& playback = ReplayPlaybackFile();
    // Closes an earlier playback before the next file is opened; the assignment alone would close
    // it afterwards.
    playback.reset();
    playback = OpenReplayFile(name);
    if (!playback)
        return false;
    std::string scenario;
    std::string map;
    NextReplayLine(*playback, scenario);
    NextReplayLine(*playback, scenario);
    NextReplayLine(*playback, map);
    if (!plat::IsBareFileName(scenario) || !plat::IsBareFileName(map)) {
        Log("Replay %s names no plain scenario and map", name.c_str());
        // Without this, LoadReplayUnits would find an open file for a refused replay.
        playback.reset();
        return false;
    }
    CurrentScenarioName = scenario;
    CurrentMapName = map;
    return SavedGameServices.startScenario(scenario, kStartReplay);
}
