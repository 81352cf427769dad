/*
 * Fills a table of function pointers from the lobby library at run time. Loading first releases
 * whatever the table held, then loads and binds; a single missing entry point undoes the load. A
 * table that reports itself loaded after loading therefore has all its entries set, and callers
 * need to test only that.
 */
#include "game/net/LobbySdk.h"

#include "game/foundation/log/GameLog.h"
#include "platform/win32/Module.h"

namespace {

template <typename Entry> bool Bind(HMODULE module, const char* name, Entry& entry) {
    entry = reinterpret_cast<Entry>(GetProcAddress(module, name));
    if (!entry)
        Log("Lobby: the library has no entry point %s", name);
    return entry != nullptr;
}

// The chain stops at the first missing name, so a refused library logs one name per attempt, and
// the entries after it keep the null they had from the unload.
bool BindAll(LobbySdk& s) {
    HMODULE m = s.module;
    return Bind(m, "Logon", s.Logon) && Bind(m, "Logoff", s.Logoff) &&
           Bind(m, "EnterRoom", s.EnterRoom) && Bind(m, "LeaveRoom", s.LeaveRoom) &&
           Bind(m, "LaunchGame", s.LaunchGame) && Bind(m, "CreateRoom", s.CreateRoom) &&
           Bind(m, "IgnoreUser", s.IgnoreUser) && Bind(m, "UserIgnored", s.UserIgnored) &&
           Bind(m, "DestroyRoom", s.DestroyRoom) && Bind(m, "UnignoreUser", s.UnignoreUser) &&
           Bind(m, "SendRoomLine", s.SendRoomLine) && Bind(m, "CreateAccount", s.CreateAccount) &&
           Bind(m, "SendLobbyLine", s.SendLobbyLine) &&
           Bind(m, "SendDataToUser", s.SendDataToUser) &&
           Bind(m, "ConnectToServer", s.ConnectToServer) &&
           Bind(m, "RefreshGameLobby", s.RefreshGameLobby) &&
           Bind(m, "SendPrivateMessage", s.SendPrivateMessage) &&
           Bind(m, "SendDataToRoomUsers", s.SendDataToRoomUsers) &&
           Bind(m, "AddBuddy", s.AddBuddy) && Bind(m, "RemoveBuddy", s.RemoveBuddy) &&
           Bind(m, "GetBuddyList", s.GetBuddyList) && Bind(m, "CloseBuddyList", s.CloseBuddyList) &&
           Bind(m, "ProcessEvents", s.ProcessEvents);
}

} // namespace

void LobbyUnloadSdk(LobbySdk& sdk) {
    if (sdk.module)
        FreeLibrary(sdk.module);
    // A fresh table clears the handle together with the pointers, so a second unload frees nothing
    // twice.
    sdk = LobbySdk();
}

bool LobbyLoadSdk(LobbySdk& sdk, const std::string& folder) {
    LobbyUnloadSdk(sdk);
    const bool separated = !folder.empty() && folder.back() == '\\';
    const std::string path = folder + (separated ? "TorvaSDK.dll" : "\\TorvaSDK.dll");
    sdk.module = LoadLibraryA(path.c_str());
    if (sdk.module && !BindAll(sdk))
        LobbyUnloadSdk(sdk);
    return sdk.Loaded();
}
