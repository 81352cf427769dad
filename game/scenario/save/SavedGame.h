// Saved games: a battle frozen in a file and resumed from it. The file is an
// archive file whose head identifies and configures the scenario and whose
// body is the game state. Loading reads the head, starts the scenario from
// it, and the scenario's level load reads the body from the same archive.
#pragma once

#include "game/foundation/oob/OobKey.h"

#include <cstdint>
#include <functional>
#include <string>

class CWReplacingFile;
struct GameApp;

// The running campaign's current battle as a saved game sees it.
struct CampaignBattleRef {
    std::string name;
    int32_t index = 0;
    uint32_t flags = 0;
};

// Campaign battles whose recorded time a save leaves alone.
inline constexpr uint32_t kCampaignBattleSettled = 0x400 | 0x800 | 0x1000;

// The parts a saved game reaches that live elsewhere: the scenario start,
// the sandbox campaign and the multiplayer session. The defaults log that
// they are not built; tests stand in.
struct SavedGameHooks {
    // Starts the scenario in a saved-game mode (1, 3 or 6), whose level load
    // reads the body (SerializeGameState); false when it cannot start.
    std::function<bool(const std::string& scenario, int32_t mode)> startScenario;
    // The running campaign's current battle; false when none.
    std::function<bool(CampaignBattleRef& battle)> campaignBattle;
    std::function<void(int32_t time)> setCampaignBattleTime;
    // Stores the campaign file.
    std::function<void()> storeCampaign;
    // Reopens a campaign at one of its battles.
    std::function<void(const std::string& name, int32_t battle)> openCampaign;
    // The local player's key in a multiplayer session.
    std::function<void(OobKey& key)> localPlayerKey;
};
extern SavedGameHooks SavedGameServices;
void ResetSavedGameServices();

// Start modes of a saved game's scenario.
inline constexpr int32_t kStartSavedGame = 1;
inline constexpr int32_t kStartSavedSandbox = 3;
inline constexpr int32_t kStartSavedMultiplayer = 6;

// The file of a saved game: the save folder and the name ("defsave.sav" for
// none), with ".SAV" unless it ends in ".sav" in any case. Empty, with a log
// line, for a name that is not a plain file name.
std::string SavedGamePath(const GameApp& app, const std::string& name);

// Stores the running battle under the name, or loads the named saved game.
// Storing: false when the file could not be written in full (the previous
// file stays). Loading: false, with nothing left loaded, when the file cannot
// be read, is damaged beyond its sum, names an unknown class or its scenario
// does not start; a file whose sum differs loads with the player on side 1.
bool SerializeSavedGame(GameApp& app, const std::string& name, bool storing);
// Loads the saved game at the path, as SerializeSavedGame loads by name.
bool LoadSavedGameFile(GameApp& app, const std::string& path);

// The store of SerializeSavedGame into the given file at the path.
bool StoreSavedGameFile(GameApp& app, CWReplacingFile& file, const std::string& path);

// The body in the archive's direction, then the archive closed. False when
// the archive failed.
bool SerializeGameState(GameApp& app);

// The head of one saved game for the load list: its map, its scenario and
// its file's last-write time. False for a name that is empty or not a plain
// file name, and for a file that cannot be read.
bool ReadSavedGameInfo(const GameApp& app, const std::string& name, std::string& mapName,
                       std::string& scenarioName, std::string& fileTime);
