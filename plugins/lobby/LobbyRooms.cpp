// The game-room half of the lobby service: listing, entering, creating,
// leaving and launching rooms, the buddies, and the per-frame read.
#include "LobbyService.h"
#include "vux_lobby.h"

#include <gloox/connectionbase.h>
#include <gloox/connectiontcpbase.h>
#include <gloox/dataform.h>
#include <gloox/disco.h>
#include <gloox/rostermanager.h>

namespace lobby {

namespace {

// gloox hands these numbers back with each answer, so one handler can tell a listing from an entry
// check.
constexpr int kListItems = 1;
constexpr int kListInfo = 2;
constexpr int kEnterCheck = 3;

std::string FormValue(const gloox::Disco::Info& info, const char* name) {
    const gloox::DataForm* form = info.form();
    const gloox::DataFormField* field = form ? form->field(name) : nullptr;
    return field ? field->value() : "";
}

// A game room's description names the room and its host.
bool IsGameRoom(const std::string& description) {
    return !Field(description, 1).empty() && !Field(description, 2).empty();
}

} // namespace

// The room keeps references to the client, the queue and the ignore list, so it must be gone
// before client_ is.
void LobbyService::StartRoom(RoomRequest request) {
    room_ = std::make_unique<GameRoom>(*client_, Service(), std::move(request), events_, ignored_);
}

// Entry takes two steps: a query for the room's description and occupants, then the join, which
// handleDiscoInfo starts if this is a game room with a free place. Until the answer comes, a
// non-empty enterName_ marks the check as pending and blocks a second entry or a creation.
bool LobbyService::EnterRoom(const std::string& name, const std::string& password) {
    int status = 0;
    if (!LoggedOn())
        status = kLobbyNotConnected;
    else if (room_ || !enterName_.empty())
        status = kLobbyAlreadyInRoom;
    else if (name.empty() || !gloox::JID(RoomNode(name) + "@" + Service()))
        status = kLobbyNoSuchRoom;
    if (status != 0) {
        events_.Push(kLobbyRoomEntered, status);
        return false;
    }
    enterName_ = name;
    enterPassword_ = password;
    client_->disco()->getDiscoInfo(gloox::JID(RoomNode(name) + "@" + Service()), "", this,
                                   kEnterCheck);
    return true;
}

bool LobbyService::CreateRoom(const std::string& name, int maxUsers, const std::string& password) {
    // A ';' in the name would shift the fields of the description, and comparing the name with its
    // cleaned text refuses control characters and names over 256 bytes.
    int status = 0;
    if (!LoggedOn())
        status = kLobbyNotConnected;
    else if (room_ || !enterName_.empty())
        status = kLobbyAlreadyInRoom;
    else if (name.empty() || name.find(';') != std::string::npos || CleanText(name, 256) != name ||
             !gloox::JID(RoomNode(name) + "@" + Service()))
        status = kLobbyRoomBadName;
    if (status != 0) {
        events_.Push(kLobbyRoomMade, status);
        return false;
    }
    const std::string host = client_->connectionImpl()->localInterface();
    // The values follow the field order of RoomRequest. "Arena" for 8 players gives the
    // description "Arena;", the host's address and ";8", which Field takes apart again in
    // handleDiscoInfo.
    StartRoom({name, name_, password, name + ";" + host + ";" + std::to_string(maxUsers), true});
    return true;
}

// room_ stays set until Process removes it, so entering another room before then is answered with
// kLobbyAlreadyInRoom.
bool LobbyService::LeaveRoom() {
    if (!room_)
        return false;
    room_->Leave();
    return true;
}

bool LobbyService::DestroyRoom() {
    if (!room_)
        return false;
    // A creator whose configuration has not been accepted yet is no host and merely leaves.
    if (room_->IsHost())
        room_->Destroy();
    else
        room_->Leave();
    return true;
}

bool LobbyService::LaunchGame() {
    if (!LoggedOn() || !room_ || !room_->IsHost())
        return false;
    room_->SendLaunch();
    return true;
}

bool LobbyService::RefreshRooms() {
    if (!LoggedOn())
        return false;
    // Refreshing the list undoes the do-not-disturb presence that Process sets at launch.
    if (lobby_)
        lobby_->setPresence(gloox::Presence::Available);
    client_->disco()->getDiscoItems(gloox::JID(Service()), "", this, kListItems);
    return true;
}

void LobbyService::handleDiscoItems(const gloox::JID&, const gloox::Disco::Items& items,
                                    int context) {
    if (context != kListItems)
        return;
    std::set<std::string> present;
    for (const gloox::Disco::Item* item : items.items()) {
        const std::string node = item->jid().username();
        if (node.empty() || node == "lobby")
            continue;
        present.insert(node);
        client_->disco()->getDiscoInfo(item->jid(), "", this, kListInfo);
    }
    // Rooms no longer listed are reported by their display name, taken from the description
    // because the key is the escaped address part. It is read before erase frees the entry.
    for (auto it = rooms_.begin(); it != rooms_.end();) {
        if (present.count(it->first)) {
            ++it;
            continue;
        }
        events_.Push(kLobbyRoomGone, 0, Field(it->second.description, 1));
        it = rooms_.erase(it);
    }
}

void LobbyService::handleDiscoInfo(const gloox::JID& from, const gloox::Disco::Info& info,
                                   int context) {
    const std::string description = CleanText(FormValue(info, "muc#roominfo_description"));
    const int occupants = ParseCount(FormValue(info, "muc#roominfo_occupants"));
    if (context == kListInfo && IsGameRoom(description)) {
        rooms_[from.username()] = {description, occupants};
        events_.Push(kLobbyRoomListed, 0, description);
    }
    if (context != kEnterCheck || enterName_.empty())
        return;
    // A missing or unreadable third field gives 0, which means no limit. With a limit of 8, 7
    // occupants still admit this user and 8 give kLobbyRoomFull.
    const int maxUsers = ParseCount(Field(description, 3));
    const std::string name = std::exchange(enterName_, "");
    if (!IsGameRoom(description))
        events_.Push(kLobbyRoomEntered, kLobbyNoSuchRoom);
    else if (maxUsers > 0 && occupants >= maxUsers)
        events_.Push(kLobbyRoomEntered, kLobbyRoomFull);
    else
        StartRoom({name, name_, std::exchange(enterPassword_, ""), "", false});
}

void LobbyService::handleDiscoError(const gloox::JID&, const gloox::Error*, int context) {
    // A room that fails the listing query is just not reported; only an entry check owes the game
    // an answer.
    if (context != kEnterCheck || enterName_.empty())
        return;
    enterName_.clear();
    enterPassword_.clear();
    events_.Push(kLobbyRoomEntered, kLobbyNoSuchRoom);
}

bool LobbyService::AddBuddy(const std::string& name) {
    const gloox::JID buddy(name + "@" + domain_);
    if (!LoggedOn() || !buddy)
        return false;
    client_->rosterManager()->subscribe(buddy);
    return true;
}

bool LobbyService::RemoveBuddy(const std::string& name) {
    const gloox::JID buddy(name + "@" + domain_);
    if (!LoggedOn() || !buddy)
        return false;
    client_->rosterManager()->remove(buddy);
    return true;
}

int LobbyService::BuddyCount() const {
    return LoggedOn() ? static_cast<int>(client_->rosterManager()->roster()->size()) : 0;
}

int LobbyService::Descriptor() const {
    const auto* tcp = client_
                          ? dynamic_cast<const gloox::ConnectionTCPBase*>(client_->connectionImpl())
                          : nullptr;
    return tcp ? tcp->socket() : -1;
}

// The order matters. Reading runs the gloox handlers, and a room must not be deleted from inside
// its own callback, so room_ and lobby_ go only after recv returns. Take empties the queue before
// delivery, so events pushed by a callback wait for the next call and do not disturb the loop.
void LobbyService::Process() {
    if (client_)
        client_->recv(0);
    if (room_ && room_->Finished())
        room_.reset();
    if (!connected_ && !loggingOn_)
        lobby_.reset();
    for (const LobbyEvent& e : events_.Take()) {
        // Shows this player as in a game: other clients' lobby handlers turn the presence into
        // kLobbyUserInGame.
        if (e.event == kLobbyLaunched && e.status == 0 && lobby_)
            lobby_->setPresence(gloox::Presence::DND);
        sink_(e.event, e.status, e.text.c_str());
    }
}

} // namespace lobby
