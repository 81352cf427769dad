/*
 * Carries the lobby's commands from the interface to the loaded library and owns the one client
 * that holds their state. LobbyConnect creates the client and starts the connection; logon, room
 * and launch calls then send requests whose outcome arrives in LobbyOnEvent while LobbyPumpEvents
 * runs. The room name and host flag are therefore often set before the library has agreed, and the
 * event handler takes them back on failure. LobbyShutdown ends the client, with a delay when it is
 * called from inside event delivery.
 */
#include "game/net/LobbyClient.h"

#include "game/app/shared/GameApp.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/IniMap.h"
#include "game/net/MpFileExchange.h"
#include "game/net/MpScreenFacade.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Folders.h"

#include <cstdlib>
#include <memory>

// An owning pointer: LobbyConnect allocates the client, and either its failure path or
// LobbyShutdown releases it.
LobbyClient* TheLobby = nullptr;
std::string LobbySdkFolder;

namespace {

constexpr const char* kProductTitle = "VuxKT";

// A client closed while the library delivers its events is kept until the
// delivery returns: unloading the library under its own call would crash.
bool Pumping = false;
std::unique_ptr<LobbyClient> Retired;

// The loaded library of the open lobby; null otherwise.
LobbySdk* Sdk() {
    return TheLobby && TheLobby->sdk.Loaded() ? &TheLobby->sdk : nullptr;
}

std::string Var(const char* name) {
    return MpScreens().GetVariable(name);
}

void ClearLists() {
    for (const char* list : {"&listlobbyusers", "&listlobbyrooms", "&listroomusers"})
        MpScreens().ClearWidgetItems(list);
}

// First attempt, without a password. The name is recorded before the answer comes, because a room
// that wants a password is entered again under it by JoinRoomWithPassword.
bool JoinRoom(const std::string& name) {
    LobbySdk* sdk = Sdk();
    if (!sdk || name.empty())
        return false;
    TheLobby->room = name;
    MpScreens().SetVariable("$lobbyroomname", name);
    sdk->EnterRoom(name.c_str(), nullptr);
    return true;
}

bool JoinRoomWithPassword() {
    LobbySdk* sdk = Sdk();
    if (!sdk)
        return false;
    sdk->EnterRoom(TheLobby->room.c_str(), Var("$lobbyroompass").c_str());
    return true;
}

// Refused while a room name is set. Name and host flag are stored ahead of the reply; a failed
// creation (event 106) resets both.
bool MakeRoom() {
    LobbySdk* sdk = Sdk();
    if (!sdk || !TheLobby->room.empty())
        return false;
    TheLobby->room = Var("$lobbyroomname");
    TheLobby->host = true;
    const int maxUsers = std::atoi(Var("$lobbyroomsize").c_str());
    sdk->CreateRoom(TheLobby->room.c_str(), maxUsers, Var("$lobbyroompass").c_str());
    return true;
}

bool LaunchRoomGame() {
    LobbySdk* sdk = Sdk();
    if (!sdk)
        return false;
    // The host opens the multiplayer screen from here with "#biamserv" 2. The other players get
    // there through the launch event, which sets it to 0.
    if (TheLobby->host && !TheLobby->room.empty()) {
        MpScreens().SetNumberLocal("#biamserv", 2);
        MpScreens().QueueCommand(Var("$multiscreen"));
    }
    sdk->LaunchGame();
    return true;
}

// Inside a room a refresh can be requested directly. Outside one, a short-lived room is made under
// a name such as "tmpref123456"; once it exists, RoomMade recognises the prefix, requests the
// refresh and leaves the room again.
bool RefreshLists() {
    LobbySdk* sdk = Sdk();
    if (!sdk)
        return false;
    ClearLists();
    if (!TheLobby->room.empty()) {
        sdk->RefreshGameLobby();
        return true;
    }
    TheLobby->room = "tmpref" + std::to_string(GetTickCount());
    sdk->CreateRoom(TheLobby->room.c_str(), 2, "");
    return true;
}

bool CreateRoomCommand() {
    if (!TheLobby)
        return false;
    // A failed check ends the command without making a room, yet it still counts as handled.
    if (!MpCheckHostDataFiles())
        return true;
    return MakeRoom();
}

void EnterWithPasswordCommand(const GameCommand& command) {
    if (!TheLobby)
        return;
    JoinRoomWithPassword();
    // Cleared once the password is sent, so that a later LobbyLeaveRoom goes to the library
    // instead of merely forgetting the name.
    TheLobby->askedPassword = false;
    const std::string follow = CommandTextOf(command.text);
    if (!follow.empty())
        MpScreens().QueueCommand(follow);
}

} // namespace

bool LobbyIsTempRoom(const std::string& name) {
    return name.starts_with("tmpref");
}

bool LobbyConnect(bool accountMode) {
    // With a client already present no second one is made; the call goes straight to account
    // creation or logon.
    if (TheLobby)
        return accountMode ? LobbyCreateAccount() : LobbyLogon();
    TheLobby = new LobbyClient();
    // Kept on the client because the choice is needed later, when the connection event arrives.
    TheLobby->accountMode = accountMode;
    MpScreens().SetNumberLocal("#lobbyloaded", 0);
    MpScreens().SetNumberLocal("#lobbylogged", 0);
    const std::string folder =
        LobbySdkFolder.empty() ? plat::ProgramFolder().value_or("./") : LobbySdkFolder;
    if (!LobbyLoadSdk(TheLobby->sdk, folder)) {
        MpScreens().ShowMessage("#{IDS_MP_MSG_00001}");
        delete TheLobby;
        TheLobby = nullptr;
        return false;
    }
    std::string host = Var("$lobbyserverhost");
    // A host already in the variable wins over the ini entry, and the value found is written back
    // so that the variable shows the host in use.
    if (host.empty()) {
        GameIniGetString("Network", "LobbyServerHost", "localhost", host);
        MpScreens().SetVariable("$lobbyserverhost", host);
    }
    // True from here means that the attempt has started; success or failure comes as event 100.
    TheLobby->sdk.ConnectToServer(host.c_str(), "81", LobbyOnEvent);
    return true;
}

bool LobbyLogon() {
    LobbySdk* sdk = Sdk();
    if (!sdk)
        return false;
    sdk->Logon(Var("$lobbyname").c_str(), Var("$lobbypass").c_str(), kProductTitle);
    return true;
}

bool LobbyCreateAccount() {
    LobbySdk* sdk = Sdk();
    if (!sdk)
        return false;
    sdk->CreateAccount(Var("$lobbyname").c_str(), Var("$lobbypass").c_str(),
                       Var("$lobbypasscheck").c_str());
    return true;
}

bool LobbyShutdown(bool toMainScreen) {
    MpScreens().SetNumberLocal("#lobbyloaded", 0);
    MpScreens().SetNumberLocal("#lobbylogged", 0);
    if (!TheLobby)
        return true;
    std::unique_ptr<LobbyClient> client(TheLobby);
    // Cleared before Logoff, so that events delivered during that call find no client and are
    // ignored.
    TheLobby = nullptr;
    if (client->sdk.Loaded())
        client->sdk.Logoff();
    // LobbyPumpEvents destroys the retired client after the library returns. The move leaves
    // `client` empty, which makes the reset below do nothing in this case.
    if (Pumping)
        Retired = std::move(client);
    client.reset();
    if (toMainScreen && !App.battleRunning)
        MpScreens().QueueCommand(Var("$mainscreen"));
    return true;
}

bool LobbyLeaveRoom() {
    // Turning down a room's password leaves a room the library never entered.
    if (TheLobby && TheLobby->askedPassword) {
        TheLobby->askedPassword = false;
        TheLobby->room.clear();
        return true;
    }
    LobbySdk* sdk = Sdk();
    if (!sdk)
        return false;
    // The host closes the room for good, while a guest just leaves it. Room name and host flag
    // stay set until event 107 or 109 confirms.
    if (TheLobby->host)
        sdk->DestroyRoom();
    else
        sdk->LeaveRoom();
    return true;
}

// The result tells whether the code is a lobby command, not whether it succeeded: the results of
// the calls are dropped.
bool LobbyRunCommand(int32_t code, const GameCommand& command, const std::string& text) {
    switch (code) {
    case 105:
        LobbyShutdown(true);
        return true;
    case 106:
    case 107:
        LobbyConnect(code == 107);
        return true;
    case 110:
        JoinRoom(text);
        return true;
    case 111:
        LobbyLeaveRoom();
        return true;
    case 112:
        CreateRoomCommand();
        return true;
    case 113:
        LaunchRoomGame();
        return true;
    case 187:
        EnterWithPasswordCommand(command);
        return true;
    case 193:
        RefreshLists();
        return true;
    default:
        return false;
    }
}

bool LobbySendLobbyLine(const std::string& text) {
    LobbySdk* sdk = Sdk();
    if (!sdk)
        return false;
    if (!text.empty())
        sdk->SendLobbyLine(text.c_str());
    return true;
}

// Empty text, or a line typed while in no room, is swallowed and still returns true; false means
// that no library is loaded.
bool LobbySendRoomLine(const std::string& text) {
    LobbySdk* sdk = Sdk();
    if (!sdk)
        return false;
    if (!text.empty() && !TheLobby->room.empty())
        sdk->SendRoomLine(text.c_str());
    return true;
}

bool LobbyReturnFromGame(bool runNow) {
    if (!TheLobby)
        return false;
    // LobbyOnEvent ignores events while a battle runs, so the lists may be out of date by now.
    if (LobbySdk* sdk = Sdk())
        sdk->RefreshGameLobby();
    MpScreens().SetNumberLocal("#lobbylogged", 1);
    if (runNow)
        MpScreens().RunCommandNow(Var("$lobbyscreen"));
    else
        MpScreens().QueueCommand(Var("$lobbyscreen"));
    return true;
}

void LobbyPumpEvents() {
    LobbySdk* sdk = Sdk();
    // The flag also blocks a nested pump, should an event handler get back here.
    if (!sdk || Pumping)
        return;
    Pumping = true;
    sdk->ProcessEvents();
    Pumping = false;
    // A handler may have shut the lobby down during the delivery, so `sdk` must not be used after
    // ProcessEvents. The flag is cleared first, then the retired client goes and its library is
    // unloaded.
    Retired.reset();
}
