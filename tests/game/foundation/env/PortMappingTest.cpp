/*
 * Runs MapGamePortWith against a fake router and checks which code each failing step yields. The
 * steps are init, discovery and mapping, and the recorded calls show their order and arguments.
 */
#include "game/foundation/env/PortMapping.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A router client whose steps fail on request and which records the calls.
struct FakeRouter {
    bool starts = true;
    bool finds = true;
    bool maps = true;
    std::vector<std::string> calls;

    bool init(int attempts, int delay) {
        calls.push_back("init " + std::to_string(attempts) + " " + std::to_string(delay));
        return starts;
    }
    bool discovery() {
        calls.push_back("discovery");
        return finds;
    }
    bool add_port_mapping(const char* description, const char* client, uint16_t external,
                          uint16_t internal, const char* protocol, std::string& response) {
        // A null client is noted as "-", as in "map VuxKT - 6073 6073 UDP".
        calls.push_back(std::string("map ") + description + " " + (client ? client : "-") + " " +
                        std::to_string(external) + " " + std::to_string(internal) + " " + protocol);
        response = "HTTP/1.1 500 %s%n";
        return maps;
    }
    const char* get_last_error() const { return "Fail to find an UPNP NAT."; }
};

TEST(PortMapping, ReportsWhichStepFailed) {
    FakeRouter ok;
    EXPECT_EQ(MapGamePortWith(ok, 6073), kPortMapped);
    EXPECT_EQ(ok.calls,
              (std::vector<std::string>{"init 20 1000", "discovery", "map VuxKT - 6073 6073 UDP"}));
    FakeRouter down;
    down.starts = false;
    EXPECT_EQ(MapGamePortWith(down, 1), kPortNetworkDown);
    FakeRouter lost;
    lost.finds = false;
    EXPECT_EQ(MapGamePortWith(lost, 1), kPortDiscoveryFailed);
    // The two calls are init and discovery: no mapping is tried after a failed search.
    EXPECT_EQ(lost.calls.size(), 2u);
    FakeRouter refused;
    refused.maps = false;
    EXPECT_EQ(MapGamePortWith(refused, 1), kPortMappingFailed); // a response with % is safe
}

} // namespace
