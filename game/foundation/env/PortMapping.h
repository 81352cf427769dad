// Asking the local router to forward the game's UDP port before a game is
// hosted, through a UPnP client of the UPNPNAT shape (init, discovery,
// add_port_mapping, last_error).
#pragma once
#include "game/foundation/log/GameLog.h"

#include <cstdint>
#include <string>

// Results of MapGamePort.
enum PortMapResult : int {
    kPortMapped = 0,
    kPortDiscoveryFailed = 1,
    kPortMappingFailed = 2,
    kPortNetworkDown = 3,
};

// The mapping steps over a given client.
template <typename Client> int MapGamePortWith(Client& client, uint16_t port) {
    if (!client.init(20, 1000))
        return kPortNetworkDown;
    if (!client.discovery()) {
        Log("Discovery error is %s\n", client.get_last_error());
        return kPortDiscoveryFailed;
    }
    std::string response;
    if (!client.add_port_mapping("VuxKT", nullptr, port, port, "UDP", response)) {
        Log("Add port mapping error is %s\n", client.get_last_error());
        Log("%s", response.c_str());
        return kPortMappingFailed;
    }
    return kPortMapped;
}

// The mapping through the UPnP client.
int MapGamePort(uint16_t port);
