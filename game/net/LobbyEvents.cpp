// The library's events turned into lists, messages, variables and command
// strings. Texts from the lobby are strangers' input: control characters are
// dropped, and the host address and game port a room hands over are used only
// when they are well formed.
#include "game/app/shared/GameApp.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/net/LobbyClient.h"
#include "game/net/MpNetSession.h"
#include "game/net/MpScreenFacade.h"
#include "platform/win32/Clock.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// Maps a failed request to the text shown for it. A status of -1 matches every status of that
// event.
struct StatusMessage {
    int event;
    int status;
    const char* key;
};

// Searched from the top, and the first match wins, so a specific entry for event 100 would have to
// stand before the catch-all. A pair without an entry shows no message; 108 with 1002 is one of
// these, as Failed opens the password screen for it.
constexpr StatusMessage kMessages[] = {
    {100, -1, "#{IDS_MP_MSG_00048}"}, // any failure
    {101, 502, "#{IDS_MP_MSG_00013}"},  {101, 701, "#{IDS_MP_MSG_00011}"},
    {101, 702, "#{IDS_MP_MSG_00012}"},  {103, 503, "#{IDS_MP_MSG_00014}"},
    {103, 507, "#{IDS_MP_MSG_00015}"},  {104, 600, "#{IDS_MP_MSG_00003}"},
    {104, 601, "#{IDS_MP_MSG_00004}"},  {104, 602, "#{IDS_MP_MSG_00005}"},
    {104, 603, "#{IDS_MP_MSG_00006}"},  {106, 503, "#{IDS_MP_MSG_00019}"},
    {106, 504, "#{IDS_MP_MSG_00021}"},  {106, 507, "#{IDS_MP_MSG_00020}"},
    {106, 800, "#{IDS_MP_MSG_00025}"},  {106, 801, "#{IDS_MP_MSG_00022}"},
    {106, 802, "#{IDS_MP_MSG_00023}"},  {106, 803, "#{IDS_MP_MSG_00024}"},
    {107, 503, "#{IDS_MP_MSG_00026}"},  {107, 505, "#{IDS_MP_MSG_00027}"},
    {107, 507, "#{IDS_MP_MSG_00028}"},  {108, 1000, "#{IDS_LBY_GONE}"},
    {108, 1001, "#{IDS_LBY_NONE}"},     {108, 1003, "#{IDS_LBY_PASS}"},
    {108, 503, "#{IDS_LBY_NLOG}"},      {108, 504, "#{IDS_LBY_IN}"},
    {108, 507, "#{IDS_LBY_PLAY}"},      {109, 503, "#{IDS_MP_MSG_00029}"},
    {109, 505, "#{IDS_MP_MSG_00030}"},  {109, 507, "#{IDS_MP_MSG_00031}"},
    {109, 1101, "#{IDS_MP_MSG_00032}"}, {110, 503, "#{IDS_MP_MSG_00016}"},
    {110, 505, "#{IDS_MP_MSG_00018}"},  {110, 507, "#{IDS_MP_MSG_00017}"},
    {116, 503, "#{IDS_MP_MSG_00007}"},  {116, 505, "#{IDS_MP_MSG_00009}"},
    {116, 506, "#{IDS_MP_MSG_00010}"},  {116, 507, "#{IDS_MP_MSG_00008}"},
};

constexpr uint32_t kLaunchWaitMs = 1000;
// The DNS limits for a whole name and for one label between dots.
constexpr size_t kHostNameLimit = 253;
constexpr size_t kLabelLimit = 63;

void ShowStatus(int event, int status) {
    for (const StatusMessage& m : kMessages) {
        if (m.event == event && (m.status == status || m.status == -1)) {
            MpScreens().ShowMessage(m.key);
            return;
        }
    }
}

std::string Clean(const char* text) {
    std::string clean = text ? text : "";
    // The cast matters where char is signed: bytes from 0x80 up would be negative there, compare
    // below 0x20 and be dropped, destroying accented or multi-byte text.
    std::erase_if(clean, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    return clean;
}

// Field n (from 1) of a ';'-separated text.
std::string Field(const std::string& text, int n) {
    // CsvGetField shortens the line it reads from, which LobbyParseRoomData relies on, so it works
    // on a copy here.
    std::string line = text;
    std::string field;
    CsvGetField(line, ';', field, n);
    return field;
}

bool IsIpv4(const std::string& text) {
    int parts = 0;
    size_t start = 0;
    // The `<=` gives a trailing dot one more round with an empty part, so "1.2.3.4." is refused.
    // Without it the final dot would go unnoticed.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('.', start), text.size());
        const std::string part = text.substr(start, end - start);
        // The length test precedes atoi, so the number converted has at most three digits.
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }) ||
            std::atoi(part.c_str()) > 255)
            return false;
        ++parts;
        start = end + 1;
    }
    return parts == 4;
}

bool IsHostLabel(const std::string& label) {
    // The empty test must come first, because front() and back() are undefined on an empty string.
    return !label.empty() && label.size() <= kLabelLimit && label.front() != '-' &&
           label.back() != '-' && std::all_of(label.begin(), label.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
           });
}

// A dotted IPv4 address or a host name; nothing else reaches "$serverip".
bool IsServerAddress(const std::string& text) {
    if (text.find_first_not_of("0123456789.") == std::string::npos)
        return IsIpv4(text);
    if (text.size() > kHostNameLimit)
        return false;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('.', start), text.size());
        if (!IsHostLabel(text.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}

bool IsPort(const std::string& text) {
    // Five digits at most keep atoi within range; "99999" is then refused by the upper bound and
    // "0" by the lower one.
    return !text.empty() && text.size() <= 5 &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }) &&
           std::atoi(text.c_str()) >= 1 && std::atoi(text.c_str()) <= 0xFFFF;
}

// An empty text names nobody and nothing.
void Add(const char* list, const std::string& text) {
    if (!text.empty())
        MpScreens().AddWidgetItem(list, text, text);
}

void ClearRoomLists() {
    MpScreens().ClearWidgetItems("&listroomusers");
    MpScreens().ClearWidgetItems("&formatroomchat");
}

// The connection carries no user yet: the mode chosen in LobbyConnect decides whether an account
// is created first or the user logs on at once.
void Connected(LobbyClient& lobby) {
    MpScreens().SetNumberLocal("#lobbyloaded", 1);
    if (lobby.accountMode)
        LobbyCreateAccount();
    else
        LobbyLogon();
}

void RoomMade(LobbyClient& lobby) {
    // RefreshLists does not set this flag for its temporary room, so it has to be set before
    // LobbyLeaveRoom below, which then destroys the room instead of leaving it.
    lobby.host = true;
    if (LobbyIsTempRoom(lobby.room)) {
        if (lobby.sdk.Loaded())
            lobby.sdk.RefreshGameLobby();
        LobbyLeaveRoom();
        return;
    }
    Add("&listroomusers", MpScreens().GetVariable("$lobbyname"));
    MpScreens().QueueCommand(MpScreens().GetVariable("$param1"));
}

void RoomGone(LobbyClient& lobby, bool closed) {
    lobby.host = false;
    ClearRoomLists();
    // Uses the room name as the key, so it must run before the name is cleared. After merely
    // leaving (event 109) the room stays listed.
    if (closed)
        lobby.rooms.erase(lobby.room);
    lobby.room.clear();
}

void RoomListed(LobbyClient& lobby, const std::string& description) {
    const std::string name = Field(description, 1);
    // Temporary rooms of other players are hidden as well, since the test looks at the name's
    // prefix alone.
    if (name.empty() || LobbyIsTempRoom(name))
        return;
    // A room listed again replaces its description, so Launched reads the latest address.
    lobby.rooms[name] = description;
    Add("&listlobbyrooms", name);
}

// Takes the host address from the second field of the room's stored description. A room that was
// never listed yields empty text, which IsServerAddress refuses, and the launch stops with a
// message.
void Launched(const LobbyClient& lobby) {
    const auto found = lobby.rooms.find(lobby.room);
    const std::string address = found == lobby.rooms.end() ? "" : Field(found->second, 2);
    if (!IsServerAddress(address)) {
        Log("Lobby: the room names no usable host address; the launch is ignored");
        MpScreens().ShowMessage("The room's host address is not usable.");
        return;
    }
    MpScreens().SetVariableLocal("$serverip", address);
    // The host has already queued the multiplayer screen in LaunchRoomGame; doing it again here
    // would also overwrite its "#biamserv" value.
    if (lobby.host)
        return;
    // Blocks the calling thread, and with it the event delivery, for a second before the guest's
    // screen command is queued.
    Sleep(kLaunchWaitMs);
    MpScreens().SetNumberLocal("#biamserv", 0);
    MpScreens().QueueCommand(MpScreens().GetVariable("$multiscreen"));
}

// The events whose outcome does not depend on the status.
bool ListEvent(LobbyClient& lobby, int event, const std::string& text) {
    switch (event) {
    case 111:
        RoomListed(lobby, text);
        return true;
    case 112:
        lobby.rooms.erase(text);
        MpScreens().RemoveWidgetItem("&listlobbyrooms", text);
        return true;
    case 113:
        // While the temporary refresh room is open, arriving names are kept out of the visible
        // user list.
        if (!LobbyIsTempRoom(lobby.room))
            Add("&listroomusers", text);
        return true;
    case 114:
        MpScreens().RemoveWidgetItem("&listroomusers", text);
        return true;
    case 115:
        MpScreens().RemoveWidgetItem("&listlobbyusers", text);
        return true;
    case 122:
        MpScreens().AddWidgetItem("&formatlobbychat", "", "-PRIVATE-" + text);
        return true;
    case 127:
        LobbyParseRoomData(text);
        return true;
    default:
        return false;
    }
}

// The state changes of a failed request, made before its message shows.
void Failed(LobbyClient& lobby, int event, int status) {
    // A room that was not made has no owner: the flag would otherwise make
    // this user destroy or launch the next room it joins.
    if (event == 106)
        lobby.host = false;
    // Status 1002 asks for a password: the name must survive, because JoinRoomWithPassword sends
    // it again. Other join failures leave the user in no room.
    if (event == 106 || (event == 108 && status != 1002))
        lobby.room.clear();
    ShowStatus(event, status);
    // A failed connection ends the client. Within a pump it is only retired, because the library
    // is still on the call stack.
    if (event == 100)
        LobbyShutdown(false);
    else if (event == 108 && status == 1002) {
        lobby.askedPassword = true;
        MpScreens().OpenDefinedScreen("PasswordScreen");
    }
}

// Moves the session on a step: a connection leads to logon or account creation, a new account
// (104) to logon, and a logon (101) to the lobby screen.
void Succeeded(LobbyClient& lobby, int event, const std::string& text) {
    switch (event) {
    case 100:
        Connected(lobby);
        break;
    case 101:
        MpScreens().SetNumberLocal("#lobbylogged", 1);
        MpScreens().QueueCommand(MpScreens().GetVariable("$lobbyscreen"));
        break;
    case 103:
        MpScreens().AddWidgetItem("&formatlobbychat", "", text);
        break;
    case 104:
        MpScreens().ShowMessage("#{IDS_MP_MSG_00002}");
        LobbyLogon();
        break;
    case 106:
        RoomMade(lobby);
        break;
    case 107:
    case 109:
        RoomGone(lobby, event == 107);
        break;
    case 110:
        MpScreens().AddWidgetItem("&formatroomchat", "", text);
        break;
    case 116:
        Launched(lobby);
        break;
    default:
        break;
    }
}

} // namespace

void LobbyOnEvent(int event, int status, const char* text) {
    LobbyClient* lobby = TheLobby;
    // Events that arrive during a battle are dropped, not queued; LobbyReturnFromGame requests a
    // refresh afterwards.
    if (!lobby || App.battleRunning)
        return;
    const std::string clean = Clean(text);
    // Tried first, since these events must not reach the status test further down.
    if (ListEvent(*lobby, event, clean))
        return;
    if (event == 105) {
        // Status 3 lists the user with a suffix, for example "Ann(in game)"; statuses other than 0
        // and 3 add nothing and show no error.
        if (status == 0 || status == 3)
            Add("&listlobbyusers", status == 3 ? clean + "(in game)" : clean);
    } else if (status == 0) {
        Succeeded(*lobby, event, clean);
    } else {
        Failed(*lobby, event, status);
    }
}

void LobbyParseRoomData(const std::string& text) {
    std::string line = text;
    std::string name, value;
    // The first call removes the sender and the name from the line, so the value is then field 1
    // of the rest: "Ann;SetPort;2300" gives "SetPort" and leaves "2300".
    CsvGetField(line, ';', name, 2);
    CsvGetField(line, ';', value, 1);
    if (name == "SetPort") {
        if (IsPort(value))
            MpScreens().SetVariableLocal("$gameport", value);
        else
            Log("Lobby: a room's game port is not a port number; ignored");
    } else if (name == "SetVers" && value != MpVersionText) {
        MpScreens().ShowMessage("#{IDS_MP_MSG_00035}");
        LobbyLeaveRoom();
    }
}
