// A real UPnP gateway daemon for the port-mapping tests: the gateway and the
// client each live in a network namespace of their own, joined by a virtual
// cable, so that nothing leaves the machine. Skips without root or namespaces.
#pragma once
#include "tests/support/ServiceProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>

// Runs a fixed command line; its output when `output` is given.
inline bool RunCommand(const std::string& command, std::string* output = nullptr) {
    // Error output is merged in, so a failed command's message reaches `output` too.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return false;
    char piece[512];
    // Reads to the end even when nobody wants the text, so that the command can finish writing
    // before pclose waits for it.
    while (fgets(piece, sizeof piece, pipe))
        if (output)
            *output += piece;
    return pclose(pipe) == 0;
}

// SetUp builds the two namespaces, loads the firewall rules and starts the daemon. A test then
// does its client work through InClient and checks the outcome with GatewayRules.
class GatewayNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "network namespaces need root";
        if (!RunCommand("ip netns add " + gateway_) || !RunCommand("ip netns add " + client_))
            GTEST_SKIP() << "network namespaces cannot be made here";
        // From here on TearDown deletes the namespaces, which it also does when a later step fails
        // or skips.
        made_ = true;
        const std::string g = "ip -n " + gateway_ + " ";
        const std::string c = "ip -n " + client_ + " ";
        // The order matters: an interface loses its addresses when it changes namespace, so both
        // cable ends are moved first and then configured. The default route comes last because its
        // gateway must already be reachable through the cable. Both ends of the wan0 pair stay in
        // the gateway, and wanend is brought up to give wan0 a link.
        for (const std::string& step :
             {"ip link add " + lan_ + " type veth peer name " + cable_,
              "ip link set " + lan_ + " netns " + gateway_,
              "ip link set " + cable_ + " netns " + client_, g + "link set lo up",
              g + "addr add 192.168.77.1/24 dev " + lan_, g + "link set " + lan_ + " up",
              g + "link add wan0 type veth peer name wanend", g + "link set wanend up",
              g + "addr add 11.0.0.1/24 dev wan0", g + "link set wan0 up", c + "link set lo up",
              c + "addr add 192.168.77.2/24 dev " + cable_, c + "link set " + cable_ + " up",
              c + "route add default via 192.168.77.1"})
            ASSERT_TRUE(RunCommand(step)) << step;
        char folder[] = "/tmp/vuxgateway.XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        // Set only once the folder exists, so TearDown never removes a path that was not created
        // here.
        folder_ = folder;
        WriteFiles();
        std::string output;
        ASSERT_TRUE(
            RunCommand("ip netns exec " + gateway_ + " nft -f " + folder_ + "/rules.nft", &output))
            << output;
        // Returns once the ready text appears, the output ends or 20 seconds pass. With -d the
        // daemon stays in the foreground, so its output can be read and the process id held is its
        // own.
        daemon_ = std::make_unique<ServiceProcess>(
            std::vector<std::string>{"ip", "netns", "exec", gateway_, "miniupnpd", "-d", "-f",
                                     folder_ + "/gateway.conf", "-P", folder_ + "/gateway.pid"},
            "HTTP listening on port");
        if (!daemon_->Failure().empty())
            GTEST_SKIP() << daemon_->Failure();
    }
    void TearDown() override {
        // The daemon is ended and waited for before its namespace and its configuration folder go.
        daemon_.reset();
        if (made_) {
            RunCommand("ip netns del " + gateway_);
            RunCommand("ip netns del " + client_);
        }
        if (!folder_.empty())
            std::filesystem::remove_all(folder_);
    }

    void WriteFiles() const {
        std::ofstream(folder_ + "/rules.nft")
            << "table inet filter {\n"
               " chain forward { type filter hook forward priority 0; policy drop; jump "
               "miniupnpd; }\n"
               " chain miniupnpd { }\n"
               " chain prerouting { type nat hook prerouting priority -100; policy accept; jump "
               "prerouting_miniupnpd; }\n"
               " chain prerouting_miniupnpd { }\n"
               " chain postrouting { type nat hook postrouting priority 100; policy accept; "
               "jump postrouting_miniupnpd; }\n"
               " chain postrouting_miniupnpd { }\n"
               "}\n";
        std::ofstream(folder_ + "/gateway.conf")
            << "ext_ifname=wan0\nlistening_ip=" << lan_
            << "\nhttp_port=0\nenable_natpmp=no\nenable_upnp=yes\nsecure_mode=yes\n"
               "force_igd_desc_v1=yes\nsystem_uptime=no\n"
               "uuid=3d3cec3a-8cf0-11e0-98ee-001a6b3a7a61\n"
               "allow 1024-65535 192.168.77.0/24 1024-65535\ndeny 0-65535 0.0.0.0/0 0-65535\n";
    }

    // Runs the work on a thread inside the client's namespace; false when
    // the thread could not enter it.
    bool InClient(const std::function<void()>& work) const {
        bool entered = false;
        // setns moves only the calling thread, so a thread of its own keeps the test itself in the
        // original namespace.
        std::thread mapper([&] {
            const int space = open(("/var/run/netns/" + client_).c_str(), O_RDONLY | O_CLOEXEC);
            entered = space >= 0 && setns(space, CLONE_NEWNET) == 0;
            if (entered)
                work();
            if (space >= 0)
                close(space);
        });
        // After the join `entered` can be read without a lock.
        mapper.join();
        return entered;
    }

    // The gateway's forwarding rules as nft lists them.
    std::string GatewayRules() const {
        std::string rules;
        // The result is not checked: when nft fails, its error text is returned in place of the
        // rules.
        RunCommand("ip netns exec " + gateway_ + " nft list chain inet filter prerouting_miniupnpd",
                   &rules);
        return rules;
    }

    // The process id keeps test programs running side by side apart. It is declared first because
    // the names below are initialized from it.
    const std::string suffix_ = std::to_string(getpid());
    const std::string gateway_ = "vuxgw" + suffix_;
    const std::string client_ = "vuxcl" + suffix_;
    // Interface names may have at most 15 characters on Linux, hence the short prefix: with a
    // seven-digit process id the name has 10.
    const std::string lan_ = "vgw" + suffix_;
    const std::string cable_ = "vcl" + suffix_;
    std::string folder_;
    bool made_ = false;
    std::unique_ptr<ServiceProcess> daemon_;
};
