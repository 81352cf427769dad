// The application object: one record that every part of the game reaches
// through the global `App`: frame timing and the two kinds of ticks, the UI
// variable store, the command queue, the layout registry, the main window and
// the device settings, the text-entry lines, the frame's battle and pause
// state, the rule tables of the units, the switches and the quit request.
#pragma once

#include "game/app/shared/CommandQueue.h"
#include "game/foundation/oob/OobKey.h"
#include "platform/win32/WinUser.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Arsenal;
class ArtyTables;
class FormationTable;
class StateTables;
class UnitAttributeTable;
class VariableStore;
class CMainWnd;
class SandboxCampaignBattle;
class MapLocationSet;
struct LayoutRegistry;

// The cursor kinds that have a file; 8 asks for the current kind again and
// -1 forgets the cached cursors.
inline constexpr int32_t kCursorKinds = 7;
inline constexpr int32_t kCurrentCursor = 8;
inline constexpr int32_t kForgetCursors = -1;

struct GameApp {
    GameApp();
    GameApp(GameApp&&) noexcept;
    GameApp& operator=(GameApp&&) noexcept;
    ~GameApp();

    // Pausing is refused in a multiplayer session; resuming on the campaign
    // map waits until the campaign may resume. Resuming ends the pause key's
    // pause.
    void SetPaused(bool pause);
    // The pause key: pauses or resumes, and a pause it makes outlasts the
    // pausing screens and windows opened and closed meanwhile.
    void TogglePauseKey();
    // A pausing window closed: the game stays paused while `stillPausing`
    // (another pausing window is on top) or while the pause key's pause
    // holds.
    void EndWindowPause(bool stillPausing);
    // Appends copies of `count` records to the command queue.
    void QueueCommands(int32_t count, const GameCommand* records) {
        commandQueue.QueueCommands(count, records);
    }
    // A command for a later game time waits among the battle script's timed
    // events; one for now or the past is queued at once.
    void QueueCommandAt(int32_t time, const GameCommand& command);
    // The cursor of a kind (see the constants above), given to the device
    // when the kind changes.
    HCURSOR SetCursorKind(int32_t kind);
    // After the main loop: music, queue, screens, GUI, engine, sound, texts,
    // window, in that order.
    void Shutdown();
    int RunMainLoop();
    // One pass of the main loop; false when it found the quit flag set.
    bool RunPass();
    // A printf-style line for the debug list and the game log.
    [[gnu::format(printf, 2, 3)]] void AddDebugLine(const char* format, ...);
    // One line of loading progress drawn over the loading screen and logged;
    // nothing while a battle runs.
    void ShowLoadingText(const char* text, bool noLog = false);
    void PlayMusic(const std::string& name, bool restart);
    void StopMusic();
    bool IsPlayerKey(const OobKey& key) const;

    // --- Scenario start and level load ---
    // Starts the named scenario of the kind (see scenarioKind); `key`, when
    // given, is the unit the player commands. True when the level loaded.
    bool StartScenario(const std::string& name, int32_t kind, const OobKey* key = nullptr);
    // Builds the battle of a started scenario; `carryOverFrom` names the
    // scenario whose carried-over result it starts from (empty for none).
    bool LoadLevel(int32_t kind, const std::string& carryOverFrom);
    // Ends the battle; with `toMenu` the main menu opens.
    void UnloadLevel(bool toMenu);
    // Frees the rule tables and, with `rebuild`, builds them again in the
    // order the AI plug-ins rely on.
    void ReloadRuleTables(bool rebuild);

    // --- Frame timing ---
    int32_t cursorKind = 0;
    int32_t framesCounted = 0;
    int32_t fps = 0;
    bool replayMode = false;
    bool paused = false;
    // The pause is the pause key's own: only resuming ends it.
    bool keyPause = false;
    // The campaign map's game speed: 10 is normal speed.
    int32_t gameSpeed = 10;
    // System tick count at the start of the current main-loop pass.
    DWORD lastTickCount = 0;
    int32_t fpsTicks = 0;
    int64_t totalRealTicks = 0;
    // Wall-clock ticks of this pass (360 a second) and the game ticks this
    // frame advances game time by (0 while paused).
    int32_t realTicks = 0;
    int32_t frameTicks = 0;
    int32_t autosaveIndex = 0;
    int32_t autosaveCountdown = 0;
    // The previous pass found the window minimised.
    bool minimisedPass = false;

    // --- Texts and lists ---
    // The result of GetLocalizedText, overwritten by the next call.
    std::string textBuffer;
    CommandQueue commandQueue;
    std::string musicName;
    std::array<HCURSOR, kCursorKinds> cursors{};
    // Typed characters (below 256) and key presses (255 + virtual key).
    std::vector<int32_t> messageInput;
    std::array<int32_t, 10> unitHotkeys{};
    std::vector<std::string> toolTipLines;
    std::vector<std::string> debugLines;
    // The texts of the chat line and the command console.
    std::string chatText;
    std::string consoleText;

    // --- Window and device settings ---
    // The client size of the main window.
    int32_t width = 1024;
    int32_t height = 768;
    int32_t winX = 0;
    int32_t winY = 0;
    int32_t antiA = 2;
    int32_t anso = 4;
    int32_t mipMaps = -1;
    int32_t natServPort = 61111;
    std::string natServIP;
    HINSTANCE hInstance = nullptr;
    HWND mainWnd = nullptr;
    std::unique_ptr<CMainWnd> mainWindow;
    // The layout windows; replaced whole when the GUI restarts.
    std::unique_ptr<LayoutRegistry> layoutRegistry;
    // The one UI variable store, made at start-up (ownedVariables) or given
    // by tests.
    VariableStore* variables = nullptr;
    std::unique_ptr<VariableStore> ownedVariables;

    // --- Scenario state ---
    // How the running scenario was started: 0 a scenario, 1, 3 and 6 a saved
    // game (single, sandbox, multiplayer), 2 a sandbox battle, 4 a replay, 5
    // the sandbox campaign's strategic map.
    int32_t scenarioKind = 0;
    // The scenario's carry-over settings (its "SandBox" value is `sandBox`
    // below); the casualty share is a fraction.
    int32_t carryOver = 0;
    int32_t carryOverMorale = 0;
    int32_t carryOverMoraleValue = 0;
    int32_t carryOverFatigue = 0;
    int32_t carryOverFatigueValue = 0;
    int32_t carryOverDead = 0;
    float carryOverCasPct = 0.0f;
    // The sandbox campaign whose battle runs (empty when none) and its
    // battle's index.
    std::string campaignName;
    int32_t campaignBattleIndex = 0;
    // Set once a battle (started or loaded) runs.
    bool battleRunning = false;
    OobKey playerKey;
    int32_t followUnit = 0;
    int32_t strategicAI = 1;
    int32_t failGrade = -100000;
    // The scenario's sandbox battle size ("SandBoxSize").
    int32_t sandboxSize = 0;
    // The sandbox battle type (1..4; "SandBox"), 0 outside a sandbox battle.
    int32_t sandBox = 0;
    // Set while the sandbox generator cuts an order of battle.
    bool generatingSandbox = false;
    // Stands in for the running campaign's battle about to be fought (the
    // generator asks the running campaign when null).
    SandboxCampaignBattle* campaignBattle = nullptr;
    // The formation that brigades of generated orders of battle take (the
    // "Defines" key "MainFormation").
    std::string mainFormation;
    // The map locations of the running scenario, made with the rule tables.
    std::unique_ptr<MapLocationSet> mapLocations;
    // The rule tables, owned, made with the application: rebuilt at scenario
    // start (drills, attributes, state tables) and with the map (artillery
    // tables, then the arsenal).
    std::unique_ptr<FormationTable> drills;
    std::unique_ptr<UnitAttributeTable> unitAttributes;
    std::unique_ptr<StateTables> stateTables;
    std::unique_ptr<ArtyTables> artyTables;
    std::unique_ptr<Arsenal> arsenal;
    // Men per figure of infantry, cavalry and artillery until scenario start
    // sets them.
    int32_t infantryMenPerFigure = 6;
    int32_t cavalryMenPerFigure = 6;
    int32_t artilleryMenPerFigure = 30;

    // --- Debug overlay counters ---
    int32_t aiCount = 0;
    int32_t aiCountMax = 0;
    int32_t pathCount = 0;
    int32_t pathCount2 = 0;
    int32_t losCount = 0;
    int32_t sightMode = 0;

    // --- Flags ---
    // 0 off, 1 chat to all, 2 team chat.
    int32_t chatMode = 0;
    bool commandInput = false;
    // Set while the frame driver runs a battle frame, clear in menu frames;
    // the store writes variables through to the settings only while clear.
    bool inBattleFrame = false;
    bool levelReady = false;
    // Loading texts are logged but not drawn.
    bool quietLoading = false;
    // The device cursor is meant to be visible.
    bool cursorShown = false;
    bool showFortMen = false;
    // The "-pathcheck" switch: check the map's road points and end.
    bool pathCheck = false;
    // Set while a level is being unloaded.
    bool unloading = false;
    bool started = false;
    // The quit flag: the main loop ends at its next test; the program then
    // ends with exitCode.
    bool quitRequested = false;
    int exitCode = 0;
    // Sprite draw calls and sprites the engine drew, reset by the frame.
    int32_t spriteDrawCalls = 0;
    int32_t spritesDrawn = 0;
    // The depth 2-D overlays are drawn at in this frame.
    float overlayDepth = 0.0f;
};

extern GameApp App;

// The folder of saved games, or of the campaign while one runs.
std::string GetSaveFolder(const GameApp& app);
// Whether the local player may end the scenario for every player: the host
// of a multiplayer session.
bool MpCanEndForAll();
// Shows the message (ShowMessage) unless it is null or a multiplayer
// session runs.
void ShowMessageSinglePlayer(const char* text);
