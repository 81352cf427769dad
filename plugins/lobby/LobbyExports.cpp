// The library's C entry points over one lobby service, made by
// ConnectToServer and ended by Logoff.
#include "LobbyService.h"
#include "vux_lobby.h"

#include <memory>

namespace {

// Logoff leaves the object in place; calls that need a connection then fail through its own checks
// until ConnectToServer replaces it.
std::unique_ptr<lobby::LobbyService> service;

// A std::string must not be built from a null pointer, so null counts as empty text.
std::string Text(const char* text) {
    return text ? text : "";
}

// Turns success into the C convention of 0. For requests to the server, 0 means only that they
// were started; the outcome, such as a wrong password, comes later as an event through
// ProcessEvents.
int Result(bool sent) {
    return sent ? 0 : 1;
}

} // namespace

#define VUX_EXPORT extern "C" __attribute__((visibility("default")))

VUX_EXPORT int ConnectToServer(const char* host, const char*, LobbyEventCallback callback) {
    // Process calls the callback without a test, so no service is made without one.
    if (!callback)
        return 1;
    service = std::make_unique<lobby::LobbyService>(callback);
    return Result(service->Connect(Text(host)));
}

VUX_EXPORT int Logon(const char* name, const char* password, const char* title) {
    return Result(service && service->Logon(Text(name), Text(password), Text(title)));
}

VUX_EXPORT int Logoff(void) {
    if (service)
        service->Logoff();
    return 0;
}

VUX_EXPORT int CreateAccount(const char* name, const char* password, const char* repeated) {
    return Result(service && service->CreateAccount(Text(name), Text(password), Text(repeated)));
}

VUX_EXPORT int EnterRoom(const char* room, const char* password) {
    return Result(service && service->EnterRoom(Text(room), Text(password)));
}

VUX_EXPORT int LeaveRoom(void) {
    return Result(service && service->LeaveRoom());
}

VUX_EXPORT int LaunchGame(void) {
    return Result(service && service->LaunchGame());
}

VUX_EXPORT int CreateRoom(const char* room, int maxUsers, const char* password) {
    return Result(service && service->CreateRoom(Text(room), maxUsers, Text(password)));
}

VUX_EXPORT int DestroyRoom(void) {
    return Result(service && service->DestroyRoom());
}

VUX_EXPORT int SendRoomLine(const char* text) {
    return Result(service && service->SendRoomLine(Text(text)));
}

VUX_EXPORT int SendLobbyLine(const char* text) {
    return Result(service && service->SendLobbyLine(Text(text)));
}

VUX_EXPORT int RefreshGameLobby(void) {
    return Result(service && service->RefreshRooms());
}

VUX_EXPORT int IgnoreUser(const char* name) {
    // Adding a name already on the list gives 1, as does removing an absent one in UnignoreUser.
    return Result(service && service->Ignored().insert(Text(name)).second);
}

// Answers a question, so 1 means yes here and not failure.
VUX_EXPORT int UserIgnored(const char* name) {
    return service && service->Ignored().count(Text(name)) ? 1 : 0;
}

VUX_EXPORT int UnignoreUser(const char* name) {
    return Result(service && service->Ignored().erase(Text(name)) > 0);
}

VUX_EXPORT int SendDataToUser(const char* name, const char* data) {
    // The last argument puts the text on the data thread; handleMessage keeps threaded messages
    // out of the private lines.
    return Result(service && service->SendToUser(Text(name), Text(data), true));
}

VUX_EXPORT int SendPrivateMessage(const char* name, const char* text) {
    return Result(service && service->SendToUser(Text(name), Text(text), false));
}

VUX_EXPORT int SendDataToRoomUsers(const char* room, const char* data) {
    return Result(service && service->SendRoomData(Text(room), Text(data)));
}

VUX_EXPORT int AddBuddy(const char* name) {
    return Result(service && service->AddBuddy(Text(name)));
}

VUX_EXPORT int RemoveBuddy(const char* name) {
    return Result(service && service->RemoveBuddy(Text(name)));
}

// Returns the number of buddies, with 0 also standing for not being logged on.
VUX_EXPORT int GetBuddyList(void) {
    return service ? service->BuddyCount() : 0;
}

VUX_EXPORT int CloseBuddyList(void) {
    return 0;
}

// The game must call this regularly: reading from the network, deleting finished rooms and running
// the callback all happen inside it.
VUX_EXPORT int ProcessEvents(void) {
    if (!service)
        return 1;
    service->Process();
    return 0;
}
