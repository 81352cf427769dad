// A small client for UPnP Internet gateway devices: finds the router with an
// SSDP search, reads its device description over HTTP, finds the control URL
// of its WAN IP or WAN PPP connection service and asks that service for a port
// mapping over SOAP. Every exchange blocks the calling thread.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Splits "scheme://host[:port]/path" into its parts; false when the URL has
// no "://", no '/' after the host, or a port that is no number in 1-65535.
bool SplitHttpUrl(const std::string& url, std::string& host, uint16_t& port, std::string& path);

// The description URL of a search answer: from "http://" up to the next
// carriage return, in an answer that says "200 OK"; false for any other text.
bool ParseSearchAnswer(const char* datagram, std::string& url);

class UPNPNAT {
public:
    // Waits up to `ms` milliseconds; `fd` is a socket whose readiness may end
    // the wait early, or -1.
    using WaitFunction = std::function<void(int fd, int ms)>;

    UPNPNAT();
    ~UPNPNAT();
    // Copies take the settings and texts; sockets stay with their owner.
    UPNPNAT(const UPNPNAT& other);
    UPNPNAT& operator=(const UPNPNAT& other);

    bool init(int attempts, int delay);
    bool discovery();
    bool add_port_mapping(const char* description, const char* internalClient,
                          uint16_t externalPort, uint16_t internalPort, const char* protocol,
                          std::string& answer);
    const char* get_last_error() const { return lastError_.c_str(); }

    // Where the search request goes (the SSDP multicast group by default).
    void set_search_target(const std::string& address, uint16_t port);
    void set_wait(WaitFunction wait) { wait_ = std::move(wait); }
    // Answers longer than this fail (1 MiB by default).
    void set_answer_limit(size_t bytes) { answerLimit_ = bytes; }

    const std::string& control_url() const { return controlUrl_; }
    const std::string& service_type() const { return serviceType_; }

private:
    bool tcp_connect(const char* host, uint16_t port);
    bool get_description();
    bool parser_description();
    bool read_answer(std::string& answer);
    bool send_search();
    void close_sockets();

    int udpSocket_ = -1;
    int tcpSocket_ = -1;
    int attempts_ = 0;
    int delay_ = 0;
    std::string serviceType_;
    std::string describeUrl_;
    std::string controlUrl_;
    std::string baseUrl_;
    std::string description_;
    std::string lastError_;
    std::string searchAddress_ = "239.255.255.250";
    uint16_t searchPort_ = 1900;
    size_t answerLimit_ = 1u << 20;
    WaitFunction wait_;
};
