// What the network peer hands the game: addresses, peer ids, received packets
// and the ids of the messages the transport raises itself. Message ids below
// the game's own range belong to the transport.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An IPv4 address (in network byte order, as it travels) and a port.
struct SystemAddress {
    uint32_t binaryAddress = 0xFFFFFFFFu;
    uint16_t port = 0xFFFF;

    bool IsUnassigned() const { return binaryAddress == 0xFFFFFFFFu && port == 0xFFFF; }
    // "a.b.c.d" or "a.b.c.d:port".
    std::string ToString(bool withPort = true) const;
    bool operator==(const SystemAddress&) const = default;
};

inline constexpr SystemAddress UnassignedSystemAddress{};

// A random 64-bit id that each peer draws at start-up and shows at connect.
using PeerGuid = uint64_t;
inline constexpr PeerGuid UnassignedPeerGuid = ~uint64_t{0};

// Messages the transport raises; the first byte of their packet.
enum NetMessageId : uint8_t {
    NetConnectionAccepted = 14,
    NetConnectionAttemptFailed = 15,
    NetAlreadyConnected = 16,
    NetNewIncomingConnection = 17,
    NetNoFreeIncomingConnections = 18,
    NetDisconnectionNotification = 19,
    NetConnectionLost = 20,
    NetInvalidPassword = 23,
};

// One received message: its bytes (the first is the message id), where it
// came from and that connection's peer id.
struct NetPacket {
    SystemAddress address;
    PeerGuid guid = UnassignedPeerGuid;
    std::vector<uint8_t> data;
};

// Ordering channels of the game's messages.
inline constexpr uint8_t NetChannelCount = 6;
