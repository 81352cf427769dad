// The game's side of the lobby: one client from the player's logon (or account
// creation) until the lobby closes, the lobby commands of the interface, and
// the handler of the library's events. Everything the player sees goes through
// the screens: list widgets, messages and command strings held by variables.
// The library delivers its events only from LobbyPumpEvents, on this thread.
#pragma once

#include "game/app/shared/GameCommand.h"
#include "game/net/LobbySdk.h"

#include <cstdint>
#include <string>
#include <unordered_map>

struct LobbyClient {
    // This user made the current room.
    bool host = false;
    // Made by "lobbycreate": the connection goes on to create an account.
    bool accountMode = false;
    // Empty while in no room.
    std::string room;
    // The room asked for its password: its name is kept for "lobbyenterpass",
    // though the library holds no room.
    bool askedPassword = false;
    LobbySdk sdk;
    // Room name to its description ("name;host address;...") as listed.
    std::unordered_map<std::string, std::string> rooms;

    LobbyClient() = default;
    LobbyClient(const LobbyClient&) = delete;
    LobbyClient& operator=(const LobbyClient&) = delete;
    ~LobbyClient() { LobbyUnloadSdk(sdk); }
};

// The client while the lobby is open.
extern LobbyClient* TheLobby;
// Where the library is loaded from; the program's folder when empty.
extern std::string LobbySdkFolder;

// A room that the client makes only to refresh the lobby lists.
bool LobbyIsTempRoom(const std::string& name);

// Codes 105 to 193 of the interface; true for the lobby's nine commands.
bool LobbyRunCommand(int32_t code, const GameCommand& command, const std::string& text);
bool LobbySendLobbyLine(const std::string& text);
bool LobbySendRoomLine(const std::string& text);
// After a lobby game: refreshes the lobby and runs "$lobbyscreen", at once or
// queued; false while the lobby is closed.
bool LobbyReturnFromGame(bool runNow);
// Lets the library deliver what arrived; called once a frame.
void LobbyPumpEvents();
// The library's event callback.
void LobbyOnEvent(int event, int status, const char* text);
// A room-data message ("sender;SetPort;port" or "sender;SetVers;version").
void LobbyParseRoomData(const std::string& text);

bool LobbyConnect(bool accountMode);
bool LobbyLogon();
bool LobbyCreateAccount();
bool LobbyShutdown(bool toMainScreen);
bool LobbyLeaveRoom();
