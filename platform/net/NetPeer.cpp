/*
 * Runs password-checked connections over ENet on a service thread of its own. ServiceEvents passes
 * transport events to OnConnect, OnReceive and OnDisconnect, which keep a Link for each ENet peer
 * and hand packets to Deliver. From there they reach ready_, straight or through latency_, until
 * Receive takes them. mutex_ guards the host, the links and both queues, and the event handlers
 * count on their caller holding it. The host exists from a successful Startup to Shutdown.
 */
#include "platform/net/NetPeer.h"

#include "platform/net/NetChallenge.h"
#include "platform/win32/Log.h"

#include <enet/enet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <unordered_map>
#include <utility>

namespace {

// Channel of the connection handshake, after the game's channels.
constexpr uint8_t ControlChannel = NetChannelCount;
// A disconnect with this value was asked for; without it, the link timed out.
constexpr uint32_t GracefulDisconnect = 1;
// Longest wait of the service thread between two passes when nothing arrives:
// the transport's own timers (resends, pings, time-outs) run on its passes.
constexpr int ServiceWaitMs = 5;

// The first byte of a control message. A challenge is 1 + 16 + 8 = 25 bytes and an answer 1 + 32 +
// 8 = 41, sizes that OnControl requires exactly. Both ends must agree on these values.
enum Control : uint8_t {
    ControlChallenge = 1, // nonce, host id
    ControlAnswer = 2,    // answer, client id
    ControlWelcome = 3,
    ControlWrongPassword = 4,
    ControlFull = 5,
};

void InitializeEnetOnce() {
    static std::once_flag once;
    std::call_once(once, [] { enet_initialize(); });
}

SystemAddress AddressOf(const ENetAddress& address) {
    return SystemAddress{address.host, address.port};
}

void PutGuid(uint8_t* out, uint64_t guid) {
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<uint8_t>(guid >> (56 - 8 * i));
}

uint64_t GetGuid(const uint8_t* in) {
    uint64_t guid = 0;
    for (int i = 0; i < 8; ++i)
        guid = guid << 8 | in[i];
    return guid;
}

// The simulated loss of each host that has one. Its draws come from a
// generator of its own, never the simulation's.
struct LossFilter {
    double share = 0;
    std::minstd_rand draws;
};
// The intercept callback is given the host but no NetPeer, so the filters are found by host. Where
// both locks are held, mutex_ is taken first.
std::mutex lossMutex;
std::unordered_map<const ENetHost*, LossFilter> lossFilters;

// ENet calls this for a datagram that has arrived: 1 discards it, 0 lets it be handled. A share of
// 0.25 drops about one in four. Reliable packets lost this way are sent again, so the loss shows
// as delay.
int ENET_CALLBACK DropSomeDatagrams(ENetHost* host, ENetEvent*) {
    std::lock_guard lock(lossMutex);
    const auto found = lossFilters.find(host);
    if (found == lossFilters.end())
        return 0;
    LossFilter& filter = found->second;
    return std::uniform_real_distribution<double>(0, 1)(filter.draws) < filter.share ? 1 : 0;
}

void RemoveLossFilter(const ENetHost* host) {
    std::lock_guard lock(lossMutex);
    lossFilters.erase(host);
}

} // namespace

// What this side knows of one connection. An incoming link uses the nonce, an outgoing one the
// password. OnControl moves it to verified, and it carries game data only while verified is set
// and ended is not.
struct NetPeer::Link {
    bool outgoing = false;
    bool verified = false;
    bool ended = false; // refused or closed here: its disconnect raises nothing
    PeerGuid guid = UnassignedPeerGuid;
    NetNonce nonce{};
    std::string password; // what an outgoing link answers with
};

NetPeer::NetPeer() : guid_(MakeRandomPeerGuid()) {}

NetPeer::~NetPeer() {
    Shutdown(0);
}

bool NetPeer::Startup(uint32_t maxConnections, uint16_t port, const std::string& bindAddress) {
    std::lock_guard lock(mutex_);
    if (host_)
        return false;
    InitializeEnetOnce();
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (!bindAddress.empty() && enet_address_set_host_ip(&address, bindAddress.c_str()) != 0)
        return false;
    // One channel more than the game uses, for the handshake. A maximum of 0 still gets one peer
    // slot, and the two zeros set no bandwidth limit.
    host_ =
        enet_host_create(&address, std::max<uint32_t>(maxConnections, 1), ControlChannel + 1, 0, 0);
    if (!host_) {
        plat::Log("network: cannot bind port " + std::to_string(port));
        return false;
    }
    wakeFd_ = eventfd(0, EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        plat::Log("network: cannot make the service thread's wake-up");
        enet_host_destroy(host_);
        host_ = nullptr;
        return false;
    }
    host_->maximumPacketSize = std::max(maxPacket_, DefaultMaximumPacketSize);
    // A loss set before Startup takes effect here, as there was no host to hook until now.
    InstallLossFilter();
    stopping_ = false;
    // Started last and with the lock held, so Run cannot touch the host before the setup is done.
    // stopping_ must be cleared first, or a restarted thread would leave at once.
    service_ = std::thread(&NetPeer::Run, this, wakeFd_);
    return true;
}

// Services the host until Shutdown: every ready event under the lock, then a
// wait without it for a datagram, the wake-up or the next timer pass.
void NetPeer::Run(int wakeFd) {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (ServiceEvents())
            arrived_.notify_all();
        // Both descriptors stay valid through the unlocked wait: the host is destroyed and the
        // wake-up closed only after this thread is joined.
        pollfd waits[] = {{host_->socket, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        lock.unlock();
        poll(waits, 2, ServiceWaitMs);
        lock.lock();
    }
}

// Must be called without mutex_ held. The thread is moved out under the lock but joined outside
// it, since Run needs the lock to see stopping_ and leave. A second call finds nothing joinable
// and returns.
void NetPeer::StopServiceThread() {
    std::thread service;
    int wakeFd = -1;
    {
        std::lock_guard lock(mutex_);
        if (!service_.joinable())
            return;
        stopping_ = true;
        service = std::move(service_);
        wakeFd = std::exchange(wakeFd_, -1);
    }
    // An eventfd takes eight-byte writes, and a nonzero value makes it readable, which ends the
    // poll.
    const uint64_t wake = 1;
    if (write(wakeFd, &wake, sizeof wake) != sizeof wake)
        plat::Log("network: cannot wake the service thread; it stops at its next pass");
    service.join();
    close(wakeFd);
}

// Stops the service thread first, so that from then on this call alone services the host. Each
// link is sent a disconnect, and up to waitMs go to waiting for the replies; with 0 the host goes
// right after the flush. Packets not yet received are dropped, and a waiting Receive is woken to
// find no host.
void NetPeer::Shutdown(uint32_t waitMs) {
    StopServiceThread();
    std::lock_guard lock(mutex_);
    if (!host_)
        return;
    for (auto& [peer, link] : links_) {
        link->ended = true;
        enet_peer_disconnect(peer, GracefulDisconnect);
    }
    enet_host_flush(host_);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    ENetEvent event;
    while (!links_.empty() && std::chrono::steady_clock::now() < end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        // The time left can fall below zero after the loop's test, and as an unsigned wait it
        // would be huge, hence the max.
        if (enet_host_service(host_, &event,
                              static_cast<uint32_t>(std::max<int64_t>(left.count(), 0))) <= 0)
            continue;
        if (event.type == ENET_EVENT_TYPE_DISCONNECT)
            links_.erase(event.peer);
        else if (event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
    }
    // Must come before the host is freed: a later host at the same address would otherwise inherit
    // this filter.
    RemoveLossFilter(host_);
    enet_host_destroy(host_);
    host_ = nullptr;
    links_.clear();
    ready_.clear();
    latency_.Clear();
    arrived_.notify_all();
}

bool NetPeer::IsActive() const {
    std::lock_guard lock(mutex_);
    return host_ != nullptr;
}

uint16_t NetPeer::Port() const {
    std::lock_guard lock(mutex_);
    return host_ ? host_->address.port : 0;
}

void NetPeer::SetIncomingPassword(const std::string& password) {
    std::lock_guard lock(mutex_);
    password_ = password;
}

void NetPeer::SetMaximumIncomingConnections(uint32_t count) {
    std::lock_guard lock(mutex_);
    maxIncoming_ = count;
}

// Changes the open links at once and later ones through timeoutMs_. ENet takes a 0 as its own
// default, so an ms of 0 brings the default time-outs back.
void NetPeer::SetTimeoutTime(uint32_t ms) {
    std::lock_guard lock(mutex_);
    timeoutMs_ = ms;
    for (auto& [peer, link] : links_)
        enet_peer_timeout(peer, 0, ms, ms);
}

void NetPeer::SetMaximumPacketSize(size_t bytes) {
    // The transport itself keeps a limit no lower than the default, so that a
    // message over our cap is received whole and dropped here rather than left
    // unacknowledged until the connection times out.
    std::lock_guard lock(mutex_);
    maxPacket_ = bytes;
    if (host_)
        host_->maximumPacketSize = std::max(bytes, DefaultMaximumPacketSize);
}

bool NetPeer::ApplyNetworkSimulator(double packetLoss, uint16_t minExtraPingMs,
                                    uint16_t extraPingVarianceMs) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (!(packetLoss >= 0 && packetLoss <= 1)) {
        plat::Log("network: a simulated loss must be a share from 0 to 1");
        return false;
    }
    std::lock_guard lock(mutex_);
    packetLoss_ = packetLoss;
    InstallLossFilter();
    latency_.Configure(minExtraPingMs, extraPingVarianceMs, guid_);
    return true;
}

void NetPeer::InstallLossFilter() {
    if (!host_)
        return;
    // Locks lossMutex itself, so it has to finish before the lock below: that mutex cannot be
    // taken twice. Clearing first also lets a loss of 0 switch the simulation off.
    RemoveLossFilter(host_);
    host_->intercept = nullptr;
    if (packetLoss_ <= 0)
        return;
    std::lock_guard lock(lossMutex);
    lossFilters[host_] = LossFilter{packetLoss_, std::minstd_rand(static_cast<uint32_t>(guid_))};
    host_->intercept = DropSomeDatagrams;
}

// True means only that the attempt has begun; its outcome comes later through Receive. The address
// must be numeric, as enet_address_set_host_ip looks up no names.
bool NetPeer::Connect(const std::string& address, uint16_t port, const std::string& password) {
    std::lock_guard lock(mutex_);
    if (!host_)
        return false;
    ENetAddress target{};
    if (enet_address_set_host_ip(&target, address.c_str()) != 0)
        return false;
    target.port = port;
    ENetPeer* peer = enet_host_connect(host_, &target, ControlChannel + 1, 0);
    if (!peer)
        return false;
    auto link = std::make_unique<Link>();
    link->outgoing = true;
    link->password = password;
    enet_peer_timeout(peer, 0, timeoutMs_, timeoutMs_);
    // Stored before the lock is released, so that OnConnect finds the link and knows the
    // connection as our own.
    links_[peer] = std::move(link);
    return true;
}

// With broadcast, the target is the address left out; without it, the only one served. Of three
// verified links, a broadcast naming the second reaches the first and third. True when at least
// one link took the message.
bool NetPeer::Send(const uint8_t* data, size_t size, uint8_t channel, const SystemAddress& target,
                   bool broadcast) {
    std::lock_guard lock(mutex_);
    if (!host_ || size == 0 || channel >= NetChannelCount)
        return false;
    if (size > maxPacket_) {
        plat::Log("network: a message of " + std::to_string(size) +
                  " bytes is over the packet limit");
        return false;
    }
    bool sent = false;
    for (auto& [peer, link] : links_) {
        if (!link->verified || link->ended)
            continue;
        const bool isTarget = AddressOf(peer->address) == target;
        if (broadcast ? isTarget : !isTarget)
            continue;
        // Each link gets a packet of its own, because a failed enet_peer_send leaves the packet
        // with the caller, who can then destroy it without harming another link's.
        ENetPacket* packet = enet_packet_create(data, size, ENET_PACKET_FLAG_RELIABLE);
        if (enet_peer_send(peer, channel, packet) == 0)
            sent = true;
        else
            enet_packet_destroy(packet);
    }
    enet_host_flush(host_);
    return sent;
}

bool NetPeer::Receive(NetPacket& packet, uint32_t waitMs) {
    using Clock = NetLatency::Clock;
    std::unique_lock lock(mutex_);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const Clock::time_point now = Clock::now();
        latency_.Release(ready_, now);
        if (!ready_.empty() || !host_ || now >= deadline)
            break;
        // No notification tells that a held packet has come due, so the wait also ends at the next
        // due time: with 100 ms to the deadline and a packet due in 30, it sleeps at most 30. Any
        // wake-up goes through the tests above again.
        arrived_.wait_until(lock, std::min(deadline, latency_.NextDue().value_or(deadline)));
    }
    if (ready_.empty())
        return false;
    packet = std::move(ready_.front());
    ready_.pop_front();
    return true;
}

// Handles every event the transport has ready, without waiting; true when
// there was any.
bool NetPeer::ServiceEvents() {
    bool handled = false;
    ENetEvent event;
    while (enet_host_service(host_, &event, 0) > 0) {
        handled = true;
        if (event.type == ENET_EVENT_TYPE_CONNECT)
            OnConnect(event.peer);
        else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
            OnDisconnect(event.peer, event.data);
        else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            // The handlers copy the bytes they keep, so the packet can be destroyed right after.
            OnReceive(event.peer, event.channelID, event.packet->data, event.packet->dataLength);
            enet_packet_destroy(event.packet);
        }
    }
    return handled;
}

// ENet reports a connect on both sides; a link already in the map marks one that Connect began. A
// newcomer is either refused as one too many or sent a challenge.
void NetPeer::OnConnect(ENetPeer* peer) {
    auto found = links_.find(peer);
    if (found != links_.end())
        return; // our own connection: the host's challenge follows
    enet_peer_timeout(peer, 0, timeoutMs_, timeoutMs_);
    auto link = std::make_unique<Link>();
    Link& added = *link;
    links_[peer] = std::move(link);
    // The new link is in the map but not verified, so it does not count itself: with a limit of 2
    // and two verified callers, the third is refused.
    const size_t verified = std::count_if(links_.begin(), links_.end(), [](const auto& entry) {
        return !entry.second->outgoing && entry.second->verified && !entry.second->ended;
    });
    if (verified >= maxIncoming_) {
        Refuse(peer, ControlFull);
        return;
    }
    added.nonce = MakeNetNonce();
    uint8_t challenge[1 + 16 + 8] = {ControlChallenge};
    std::memcpy(challenge + 1, added.nonce.data(), added.nonce.size());
    PutGuid(challenge + 17, guid_);
    SendControl(peer, challenge, sizeof challenge);
}

// The link leaves the map first, as ENet can use the same peer for a later connection. A verified
// link reports a closed or lost connection, an unverified outgoing one a failed attempt, and an
// unverified incoming one nothing, as it was never announced.
void NetPeer::OnDisconnect(ENetPeer* peer, uint32_t data) {
    auto found = links_.find(peer);
    if (found == links_.end())
        return;
    std::unique_ptr<Link> link = std::move(found->second);
    links_.erase(found);
    if (link->ended)
        return;
    // Built by hand because Raise looks the guid up in links_, where this link no longer is.
    NetPacket packet;
    packet.address = AddressOf(peer->address);
    packet.guid = link->guid;
    if (link->verified)
        packet.data = {static_cast<uint8_t>(
            data == GracefulDisconnect ? NetDisconnectionNotification : NetConnectionLost)};
    else if (link->outgoing)
        packet.data = {NetConnectionAttemptFailed};
    else
        return;
    Deliver(peer, NetLatency::EventChannel, std::move(packet));
}

void NetPeer::OnReceive(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t size) {
    auto found = links_.find(peer);
    if (found == links_.end() || found->second->ended)
        return;
    Link& link = *found->second;
    if (channel == ControlChannel) {
        OnControl(peer, link, data, size);
        return;
    }
    if (!link.verified || size == 0)
        return;
    if (size > maxPacket_) {
        plat::Log("network: dropped a message of " + std::to_string(size) + " bytes from " +
                  AddressOf(peer->address).ToString());
        return;
    }
    NetPacket packet;
    packet.address = AddressOf(peer->address);
    packet.guid = link.guid;
    packet.data.assign(data, data + size);
    Deliver(peer, channel, std::move(packet));
}

// The handshake, one message at a time: the client answers the host's challenge, and the host
// replies with a welcome or a refusal. Each side sets verified at its own step. The tests of
// link.outgoing tie each message to one role, and what fits no branch is ignored.
void NetPeer::OnControl(ENetPeer* peer, Link& link, const uint8_t* data, size_t size) {
    if (size == 0)
        return;
    if (link.outgoing && data[0] == ControlChallenge && size == 25 && !link.verified) {
        NetNonce nonce;
        std::memcpy(nonce.data(), data + 1, nonce.size());
        link.guid = GetGuid(data + 17);
        const NetAnswer answer = AnswerNetChallenge(link.password, nonce, guid_);
        uint8_t reply[1 + 32 + 8] = {ControlAnswer};
        std::memcpy(reply + 1, answer.data(), answer.size());
        PutGuid(reply + 33, guid_);
        SendControl(peer, reply, sizeof reply);
    } else if (!link.outgoing && data[0] == ControlAnswer && size == 41 && !link.verified) {
        NetAnswer answer;
        std::memcpy(answer.data(), data + 1, answer.size());
        const PeerGuid guid = GetGuid(data + 33);
        // Worked out again from our password, the nonce sent on this link and the id the client
        // claims, so an answer made for another nonce or id does not match.
        if (!NetAnswerMatches(answer, AnswerNetChallenge(password_, link.nonce, guid))) {
            plat::Log("network: wrong connection password from " +
                      AddressOf(peer->address).ToString());
            Refuse(peer, ControlWrongPassword);
            return;
        }
        link.verified = true;
        // Must be stored before Raise, which copies it into the event.
        link.guid = guid;
        const uint8_t welcome = ControlWelcome;
        SendControl(peer, &welcome, 1);
        Raise(peer, NetNewIncomingConnection);
    } else if (link.outgoing && data[0] == ControlWelcome && !link.verified) {
        link.verified = true;
        Raise(peer, NetConnectionAccepted);
    } else if (link.outgoing && (data[0] == ControlWrongPassword || data[0] == ControlFull)) {
        // The host's disconnect follows its refusal; this mark keeps OnDisconnect from reporting
        // the same attempt again.
        link.ended = true;
        Raise(peer, data[0] == ControlFull ? NetNoFreeIncomingConnections : NetInvalidPassword);
    }
}

void NetPeer::SendControl(ENetPeer* peer, const uint8_t* data, size_t size) {
    enet_peer_send(peer, ControlChannel, enet_packet_create(data, size, ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(host_);
}

// The peer must still be in links_, or at() throws. The event channel lets latency_ keep the event
// in order with the connection's data.
void NetPeer::Raise(ENetPeer* peer, uint8_t id) {
    NetPacket packet;
    packet.address = AddressOf(peer->address);
    packet.guid = links_.at(peer)->guid;
    packet.data = {id};
    Deliver(peer, NetLatency::EventChannel, std::move(packet));
}

// Wakes nobody itself: Run notifies a waiting Receive once ServiceEvents has handled the whole
// batch.
void NetPeer::Deliver(const ENetPeer* peer, int channel, NetPacket packet) {
    if (latency_.Holding())
        latency_.Hold(std::move(packet), peer, channel, NetLatency::Clock::now());
    else
        ready_.push_back(std::move(packet));
}

// The delayed disconnect lets the queued reason go out first, where a plain one would drop what is
// still queued. The link stays in the map, marked as ended, until OnDisconnect erases it.
void NetPeer::Refuse(ENetPeer* peer, uint8_t control) {
    links_.at(peer)->ended = true;
    SendControl(peer, &control, 1);
    enet_peer_disconnect_later(peer, GracefulDisconnect);
}

ENetPeer* NetPeer::FindVerified(const SystemAddress& address) const {
    for (const auto& [peer, link] : links_) {
        if (link->verified && !link->ended && AddressOf(peer->address) == address)
            return peer;
    }
    return nullptr;
}

void NetPeer::CloseConnection(const SystemAddress& address, bool notify) {
    std::lock_guard lock(mutex_);
    ENetPeer* peer = FindVerified(address);
    if (!peer)
        return;
    links_.at(peer)->ended = true;
    if (notify) {
        enet_peer_disconnect_later(peer, GracefulDisconnect);
        enet_host_flush(host_);
    } else {
        // A reset tells the other side nothing and raises no event here, so the link must be
        // erased now; after a notified close OnDisconnect does it.
        enet_peer_reset(peer);
        links_.erase(peer);
    }
}

// An unassigned address asks for this peer's own id; one without a verified link gives
// UnassignedPeerGuid.
PeerGuid NetPeer::GetGuidFromSystemAddress(const SystemAddress& address) const {
    std::lock_guard lock(mutex_);
    if (address.IsUnassigned())
        return guid_;
    const ENetPeer* peer = FindVerified(address);
    return peer ? links_.at(const_cast<ENetPeer*>(peer))->guid : UnassignedPeerGuid;
}

// Counts links in both directions, unlike the limit test in OnConnect, which counts incoming ones
// alone.
size_t NetPeer::NumberOfConnections() const {
    std::lock_guard lock(mutex_);
    return std::count_if(links_.begin(), links_.end(), [](const auto& entry) {
        return entry.second->verified && !entry.second->ended;
    });
}
