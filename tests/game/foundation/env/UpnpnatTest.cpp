/*
 * Tests the UPnP client at three levels: splitting a URL, picking a WAN service out of a device
 * description, and the whole exchange with a FakeGateway. That exchange is a search datagram, a
 * GET for the description and a POST for the mapping. The fixture replaces the client's wait
 * function, so waits can be counted and cut short. It also compares the number of open descriptors
 * to show that the client leaves no socket behind.
 */
#include "game/foundation/env/Upnpnat.h"
#include "FakeGateway.h"
#include "game/foundation/env/UpnpDescription.h"

#include <gtest/gtest.h>
#include <poll.h>

namespace {

TEST(SplitHttpUrl, SplitsHostPortAndPath) {
    struct Case {
        const char* url;
        bool ok;
        const char* host;
        uint16_t port;
        const char* path;
    };
    // Without a port 80 is used, and a slash after the host is required. The port must be all
    // digits and fit 16 bits, so 99999 fails. A colon after the first slash belongs to the path,
    // as in /ctl?x=1:2.
    const Case cases[] = {
        {"http://10.0.0.1/desc/root.xml", true, "10.0.0.1", 80, "/desc/root.xml"},
        {"http://10.0.0.1:5000/", true, "10.0.0.1", 5000, "/"},
        {"HTTP://10.0.0.1:49152/ctl?x=1:2", true, "10.0.0.1", 49152, "/ctl?x=1:2"},
        {"http://10.0.0.1:5000", false, "", 0, ""},
        {"http://10.0.0.1", false, "", 0, ""},
        {"10.0.0.1:5000/x", false, "", 0, ""},
        {"http://10.0.0.1:/x", false, "", 0, ""},
        {"http://10.0.0.1:99999/x", false, "", 0, ""},
        {"http://10.0.0.1:12a/x", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        std::string host, path;
        uint16_t port = 0;
        ASSERT_EQ(SplitHttpUrl(c.url, host, port, path), c.ok) << c.url;
        if (c.ok) {
            EXPECT_EQ(host + " " + std::to_string(port) + " " + path,
                      std::string(c.host) + " " + std::to_string(c.port) + " " + c.path);
        }
    }
}

// Returns a raw HTTP answer, header included, which is what FindWanService is given. The services
// sit in the third nested device, and urlBase goes before the first one or is left out when empty.
std::string Description(const std::string& urlBase, const std::string& services) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n"
           "<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\">" +
           urlBase +
           "<device><deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType>"
           "<deviceList><device><deviceType>urn:schemas-upnp-org:device:WANDevice:1</deviceType>"
           "<deviceList><device><deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1"
           "</deviceType><serviceList>" +
           services + "</serviceList></device></deviceList></device></deviceList></device></root>";
}

// The control argument is a whole element, so a case can leave it out or pass an empty one.
std::string Service(const std::string& type, const std::string& control) {
    return "<service><serviceType>urn:schemas-upnp-org:service:" + type + "</serviceType>" +
           control + "</service>";
}

TEST(UpnpDescription, FindsTheWanServiceAndItsControlUrl) {
    const std::string kUrl = "http://192.168.1.1:5000/rootDesc.xml";
    const std::string kIp1 = "WANIPConnection:1";
    struct Case {
        std::string answer;
        std::string type; // empty: fails with the error below
        // The control URL when a type is given, otherwise the exact error text.
        std::string result;
    };
    const Case cases[] = {
        {Description("", Service(kIp1, "<controlURL>/ctl/IPConn</controlURL>")), kIp1,
         "http://192.168.1.1:5000/ctl/IPConn"},
        {Description("<URLBase>http://10.1.1.1:80</URLBase>",
                     Service(kIp1, "<controlURL>/c</controlURL>")),
         kIp1, "http://10.1.1.1:80/c"},
        {Description("", Service(kIp1, "<controlURL>HTTP://10.2.2.2:1/c</controlURL>")), kIp1,
         "HTTP://10.2.2.2:1/c"},
        {Description("", Service("WANPPPConnection:1", "<controlURL>/ppp</controlURL>")),
         "WANPPPConnection:1", "http://192.168.1.1:5000/ppp"},
        {Description("", Service("WANIPConnection:2", "<controlURL>/c</controlURL>")), "",
         "can't find  \" SERVICE_WANIP \" or \" SERVICE_WANPPP \" service.\n"},
        {Description("", Service(kIp1, "") + Service(kIp1, "<controlURL></controlURL>")), "",
         "can't find  \" SERVICE_WANIP \" or \" SERVICE_WANPPP \" service.\n"},
        {"HTTP/1.1 200 OK\r\n\r\n<html/>", "",
         "The device descripe XML file is not a valid XML file. Cann't find root element.\n"},
        {"HTTP/1.1 200 OK\r\n\r\n<root></root>", "",
         "Fail to find device \"urn:schemas-upnp-org:device:InternetGatewayDevice:1 \"\n"},
        {"HTTP/1.1 200 OK\r\n\r\n<root><device><deviceType>x</deviceType></device></root>", "",
         " Fail to find deviceList of device "
         "\"urn:schemas-upnp-org:device:InternetGatewayDevice:1 \"\n"},
    };
    for (const Case& c : cases) {
        UpnpService service;
        std::string error;
        const bool found = FindWanService(c.answer, kUrl, service, error);
        ASSERT_EQ(found, !c.type.empty()) << c.answer << error;
        if (found) {
            EXPECT_EQ(service.type, "urn:schemas-upnp-org:service:" + c.type);
            EXPECT_EQ(service.controlUrl, c.result);
        } else {
            EXPECT_EQ(error, c.result);
        }
    }
    UpnpService service;
    std::string error;
    // The first description has no URLBase, and this URL has no slash after its host, so neither
    // source yields a base.
    EXPECT_FALSE(FindWanService(cases[0].answer, "http://nohostslash", service, error));
    EXPECT_EQ(error, "Fail to get base_URL from XMLNode \"URLBase\" or describe_url.\n");
}

// The gateway fills in {port} when it sends the text, because its port is only known once it is
// bound.
const std::string kFound = "HTTP/1.1 200 OK\r\nST: upnp:rootdevice\r\n"
                           "LOCATION: http://127.0.0.1:{port}/rootDesc.xml\r\n\r\n";
const std::string kMapped = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";

// A client aimed at the fake gateway that counts its waits; with `held` the
// waits return at once, otherwise they last until the gateway has sent all
// its datagrams. Notes the descriptors open before it.
class UpnpClient : public ::testing::Test {
protected:
    UPNPNAT Client(const FakeGateway& gateway, int attempts, bool held) {
        UPNPNAT client;
        client.init(attempts, 1000);
        client.set_search_target("127.0.0.1", gateway.SearchPort());
        // The function keeps a pointer to the fixture and the gateway's event descriptor, so the
        // client must not wait after either is gone.
        client.set_wait([this, held, sent = gateway.SentEvent()](int, int ms) {
            waits.push_back(ms);
            pollfd entry{sent, POLLIN, 0};
            // A poll of zero milliseconds only asks whether the event is set. If it is, the
            // datagrams were already sent and this wait was needless.
            if (poll(&entry, 1, 0) > 0)
                ++wastedWaits;
            else if (!held)
                poll(&entry, 1, ms);
        });
        // Taken while the gateway's own descriptors are open. They stay open until its destructor,
        // even after Finish, so an equal count later means the client has added none.
        descriptors = OpenDescriptors();
        return client;
    }
    std::vector<int> waits;
    // Waits made when every datagram had already arrived.
    int wastedWaits = 0;
    int descriptors = 0;
};

TEST_F(UpnpClient, MapsThePortThroughTheFoundService) {
    // The 404 answer comes first and must be passed over in favour of the second datagram.
    FakeGateway gateway(
        {{"HTTP/1.1 404 Not Found\r\n\r\n", kFound},
         {Description("", Service("WANPPPConnection:1", "<controlURL>/ctl/PPP</controlURL>")),
          kMapped}});
    UPNPNAT client = Client(gateway, 5, false);
    ASSERT_TRUE(client.discovery()) << client.get_last_error();
    std::string answer;
    // The two ports differ so that a mix-up would show in the request. The null client is expected
    // to become the client's own address, here 127.0.0.1.
    ASSERT_TRUE(client.add_port_mapping("VuxKT", nullptr, 6073, 6074, "UDP", answer))
        << client.get_last_error();
    EXPECT_EQ(answer, kMapped);
    // Finish joins the gateway's thread, so the search, the GET and the POST are all recorded.
    const std::vector<std::string> sent = gateway.Finish();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_NE(sent[0].find("ST:upnp:rootdevice\r\n"), std::string::npos);
    const std::string host = "127.0.0.1:" + std::to_string(gateway.HttpPort());
    EXPECT_EQ(sent[1], "GET /rootDesc.xml HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
    // Searching backwards from position 0 can only match at the start, so this checks how the
    // request begins.
    EXPECT_EQ(sent[2].rfind("POST /ctl/PPP HTTP/1.1\r\nHOST: " + host +
                                "\r\nSOAPACTION:\"urn:schemas-upnp-org:service:"
                                "WANPPPConnection:1#AddPortMapping\"\r\n",
                            0),
              0u);
    for (const char* part :
         {"<NewExternalPort>6073</NewExternalPort>", "<NewInternalPort>6074</NewInternalPort>",
          "<NewInternalClient>127.0.0.1</NewInternalClient>",
          "<NewPortMappingDescription>VuxKT</NewPortMappingDescription>"})
        EXPECT_NE(sent[2].find(part), std::string::npos) << part;
    EXPECT_EQ(wastedWaits, 0) << "the 404 answer is followed by the next read at once";
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST_F(UpnpClient, ARefusedMappingReturnsTheAnswer) {
    // There is no Content-Length, so the answer ends where the gateway closes the connection. The
    // client must hand it over whole, although its XML breaks off.
    const std::string refusal = "HTTP/1.1 500 Internal Server Error\r\n\r\n<errorCode>718"
                                "</errorCode><errorDescription>ConflictInMappingEntry";
    FakeGateway gateway(
        {{kFound},
         {Description("", Service("WANIPConnection:1", "<controlURL>/ctl/IP</controlURL>")),
          refusal}});
    UPNPNAT client = Client(gateway, 5, false);
    ASSERT_TRUE(client.discovery());
    std::string answer;
    EXPECT_FALSE(client.add_port_mapping("VuxKT", "10.0.0.9", 1, 1, "UDP", answer));
    EXPECT_EQ(answer, refusal);
    EXPECT_STREQ(client.get_last_error(), "Fail to add port mapping (VuxKT/UDP)\n");
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST_F(UpnpClient, FailsCleanlyOnBadAnswers) {
    // At 65024 bytes this still fits one UDP datagram, with the success text and an address at its
    // very end but no LOCATION header.
    const std::string huge = std::string(65000, 'x') + "200 OK http://127.0.0.1/";
    FakeGateway endless({{huge, kFound}, {"HTTP/1.1 200 OK\r\n\r\n<root>"}, true});
    UPNPNAT client = Client(endless, 3, false);
    // The gateway repeats its 25-byte answer until the client hangs up, so the client needs a
    // limit to stop at. 2622 repeats pass 65536.
    client.set_answer_limit(1 << 16);
    EXPECT_FALSE(client.discovery());
    EXPECT_STREQ(client.get_last_error(), "Fail to find an UPNP NAT.\n");
    // The gateway's end of the connection is a descriptor of this process too. Joining its thread
    // makes sure it is closed before the count.
    endless.Finish();
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST_F(UpnpClient, SilenceTakesEveryAttemptAndAClosedPortFailsToConnect) {
    FakeGateway silent({{}, {}});
    // With held set the waits return at once, so twenty attempts of 1000 ms cost no real time.
    UPNPNAT client = Client(silent, 20, true);
    EXPECT_FALSE(client.discovery());
    EXPECT_STREQ(client.get_last_error(), "Fail to find an UPNP NAT.\n");
    // The search waits after every attempt, the last one included.
    EXPECT_EQ(waits, std::vector<int>(20, 1000));
    silent.Finish();

    // Discovery succeeds because it needs only the description. The control URL names port 1,
    // where no connection is accepted, so the failure comes with the mapping.
    FakeGateway noControl(
        {{kFound},
         {Description("", Service("WANIPConnection:1", "<controlURL>http://127.0.0.1:1/c"
                                                       "</controlURL>"))}});
    UPNPNAT second = Client(noControl, 3, false);
    ASSERT_TRUE(second.discovery());
    // Drops the waits of both searches, leaving those made while connecting.
    waits.clear();
    std::string answer;
    EXPECT_FALSE(second.add_port_mapping("VuxKT", nullptr, 1, 1, "UDP", answer));
    EXPECT_STREQ(second.get_last_error(), "Fail to connect to 127.0.0.1:1 (using TCP)\n");
    // Three attempts give two waits: connecting pauses between attempts and not after the last.
    EXPECT_EQ(waits, std::vector<int>(2, 1000));
    noControl.Finish();
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

} // namespace
