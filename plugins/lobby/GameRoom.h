// One game room: a multi-user room whose owner is the game's host. Creating it
// configures the room (description "name;host address;maximum users", its
// password, public, not kept once empty); its owner alone may send the launch
// and room data, which travel as room messages marked by their thread.
#pragma once
#include "LobbyEvents.h"

#include <gloox/client.h>
#include <gloox/mucroom.h>
#include <gloox/mucroomconfighandler.h>
#include <gloox/mucroomhandler.h>

#include <memory>
#include <set>
#include <string>

namespace lobby {

struct RoomRequest {
    std::string name;     // the room's name as the players see it
    std::string nick;     // this user's name
    std::string password; // empty: none
    std::string description;
    bool creating = false;
};

class GameRoom : public gloox::MUCRoomHandler, public gloox::MUCRoomConfigHandler {
public:
    GameRoom(gloox::Client& client, const std::string& service, RoomRequest request,
             EventQueue& events, const std::set<std::string>& ignored);
    ~GameRoom() override;

    const std::string& Name() const { return request_.name; }
    bool IsHost() const { return request_.creating && entered_; }
    // Left, closed or refused: the owner deletes it after the network read.
    bool Finished() const { return finished_; }

    void Leave();
    void Destroy();
    void Say(const std::string& text);
    void SendLaunch();
    void SendData(const std::string& data);

    void handleMUCParticipantPresence(gloox::MUCRoom* room,
                                      const gloox::MUCRoomParticipant participant,
                                      const gloox::Presence& presence) override;
    void handleMUCMessage(gloox::MUCRoom* room, const gloox::Message& msg, bool priv) override;
    bool handleMUCRoomCreation(gloox::MUCRoom* room) override;
    void handleMUCSubject(gloox::MUCRoom*, const std::string&, const std::string&) override {}
    void handleMUCInviteDecline(gloox::MUCRoom*, const gloox::JID&, const std::string&) override {}
    void handleMUCError(gloox::MUCRoom* room, gloox::StanzaError error) override;
    void handleMUCInfo(gloox::MUCRoom*, int, const std::string&, const gloox::DataForm*) override {}
    void handleMUCItems(gloox::MUCRoom*, const gloox::Disco::ItemList&) override {}
    void handleMUCConfigList(gloox::MUCRoom*, const gloox::MUCListItemList&,
                             gloox::MUCOperation) override {}
    void handleMUCConfigForm(gloox::MUCRoom* room, const gloox::DataForm& form) override;
    void handleMUCConfigResult(gloox::MUCRoom* room, bool success,
                               gloox::MUCOperation operation) override;
    void handleMUCRequest(gloox::MUCRoom*, const gloox::DataForm&) override {}

private:
    void OnSelf(const gloox::MUCRoomParticipant& participant, bool available);
    void SendMarked(const std::string& thread, const std::string& body);
    void Fail(int event, int status);

    gloox::Client& client_;
    RoomRequest request_;
    EventQueue& events_;
    const std::set<std::string>& ignored_;
    std::unique_ptr<gloox::MUCRoom> room_;
    std::set<std::string> occupants_;
    std::string ownerNick_;
    bool entered_ = false;
    bool finished_ = false;
};

// The room's address part for a room name: the name escaped for an address.
std::string RoomNode(const std::string& name);

} // namespace lobby
