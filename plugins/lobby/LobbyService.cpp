/*
 * Holds the connection to the server and what rests on it: logon, account creation, the common
 * lobby room and private messages. Connect opens a stream without a user; Logon then
 * authenticates, and onConnect joins the lobby once that succeeds. Callbacks and public methods
 * push their results to events_, while connected_, loggingOn_ and encrypted_ record how far the
 * connection has come. Drop takes everything down in order of dependence and serves Connect,
 * Logoff and the destructor alike.
 */
#include "LobbyService.h"

#include "vux_lobby.h"

#include <gloox/message.h>

namespace lobby {

namespace {

constexpr const char* kLobbyRoom = "lobby";
// The system's certificate authorities, against which the server's TLS
// certificate is checked.
constexpr const char* kAuthorities = "/etc/ssl/certs/ca-certificates.crt";

} // namespace

// Without a colon the port is 5222. With one, the rest must be a number from 1 to 65535:
// "play:5300" gives 5300, while "play:" and "play:70000" fail. The outputs are written even on
// failure.
bool SplitServerHost(const std::string& text, std::string& domain, int& port) {
    const size_t colon = text.find(':');
    domain = text.substr(0, colon);
    port = 5222;
    if (domain.empty() || domain.size() > 253 ||
        domain.find_first_not_of(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") !=
            std::string::npos)
        return false;
    if (colon == std::string::npos)
        return true;
    port = ParseCount(text.substr(colon + 1));
    return port >= 1 && port <= 65535;
}

LobbyService::~LobbyService() {
    Drop();
}

// True also guarantees that client_ is set, which callers rely on when they use it next.
bool LobbyService::LoggedOn() const {
    return client_ && connected_ && client_->authed();
}

bool LobbyService::LoopbackOrEncrypted() const {
    return encrypted_ || domain_ == "localhost" || domain_.rfind("127.", 0) == 0;
}

bool LobbyService::Connect(const std::string& host) {
    Drop();
    if (!SplitServerHost(host, domain_, port_)) {
        events_.Push(kLobbyConnected, kLobbyNotConnected);
        return false;
    }
    client_ = std::make_unique<gloox::Client>(domain_);
    client_->setPort(port_);
    // With only SCRAM allowed, logon proves knowledge of the password without sending it, and
    // fails on a server that offers no SCRAM.
    client_->setSASLMechanisms(gloox::SaslMechScramSha1 | gloox::SaslMechScramSha1Plus);
    client_->setTls(gloox::TLSOptional);
    client_->setCACerts({kAuthorities});
    client_->setCompression(false);
    client_->registerConnectionListener(this);
    client_->registerMessageHandler(this);
    registration_ = std::make_unique<gloox::Registration>(client_.get());
    registration_->registerRegistrationHandler(this);
    // Does not block; the result arrives in onConnect or onDisconnect while Process reads.
    if (client_->connect(false))
        return true;
    events_.Push(kLobbyConnected, kLobbyNotConnected);
    return false;
}

void LobbyService::Drop() {
    // The rooms and the registration hold pointers to the client and must go before it.
    room_.reset();
    lobby_.reset();
    registration_.reset();
    if (client_) {
        // Without the listener, a deliberate disconnect does not come back as an event.
        client_->removeConnectionListener(this);
        client_->disconnect();
    }
    client_.reset();
    connected_ = loggingOn_ = encrypted_ = false;
    // Clearing alone would leave the characters in the buffer.
    password_.assign(password_.size(), '\0');
    password_.clear();
    rooms_.clear();
    lobbyUsers_.clear();
    events_.Clear();
}

void LobbyService::Logoff() {
    Drop();
}

bool LobbyService::Logon(const std::string& name, const std::string& password,
                         const std::string& title) {
    if (!client_) {
        events_.Push(kLobbyLoggedOn, kLobbyNotConnected);
        return false;
    }
    // A repeated logon under the same name counts as success; another name is refused while this
    // session lasts.
    if (LoggedOn()) {
        events_.Push(kLobbyLoggedOn, name == name_ ? 0 : kLobbyLogonFailed);
        return name == name_;
    }
    if (name.empty() || password.empty() || !gloox::JID(name + "@" + domain_)) {
        events_.Push(kLobbyLoggedOn, kLobbyWrongLogon);
        return false;
    }
    name_ = name;
    password_ = password;
    title_ = title;
    client_->setUsername(name_);
    client_->setPassword(password_);
    client_->setResource(CleanText(title_, 64));
    loggingOn_ = true;
    // A live stream is authenticated in place. If it was lost, for instance after a refused logon,
    // a new one is opened and logs on with the credentials just set.
    return connected_ ? client_->login() : client_->connect(false);
}

bool LobbyService::CreateAccount(const std::string& name, const std::string& password,
                                 const std::string& repeated) {
    // The registration request carries the password itself, unlike the logon, so the connection is
    // tested before anything is sent.
    int status = 0;
    if (!client_ || !connected_)
        status = kLobbyNotConnected;
    else if (password != repeated)
        status = kLobbyPasswordsDiffer;
    else if (!LoopbackOrEncrypted())
        status = kLobbyUnsafeConnection;
    else if (name.empty() || password.empty() || !gloox::JID(name + "@" + domain_))
        status = kLobbyAccountRefused;
    if (status != 0) {
        events_.Push(kLobbyAccountMade, status);
        return false;
    }
    gloox::RegistrationFields values;
    values.username = name;
    values.password = password;
    registration_->createAccount(
        gloox::Registration::FieldUsername | gloox::Registration::FieldPassword, values);
    values.password.assign(values.password.size(), '\0');
    return true;
}

void LobbyService::handleRegistrationResult(const gloox::JID&, gloox::RegistrationResult result) {
    int status = kLobbyAccountRefused;
    if (result == gloox::RegistrationSuccess)
        status = 0;
    else if (result == gloox::RegistrationConflict)
        status = kLobbyNameTaken;
    events_.Push(kLobbyAccountMade, status);
}

// Comes once for the bare stream and again after authentication; authed tells the two apart.
void LobbyService::onConnect() {
    connected_ = true;
    if (!client_->authed()) {
        events_.Push(kLobbyConnected, 0);
        return;
    }
    loggingOn_ = false;
    JoinLobby();
    events_.Push(kLobbyLoggedOn, 0);
}

void LobbyService::onDisconnect(gloox::ConnectionError e) {
    // Read before the reset, because it decides whether the loss answers a logon or ends an idle
    // connection.
    const bool wasLoggingOn = loggingOn_;
    connected_ = loggingOn_ = false;
    if (wasLoggingOn && e == gloox::ConnAuthenticationFailed)
        events_.Push(kLobbyLoggedOn, kLobbyWrongLogon);
    else if (wasLoggingOn)
        events_.Push(kLobbyLoggedOn, kLobbyLogonFailed);
    else if (e != gloox::ConnUserDisconnected)
        events_.Push(kLobbyConnected, kLobbyNotConnected);
}

bool LobbyService::onTLSConnect(const gloox::CertInfo& info) {
    // Only a certificate without any complaint sets the flag; returning false makes gloox give up
    // the connection.
    encrypted_ = info.status == gloox::CertOk;
    return encrypted_;
}

void LobbyService::JoinLobby() {
    const gloox::JID nick(std::string(kLobbyRoom) + "@" + Service() + "/" + name_);
    lobby_ = std::make_unique<gloox::MUCRoom>(client_.get(), nick, this);
    lobby_->setRequestHistory(0, gloox::MUCRoom::HistoryMaxStanzas);
    lobby_->join();
}

bool LobbyService::handleMUCRoomCreation(gloox::MUCRoom* room) {
    // The first user in opens the lobby with the service's defaults.
    room->acknowledgeInstantRoom();
    // The room is already acknowledged, so gloox need not do it again.
    return false;
}

void LobbyService::handleMUCParticipantPresence(gloox::MUCRoom*,
                                                const gloox::MUCRoomParticipant participant,
                                                const gloox::Presence& presence) {
    const std::string nick = participant.nick ? participant.nick->resource() : "";
    const auto known = lobbyUsers_.find(nick);
    if (presence.subtype() == gloox::Presence::Unavailable) {
        if (known != lobbyUsers_.end()) {
            lobbyUsers_.erase(known);
            events_.Push(kLobbyUserLeft, 0, nick);
        }
        return;
    }
    // A changed status is told as leaving and coming back: a user going from free to in game gives
    // kLobbyUserLeft, then kLobbyUserHere with kLobbyUserInGame. An unchanged status gives
    // nothing.
    const int status = presence.presence() == gloox::Presence::DND ? kLobbyUserInGame : 0;
    if (known != lobbyUsers_.end() && known->second == status)
        return;
    if (known != lobbyUsers_.end())
        events_.Push(kLobbyUserLeft, 0, nick);
    lobbyUsers_[nick] = status;
    events_.Push(kLobbyUserHere, status, nick);
}

void LobbyService::handleMUCMessage(gloox::MUCRoom*, const gloox::Message& msg, bool priv) {
    const std::string nick = msg.from().resource();
    if (msg.when() || nick.empty() || msg.body().empty() || ignored_.count(nick))
        return;
    events_.Push(priv ? kLobbyPrivateLine : kLobbyChatLine, 0, nick + ": " + msg.body());
}

void LobbyService::handleMessage(const gloox::Message& msg, gloox::MessageSession*) {
    const std::string user = msg.from().username();
    // Room lines arrive as group chat and belong to the room handlers; here only direct,
    // unthreaded chat from users of this server gets through.
    if (msg.subtype() != gloox::Message::Chat || msg.from().server() != domain_ ||
        !msg.thread().empty() || msg.body().empty() || ignored_.count(user))
        return;
    events_.Push(kLobbyPrivateLine, 0, user + ": " + msg.body());
}

bool LobbyService::SendLobbyLine(const std::string& text) {
    if (!LoggedOn() || !lobby_ || text.empty())
        return false;
    lobby_->send(CleanText(text));
    return true;
}

bool LobbyService::SendRoomLine(const std::string& text) {
    if (!LoggedOn() || !room_ || text.empty())
        return false;
    room_->Say(text);
    return true;
}

bool LobbyService::SendRoomData(const std::string& room, const std::string& data) {
    // Receivers take data only from the room's owner, so anyone but the host is refused before
    // sending.
    if (!LoggedOn() || !room_ || !room_->IsHost() || room_->Name() != room)
        return false;
    room_->SendData(data);
    return true;
}

bool LobbyService::SendToUser(const std::string& name, const std::string& text, bool data) {
    const gloox::JID to(name + "@" + domain_);
    if (!LoggedOn() || !to || text.empty())
        return false;
    gloox::Message message(gloox::Message::Chat, to, CleanText(text), "", data ? "vux-data" : "");
    client_->send(message);
    return true;
}

} // namespace lobby
