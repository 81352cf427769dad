// The lobby client over XMPP: one connection to "domain[:port]"; accounts by
// in-band registration (only over TLS or to this computer); logon by SCRAM,
// accepting TLS only with a verified certificate; lobby users and chat as one
// fixed multi-user room "lobby" of the "conference." service; game rooms as
// further rooms of that service, listed through service discovery; buddies
// as the roster. Nothing runs on its own thread: Process reads what has
// arrived without waiting and then delivers the events.
#pragma once
#include "GameRoom.h"
#include "LobbyEvents.h"

#include <gloox/client.h>
#include <gloox/connectionlistener.h>
#include <gloox/discohandler.h>
#include <gloox/messagehandler.h>
#include <gloox/mucroomhandler.h>
#include <gloox/registration.h>
#include <gloox/registrationhandler.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace lobby {

using EventSink = std::function<void(int event, int status, const char* text)>;

struct RoomInfo {
    std::string description;
    int occupants = 0;
};

class LobbyService : public gloox::ConnectionListener,
                     public gloox::RegistrationHandler,
                     public gloox::MUCRoomHandler,
                     public gloox::DiscoHandler,
                     public gloox::MessageHandler {
public:
    explicit LobbyService(EventSink sink) : sink_(std::move(sink)) {}
    ~LobbyService() override;

    bool Connect(const std::string& host);
    bool Logon(const std::string& name, const std::string& password, const std::string& title);
    void Logoff();
    bool CreateAccount(const std::string& name, const std::string& password,
                       const std::string& repeated);
    bool EnterRoom(const std::string& name, const std::string& password);
    bool CreateRoom(const std::string& name, int maxUsers, const std::string& password);
    bool LeaveRoom();
    bool DestroyRoom();
    bool LaunchGame();
    bool SendLobbyLine(const std::string& text);
    bool SendRoomLine(const std::string& text);
    bool SendRoomData(const std::string& room, const std::string& data);
    bool SendToUser(const std::string& name, const std::string& text, bool data);
    bool RefreshRooms();
    std::set<std::string>& Ignored() { return ignored_; }
    bool AddBuddy(const std::string& name);
    bool RemoveBuddy(const std::string& name);
    int BuddyCount() const;
    // Reads what has arrived, then delivers the events.
    void Process();
    // The connection's socket, for waiting on it; -1 without one.
    int Descriptor() const;

    // gloox callbacks.
    void onConnect() override;
    void onDisconnect(gloox::ConnectionError e) override;
    bool onTLSConnect(const gloox::CertInfo& info) override;
    void handleRegistrationFields(const gloox::JID&, int, std::string) override {}
    void handleAlreadyRegistered(const gloox::JID&) override {}
    void handleRegistrationResult(const gloox::JID&, gloox::RegistrationResult result) override;
    void handleDataForm(const gloox::JID&, const gloox::DataForm&) override {}
    void handleOOB(const gloox::JID&, const gloox::OOB&) override {}
    void handleMUCParticipantPresence(gloox::MUCRoom* room,
                                      const gloox::MUCRoomParticipant participant,
                                      const gloox::Presence& presence) override;
    void handleMUCMessage(gloox::MUCRoom* room, const gloox::Message& msg, bool priv) override;
    bool handleMUCRoomCreation(gloox::MUCRoom* room) override;
    void handleMUCSubject(gloox::MUCRoom*, const std::string&, const std::string&) override {}
    void handleMUCInviteDecline(gloox::MUCRoom*, const gloox::JID&, const std::string&) override {}
    void handleMUCError(gloox::MUCRoom*, gloox::StanzaError) override {}
    void handleMUCInfo(gloox::MUCRoom*, int, const std::string&, const gloox::DataForm*) override {}
    void handleMUCItems(gloox::MUCRoom*, const gloox::Disco::ItemList&) override {}
    void handleDiscoInfo(const gloox::JID& from, const gloox::Disco::Info& info,
                         int context) override;
    void handleDiscoItems(const gloox::JID& from, const gloox::Disco::Items& items,
                          int context) override;
    void handleDiscoError(const gloox::JID& from, const gloox::Error* error, int context) override;
    void handleMessage(const gloox::Message& msg, gloox::MessageSession* session) override;

private:
    bool LoggedOn() const;
    bool LoopbackOrEncrypted() const;
    std::string Service() const { return "conference." + domain_; }
    void StartRoom(RoomRequest request);
    void JoinLobby();
    void Drop();

    EventSink sink_;
    EventQueue events_;
    std::unique_ptr<gloox::Client> client_;
    std::unique_ptr<gloox::Registration> registration_;
    std::unique_ptr<gloox::MUCRoom> lobby_;
    std::unique_ptr<GameRoom> room_;
    std::string domain_;
    int port_ = 5222;
    std::string name_;
    std::string password_;  // kept in memory for the logon only
    std::string enterName_; // the room awaiting its check before entering
    std::string enterPassword_;
    std::string title_;
    bool connected_ = false;
    bool loggingOn_ = false;
    bool encrypted_ = false;
    std::map<std::string, RoomInfo> rooms_; // by room address part
    std::map<std::string, int> lobbyUsers_; // name to status
    std::set<std::string> ignored_;
};

// Splits "domain[:port]"; false for an empty or malformed domain or a port
// outside 1-65535.
bool SplitServerHost(const std::string& text, std::string& domain, int& port);

} // namespace lobby
