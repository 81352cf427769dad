// The network peer: one UDP host with reliable, per-channel ordered delivery.
// Connections are accepted only after the connection password check; the
// transport raises its own messages (accepted, failed, new incoming, full,
// disconnected, lost, wrong password) as packets whose first byte is their
// id. A thread of the peer's own services the network from Startup to
// Shutdown, so connections are acknowledged and kept alive while the caller
// is busy; Receive takes only what it has queued and never services the
// transport itself. Every method may be called from any thread: one mutex
// guards the transport and the peer's state.
#pragma once

#include "platform/net/NetLatency.h"
#include "platform/net/NetTypes.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

struct _ENetHost;
struct _ENetPeer;

class NetPeer {
public:
    // Largest message accepted or sent unless set otherwise.
    static constexpr size_t DefaultMaximumPacketSize = 64 * 1024;

    NetPeer();
    ~NetPeer();
    NetPeer(const NetPeer&) = delete;
    NetPeer& operator=(const NetPeer&) = delete;

    // Binds the port (0: any free one) on the address (empty: every address).
    bool Startup(uint32_t maxConnections, uint16_t port, const std::string& bindAddress = "");
    // Stops and joins the service thread, then waits up to `waitMs` for the
    // connections to close.
    void Shutdown(uint32_t waitMs);
    bool IsActive() const;
    uint16_t Port() const;
    PeerGuid MyGuid() const { return guid_; }

    void SetIncomingPassword(const std::string& password);
    void SetMaximumIncomingConnections(uint32_t count);
    void SetTimeoutTime(uint32_t ms);
    void SetMaximumPacketSize(size_t bytes);
    // Test hook, off unless called: drops that share (0 to 1) of the
    // datagrams arriving here, before the transport sees them, so its
    // resending has to make good the loss, and holds back every packet
    // received here a random min..min+variance ms (NetLatency). False, and
    // nothing changed, for a share outside 0 to 1.
    bool ApplyNetworkSimulator(double packetLoss, uint16_t minExtraPingMs,
                               uint16_t extraPingVarianceMs);

    // Starts a connection; the outcome arrives as a packet. False when the
    // peer is not started or the address is not a dotted IPv4 address.
    bool Connect(const std::string& address, uint16_t port, const std::string& password);
    // Sends reliably on the channel to the target or, with `broadcast`, to
    // every connection but the target (an unassigned target: to everyone).
    bool Send(const uint8_t* data, size_t size, uint8_t channel, const SystemAddress& target,
              bool broadcast);
    // Waits up to `waitMs` for the next packet; returns at the first. With no
    // wait it only takes what the service thread has queued.
    bool Receive(NetPacket& packet, uint32_t waitMs);
    void CloseConnection(const SystemAddress& address, bool notify);
    PeerGuid GetGuidFromSystemAddress(const SystemAddress& address) const;
    size_t NumberOfConnections() const;

private:
    struct Link;

    void Run(int wakeFd);
    void StopServiceThread();
    bool ServiceEvents();
    void InstallLossFilter();
    void OnConnect(_ENetPeer* peer);
    void OnDisconnect(_ENetPeer* peer, uint32_t data);
    void OnReceive(_ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t size);
    void OnControl(_ENetPeer* peer, Link& link, const uint8_t* data, size_t size);
    void SendControl(_ENetPeer* peer, const uint8_t* data, size_t size);
    void Raise(_ENetPeer* peer, uint8_t id);
    // Queues a received packet, through the simulated latency while it holds.
    void Deliver(const _ENetPeer* peer, int channel, NetPacket packet);
    void Refuse(_ENetPeer* peer, uint8_t control);
    _ENetPeer* FindVerified(const SystemAddress& address) const;

    _ENetHost* host_ = nullptr;
    PeerGuid guid_;
    std::string password_;
    uint32_t maxIncoming_ = 0;
    uint32_t timeoutMs_ = 10000;
    size_t maxPacket_ = DefaultMaximumPacketSize;
    double packetLoss_ = 0;
    std::unordered_map<_ENetPeer*, std::unique_ptr<Link>> links_;
    std::deque<NetPacket> ready_;
    NetLatency latency_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::thread service_;
    int wakeFd_ = -1; // written by Shutdown to end the service thread's wait
    bool stopping_ = false;
};
