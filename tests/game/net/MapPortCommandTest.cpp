// "mapport" against a real UPnP gateway daemon: the game port of "$gameport"
// is forwarded to this computer and the outcome shown.
#include "MpSessionFixture.h"

#include "tests/support/UpnpGatewayNetwork.h"

namespace {

class MapPortCommand : public GatewayNetwork {
protected:
    void SetUp() override {
        auto owned = std::make_unique<RecordedScreens>();
        screens = owned.get();
        InstallMpScreens(std::move(owned));
        GatewayNetwork::SetUp();
    }
    void TearDown() override {
        GatewayNetwork::TearDown();
        InstallMpScreens(nullptr);
    }
    RecordedScreens* screens = nullptr;
};

TEST_F(MapPortCommand, MapsTheGamePortAndSaysSo) {
    screens->variables["$gameport"] = "6081";
    GameCommand command = FreshGameCommand();
    command.code = 192;
    bool handled = true;
    ASSERT_TRUE(InClient([&] { handled = MpRunCommand("", "", command); }));
    EXPECT_FALSE(handled);
    EXPECT_EQ(screens->shown, std::vector<std::string>{"#{IDS_MP_MSG_00040}"});
    const std::string rules = GatewayRules();
    EXPECT_NE(rules.find("0x11 th dport 6081 dnat ip to 192.168.77.2:6081"), std::string::npos)
        << rules;
}

} // namespace
