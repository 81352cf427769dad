// The network peer's connection handshake and message intake over arbitrary
// messages from a raw connection on 127.0.0.1. The first byte picks the side
// under test (the peer accepting, or the peer connecting); the rest is a
// list of messages, each a length byte, a channel byte and its bytes.
#include "platform/net/NetPeer.h"

#include <enet/enet.h>

#include <cstdlib>

namespace {

struct Raw {
    ENetHost* host = nullptr;
    Raw() {
        enet_initialize();
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = 0;
        host = enet_host_create(&address, 2, 7, 0, 0);
    }
};

Raw& RawSide() {
    static Raw raw;
    return raw;
}

void Drain(NetPeer& peer) {
    NetPacket packet;
    for (int i = 0; i < 4; ++i)
        while (peer.Receive(packet, 1)) {
        }
}

// Services the raw host (and the peer) until it sees a connection.
ENetPeer* AwaitRawConnect(NetPeer& peer) {
    ENetEvent event;
    for (int i = 0; i < 200; ++i) {
        NetPacket packet;
        peer.Receive(packet, 0);
        if (enet_host_service(RawSide().host, &event, 1) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT)
                return event.peer;
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
        }
    }
    return nullptr;
}

void SendAll(ENetPeer* to, const uint8_t* data, size_t size) {
    while (size >= 2) {
        const size_t length = std::min<size_t>(data[0], size - 2);
        ENetPacket* packet = enet_packet_create(data + 2, length, ENET_PACKET_FLAG_RELIABLE);
        if (enet_peer_send(to, data[1] % 7, packet) != 0)
            enet_packet_destroy(packet);
        data += 2 + length;
        size -= 2 + length;
    }
    enet_host_flush(RawSide().host);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096 || !RawSide().host)
        return 0;
    NetPeer peer;
    peer.SetIncomingPassword("fuzz");
    peer.SetMaximumIncomingConnections(2);
    if (!peer.Startup(2, 0, "127.0.0.1"))
        return 0;
    ENetPeer* raw = nullptr;
    if (data[0] & 1) {
        peer.Connect("127.0.0.1", RawSide().host->address.port, "fuzz");
        raw = AwaitRawConnect(peer);
    } else {
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = peer.Port();
        raw = enet_host_connect(RawSide().host, &address, 7, 0);
        if (raw && !AwaitRawConnect(peer))
            raw = nullptr;
    }
    if (!raw)
        return 0;
    SendAll(raw, data + 1, size - 1);
    Drain(peer);
    enet_peer_reset(raw);
    ENetEvent event;
    while (enet_host_service(RawSide().host, &event, 0) > 0)
        if (event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
    return 0;
}
