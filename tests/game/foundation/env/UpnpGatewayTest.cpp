// The port-mapping step against a real UPnP gateway daemon.
#include "game/foundation/env/PortMapping.h"
#include "tests/support/UpnpGatewayNetwork.h"

namespace {

TEST_F(GatewayNetwork, MapsTheGamePortToThisComputer) {
    int result = -1;
    ASSERT_TRUE(InClient([&] { result = MapGamePort(6073); }));
    ASSERT_EQ(result, kPortMapped);
    // UDP (protocol 0x11) to the address the client has toward the gateway.
    const std::string rules = GatewayRules();
    EXPECT_NE(rules.find("0x11 th dport 6073 dnat ip to 192.168.77.2:6073"), std::string::npos)
        << rules;
}

} // namespace
