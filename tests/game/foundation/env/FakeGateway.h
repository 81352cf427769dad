// A scripted UPnP gateway on 127.0.0.1: answers one SSDP search with the given
// datagrams, then serves the given HTTP answers, one per connection, and
// records what it was sent. "{port}" in a script text becomes its HTTP port.
#pragma once
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

struct GatewayScript {
    std::vector<std::string> datagrams;
    std::vector<std::string> answers;
    // The last answer is sent over and over until the client hangs up.
    bool endlessLast = false;
};

class FakeGateway {
public:
    explicit FakeGateway(GatewayScript script);
    ~FakeGateway();
    uint16_t SearchPort() const { return searchPort_; }
    uint16_t HttpPort() const { return httpPort_; }
    // Readable once the search has been answered.
    int SentEvent() const { return sent_; }
    // Ends the script and returns what the client sent: the search, then
    // every HTTP request.
    std::vector<std::string> Finish();

private:
    void Run();
    bool AnswerSearch();
    bool Serve(const std::string& answer, bool endless);

    GatewayScript script_;
    int udp_ = -1;
    int listener_ = -1;
    int stop_ = -1;
    int sent_ = -1;
    uint16_t searchPort_ = 0;
    uint16_t httpPort_ = 0;
    std::vector<std::string> received_;
    std::thread thread_;
};

// Open file descriptors of this process.
int OpenDescriptors();
