/*
 * Runs one multi-user room from request to end: the constructor joins it, gloox then calls the
 * handlers, and these turn the answers into queued events. A player counts as entered with the
 * first own presence, a creator only once the configuration form has been accepted. entered_ and
 * finished_ hold that progress, and after an end the object just waits for LobbyService::Process
 * to delete it. Launch and room data leave as group messages told apart by their thread, and are
 * accepted only from the nick held in ownerNick_.
 */
#include "GameRoom.h"

#include "vux_lobby.h"

#include <gloox/dataform.h>
#include <gloox/message.h>

namespace lobby {

namespace {

constexpr const char* kLaunchThread = "vux-launch";
constexpr const char* kDataThread = "vux-data";

// A refusal for a missing password, a taken nick or a missing membership means that a room already
// answers to this name, so for a creator all three become kLobbyRoomExists.
int CreationStatus(gloox::StanzaError error) {
    switch (error) {
    case gloox::StanzaErrorNotAuthorized:
    case gloox::StanzaErrorConflict:
    case gloox::StanzaErrorRegistrationRequired:
        return kLobbyRoomExists;
    case gloox::StanzaErrorJidMalformed:
    case gloox::StanzaErrorBadRequest:
    case gloox::StanzaErrorNotAcceptable:
        return kLobbyRoomBadName;
    default:
        return kLobbyRoomNotMade;
    }
}

int EntryStatus(gloox::StanzaError error, bool withPassword) {
    switch (error) {
    case gloox::StanzaErrorNotAuthorized:
        return withPassword ? kLobbyWrongPassword : kLobbyNeedsPassword;
    case gloox::StanzaErrorItemNotFound:
        return kLobbyNoSuchRoom;
    case gloox::StanzaErrorServiceUnavailable:
        return kLobbyRoomFull;
    case gloox::StanzaErrorConflict:
        return kLobbyAlreadyInRoom;
    default:
        return kLobbyRefused;
    }
}

// Sets a field only if the server's form offers it, so a service with fewer options still gets a
// form it knows.
void SetField(gloox::DataForm& form, const std::string& name, const std::string& value) {
    if (gloox::DataFormField* field = form.field(name))
        field->setValue(value);
}

} // namespace

std::string RoomNode(const std::string& name) {
    return gloox::JID::escapeNode(name);
}

GameRoom::GameRoom(gloox::Client& client, const std::string& service, RoomRequest request,
                   EventQueue& events, const std::set<std::string>& ignored)
    : client_(client), request_(std::move(request)), events_(events), ignored_(ignored) {
    const gloox::JID nick(RoomNode(request_.name) + "@" + service + "/" + request_.nick);
    // The room object is made even for a malformed address, because the destructor uses room_
    // without a test.
    room_ = std::make_unique<gloox::MUCRoom>(&client_, nick, this, this);
    if (!nick) {
        Fail(request_.creating ? kLobbyRoomMade : kLobbyRoomEntered,
             request_.creating ? kLobbyRoomBadName : kLobbyNoSuchRoom);
        return;
    }
    room_->setPassword(request_.password);
    room_->setRequestHistory(0, gloox::MUCRoom::HistoryMaxStanzas);
    room_->join();
}

GameRoom::~GameRoom() {
    // The handlers go first because room_ is destroyed after occupants_ and ownerNick_, which a
    // late callback would still use.
    room_->removeMUCRoomHandler();
    room_->removeMUCRoomConfigHandler();
}

void GameRoom::Fail(int event, int status) {
    events_.Push(event, status);
    finished_ = true;
}

// The room stops reporting once left, so leaving and closing report at once.
void GameRoom::Leave() {
    room_->leave();
    // An entry given up before it succeeded ends without an event.
    if (entered_)
        events_.Push(kLobbyRoomLeft, 0);
    entered_ = false;
    finished_ = true;
}

void GameRoom::Destroy() {
    room_->destroy();
    events_.Push(kLobbyRoomClosed, 0);
    entered_ = false;
    finished_ = true;
}

void GameRoom::Say(const std::string& text) {
    room_->send(CleanText(text));
}

void GameRoom::SendMarked(const std::string& thread, const std::string& body) {
    gloox::Message message(gloox::Message::Groupchat,
                           gloox::JID(room_->name() + "@" + room_->service()), CleanText(body), "",
                           thread);
    client_.send(message);
}

void GameRoom::SendLaunch() {
    SendMarked(kLaunchThread, "launch");
}

void GameRoom::SendData(const std::string& data) {
    SendMarked(kDataThread, data);
}

bool GameRoom::handleMUCRoomCreation(gloox::MUCRoom* room) {
    if (request_.creating)
        room->requestRoomConfig();
    // False keeps gloox from opening the room with default settings; it stays locked until the
    // form is submitted.
    return false;
}

void GameRoom::handleMUCConfigForm(gloox::MUCRoom* room, const gloox::DataForm& form) {
    // Copying the server's form keeps the fields not set here at their offered values.
    // setRoomConfig takes ownership of the copy, so it is not deleted here.
    auto* submit = new gloox::DataForm(form);
    submit->setType(gloox::TypeSubmit);
    SetField(*submit, "muc#roomconfig_roomname", request_.name);
    SetField(*submit, "muc#roomconfig_roomdesc", request_.description);
    SetField(*submit, "muc#roomconfig_publicroom", "1");
    SetField(*submit, "muc#roomconfig_persistentroom", "0");
    SetField(*submit, "muc#roomconfig_passwordprotectedroom",
             request_.password.empty() ? "0" : "1");
    SetField(*submit, "muc#roomconfig_roomsecret", request_.password);
    room->setRoomConfig(submit);
}

void GameRoom::handleMUCConfigResult(gloox::MUCRoom* room, bool success,
                                     gloox::MUCOperation operation) {
    if (operation != gloox::SendRoomConfig)
        return;
    if (success) {
        entered_ = true;
        events_.Push(kLobbyRoomMade, 0);
        return;
    }
    // A refused configuration would leave a half-made room behind, so it is destroyed before the
    // failure is reported.
    room->destroy();
    Fail(kLobbyRoomMade, kLobbyRoomNotMade);
}

void GameRoom::OnSelf(const gloox::MUCRoomParticipant& participant, bool available) {
    const bool destroyed = participant.flags & gloox::UserRoomDestroyed;
    const bool removed = participant.flags & (gloox::UserKicked | gloox::UserBanned);
    // A late answer to an earlier stay in this room says nothing about this one.
    if (!available && (finished_ || (!entered_ && !destroyed && !removed)))
        return;
    if (!available) {
        if (destroyed)
            events_.Push(kLobbyRoomClosed, 0);
        else if (entered_ || removed)
            events_.Push(kLobbyRoomLeft, removed ? kLobbyKicked : 0);
        entered_ = false;
        finished_ = true;
        return;
    }
    if (entered_ || finished_)
        return;
    // The flag says that this join made the room, so it must agree with the request. Entering
    // "Arena" when no such room exists gives fresh true and creating false: the accidental room is
    // destroyed and kLobbyNoSuchRoom reported. Creating a name in use gives the reverse, and that
    // room is merely left.
    const bool fresh = participant.flags & gloox::UserNewRoom;
    if (fresh != request_.creating) {
        // A room made by entering a name nobody had, or one that already existed.
        if (fresh)
            room_->destroy();
        else
            room_->leave();
        Fail(request_.creating ? kLobbyRoomMade : kLobbyRoomEntered,
             request_.creating ? kLobbyRoomExists : kLobbyNoSuchRoom);
        return;
    }
    if (!request_.creating) {
        entered_ = true;
        events_.Push(kLobbyRoomEntered, 0);
        events_.Push(kLobbyRoomUserJoined, 0, request_.nick);
    }
}

void GameRoom::handleMUCParticipantPresence(gloox::MUCRoom*,
                                            const gloox::MUCRoomParticipant participant,
                                            const gloox::Presence& presence) {
    const bool available = presence.subtype() != gloox::Presence::Unavailable;
    const std::string nick = participant.nick ? participant.nick->resource() : "";
    // An owner's departure clears the nick only if it is the one held; launch and data are then
    // ignored until an owner is seen again. This runs before the UserSelf branch so that a host
    // knows itself as owner and accepts its own echoed launch.
    if (participant.affiliation == gloox::AffiliationOwner)
        ownerNick_ = available ? nick : (ownerNick_ == nick ? "" : ownerNick_);
    if (participant.flags & gloox::UserSelf) {
        OnSelf(participant, available);
        return;
    }
    // The set keeps joins and leaves paired: a repeated presence inserts nothing and an unknown
    // nick erases nothing, so neither is reported.
    if (available && occupants_.insert(nick).second)
        events_.Push(kLobbyRoomUserJoined, 0, nick);
    else if (!available && occupants_.erase(nick))
        events_.Push(kLobbyRoomUserLeft, 0, nick);
}

void GameRoom::handleMUCMessage(gloox::MUCRoom*, const gloox::Message& msg, bool priv) {
    const std::string nick = msg.from().resource();
    // A delay stamp marks replayed history and an empty nick marks the room itself; neither is a
    // live line from a player.
    if (priv || msg.when() || nick.empty() || ignored_.count(nick))
        return;
    const bool fromOwner = !ownerNick_.empty() && nick == ownerNick_;
    if (msg.thread() == kLaunchThread) {
        if (fromOwner)
            events_.Push(kLobbyLaunched, 0);
    } else if (msg.thread() == kDataThread) {
        // The queue cuts the joined text at 1024 bytes, name and separator included: a 9-byte name
        // leaves 1014 bytes for the data.
        if (fromOwner)
            events_.Push(kLobbyRoomData, 0, request_.name + ";" + msg.body());
    } else if (!msg.body().empty()) {
        events_.Push(kLobbyRoomLine, 0, nick + ": " + msg.body());
    }
}

void GameRoom::handleMUCError(gloox::MUCRoom*, gloox::StanzaError error) {
    if (entered_)
        return;
    if (request_.creating)
        Fail(kLobbyRoomMade, CreationStatus(error));
    else
        Fail(kLobbyRoomEntered, EntryStatus(error, !request_.password.empty()));
}

} // namespace lobby
