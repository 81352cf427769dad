// The lobby client library (TorvaSDK in the game's base folder) bound by its
// entry points' names; its owner unloads it.
#pragma once

#include "platform/win32/WinTypes.h"

#include <string>

struct LobbySdk {
    using Texts3 = int (*)(const char*, const char*, const char*);
    using Texts2 = int (*)(const char*, const char*);
    using Text1 = int (*)(const char*);
    using NoArgs = int (*)();
    using EventCallback = void (*)(int event, int status, const char* text);

    Texts3 Logon = nullptr;
    NoArgs Logoff = nullptr;
    Texts2 EnterRoom = nullptr;
    NoArgs LeaveRoom = nullptr;
    NoArgs LaunchGame = nullptr;
    int (*CreateRoom)(const char*, int, const char*) = nullptr;
    Text1 IgnoreUser = nullptr;
    Text1 UserIgnored = nullptr;
    NoArgs DestroyRoom = nullptr;
    Text1 UnignoreUser = nullptr;
    Text1 SendRoomLine = nullptr;
    Texts3 CreateAccount = nullptr;
    Text1 SendLobbyLine = nullptr;
    Texts2 SendDataToUser = nullptr;
    int (*ConnectToServer)(const char*, const char*, EventCallback) = nullptr;
    NoArgs RefreshGameLobby = nullptr;
    Texts2 SendPrivateMessage = nullptr;
    Texts2 SendDataToRoomUsers = nullptr;
    Text1 AddBuddy = nullptr;
    Text1 RemoveBuddy = nullptr;
    NoArgs GetBuddyList = nullptr;
    NoArgs CloseBuddyList = nullptr;
    // Delivers what has arrived; called once a frame.
    NoArgs ProcessEvents = nullptr;
    HMODULE module = nullptr;

    bool Loaded() const { return module != nullptr; }
};

// Loads "TorvaSDK.dll" from the folder and binds every entry point; a library
// that lacks one is refused (logged) and unloaded. True when it loaded.
bool LobbyLoadSdk(LobbySdk& sdk, const std::string& folder);
// Unloads the library and clears every entry.
void LobbyUnloadSdk(LobbySdk& sdk);
