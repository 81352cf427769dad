/*
 * Finds a router by UDP search and asks it over TCP to forward a port. The calls must come in
 * order: init sets the number of tries and the delay, discovery leaves the service type and
 * control URL in the object, and add_port_mapping uses both. Inside discovery a search answer
 * yields the description URL, get_description downloads it and parser_description extracts the
 * service. Each HTTP exchange opens its own connection through tcp_connect and closes it
 * afterwards. Failures leave a text in lastError_ for the caller.
 */
#include "game/foundation/env/Upnpnat.h"

#include "game/foundation/env/UpnpDescription.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace {

// Size of the search buffer and also of one read from a TCP connection; longer TCP answers are
// gathered piece by piece.
constexpr size_t kDatagramSize = 102400;
// Limits each single send or receive, not a whole exchange.
constexpr int kSocketTimeoutSeconds = 5;
// The blank line at the end completes the request. MX lets devices spread their answers over up to
// 3 seconds, so the first polls may well find nothing. The HOST text stays the same when
// set_search_target sends the request elsewhere.
constexpr const char* kSearchRequest = "M-SEARCH * HTTP/1.1\r\n"
                                       "ST:upnp:rootdevice\r\n"
                                       "MX: 3\r\n"
                                       "Man:\"ssdp:discover\"\r\n"
                                       "HOST: 239.255.255.250:1900\r\n\r\n";

// A negative descriptor makes this a plain sleep. A negative time becomes 0, because poll would
// take it as waiting without end.
void PollWait(int fd, int ms) {
    pollfd entry{fd, POLLIN, 0};
    poll(fd >= 0 ? &entry : nullptr, fd >= 0 ? 1 : 0, ms < 0 ? 0 : ms);
}

// Setting the descriptor to -1 makes repeated closing harmless and prevents closing a number the
// system has since given to another file.
void CloseSocket(int& fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Takes dotted IPv4 text only; a host name is not looked up and gives false.
bool MakeAddress(const std::string& host, uint16_t port, sockaddr_in& address) {
    address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    return inet_pton(AF_INET, host.c_str(), &address.sin_addr) == 1;
}

void SetTimeouts(int fd) {
    timeval limit{kSocketTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

// The format must hold exactly two %s. The buffer has room for the format and both texts in full,
// so nothing is cut off.
std::string Format(const char* format, const std::string& a, const std::string& b) {
    std::vector<char> text(a.size() + b.size() + strlen(format) + 32);
    snprintf(text.data(), text.size(), format, a.c_str(), b.c_str());
    return text.data();
}

// send may take only part of the text, so the loop goes on from the first unsent byte.
// MSG_NOSIGNAL turns a connection closed by the router into an error result instead of a signal
// that would end the process.
bool SendAll(int fd, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

enum class SearchAnswer { kOther, kUnusable, kFound };

} // namespace

// Needs text ending in a zero byte, since it uses the C string searches. `url` is left alone on
// failure.
bool ParseSearchAnswer(const char* datagram, std::string& url) {
    const char* start = strstr(datagram, "http://");
    const char* end = start ? strchr(start, '\r') : nullptr;
    if (!strstr(datagram, "200 OK") || !end)
        return false;
    url.assign(start, static_cast<size_t>(end - start));
    return true;
}

bool SplitHttpUrl(const std::string& url, std::string& host, uint16_t& port, std::string& path) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return false;
    const size_t start = scheme + 3;
    const size_t slash = url.find('/', start);
    if (slash == std::string::npos)
        return false;
    const size_t colon = url.find(':', start);
    // A colon behind the first slash belongs to the path, so the default port 80 applies.
    if (colon == std::string::npos || colon > slash) {
        host = url.substr(start, slash - start);
        port = 80;
    } else {
        host = url.substr(start, colon - start);
        const std::string digits = url.substr(colon + 1, slash - colon - 1);
        // At most five digits keeps std::stoi within range: "70000" gets through here and is
        // refused by the range test below.
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const int value = std::stoi(digits);
        if (value < 1 || value > 65535)
            return false;
        port = static_cast<uint16_t>(value);
    }
    path = url.substr(slash);
    return true;
}

UPNPNAT::UPNPNAT() : wait_(PollWait) {}

UPNPNAT::~UPNPNAT() {
    close_sockets();
}

// The member defaults apply first, so the assignment finds both sockets at -1 and has nothing to
// close.
UPNPNAT::UPNPNAT(const UPNPNAT& other) {
    *this = other;
}

UPNPNAT& UPNPNAT::operator=(const UPNPNAT& other) {
    if (this == &other)
        return *this;
    // This object's own connections end here and the other's are not taken over; two objects
    // holding one descriptor would both close it.
    close_sockets();
    attempts_ = other.attempts_;
    delay_ = other.delay_;
    serviceType_ = other.serviceType_;
    describeUrl_ = other.describeUrl_;
    controlUrl_ = other.controlUrl_;
    baseUrl_ = other.baseUrl_;
    description_ = other.description_;
    lastError_ = other.lastError_;
    searchAddress_ = other.searchAddress_;
    searchPort_ = other.searchPort_;
    answerLimit_ = other.answerLimit_;
    wait_ = other.wait_;
    return *this;
}

// Touches no network and cannot fail. Without it the number of tries is 0, so the loops in
// discovery and tcp_connect do not run and both calls fail.
bool UPNPNAT::init(int attempts, int delay) {
    attempts_ = attempts;
    delay_ = delay;
    return true;
}

void UPNPNAT::set_search_target(const std::string& address, uint16_t port) {
    searchAddress_ = address;
    searchPort_ = port;
}

void UPNPNAT::close_sockets() {
    CloseSocket(udpSocket_);
    CloseSocket(tcpSocket_);
}

// On success the socket stays open in tcpSocket_ and the caller must close it. The delay comes
// only between tries: 20 tries with 1000 ms make 19 waits, besides the time the connects take. An
// invalid address fails without trying.
bool UPNPNAT::tcp_connect(const char* host, uint16_t port) {
    CloseSocket(tcpSocket_);
    sockaddr_in address{};
    const bool valid = MakeAddress(host, port, address);
    for (int attempt = 0; valid && attempt < attempts_; ++attempt) {
        if (attempt > 0)
            wait_(-1, delay_);
        tcpSocket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (tcpSocket_ < 0)
            break;
        SetTimeouts(tcpSocket_);
        if (connect(tcpSocket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return true;
        // Each try gets a new socket, because the state of a socket after a failed connect is not
        // dependable.
        CloseSocket(tcpSocket_);
    }
    lastError_ = Format("Fail to connect to %s:%s (using TCP)\n", host, std::to_string(port));
    return false;
}

// Appends to `answer`, so callers empty it first. The end of the stream, a timeout and a receive
// error all finish the answer and return true, so callers must judge the contents. A router that
// keeps the connection open therefore costs one full receive timeout.
bool UPNPNAT::read_answer(std::string& answer) {
    std::vector<char> piece(kDatagramSize);
    for (;;) {
        const ssize_t n = recv(tcpSocket_, piece.data(), piece.size(), 0);
        if (n <= 0)
            return true;
        // Tested before appending, so the text never grows past the limit; an answer of exactly
        // that length is accepted.
        if (answer.size() + static_cast<size_t>(n) > answerLimit_) {
            lastError_ = "The answer of the router is too long.\n";
            CloseSocket(tcpSocket_);
            return false;
        }
        answer.append(piece.data(), static_cast<size_t>(n));
    }
}

// On success the connection is still open; parser_description closes it.
bool UPNPNAT::get_description() {
    std::string host, path;
    uint16_t port = 0;
    if (!SplitHttpUrl(describeUrl_, host, port, path)) {
        lastError_ = "Failed to parseURl: " + describeUrl_ + "\n";
        return false;
    }
    if (!tcp_connect(host.c_str(), port))
        return false;
    const std::string request =
        "GET " + path + " HTTP/1.1\r\nHost: " + host + ":" + std::to_string(port) + "\r\n\r\n";
    description_.clear();
    if (!SendAll(tcpSocket_, request)) {
        lastError_ = Format("Fail to send to %s:%s\n", host, std::to_string(port));
        CloseSocket(tcpSocket_);
        return false;
    }
    return read_answer(description_);
}

// The service fields change only when a service was found, so a failed parse keeps the earlier
// values.
bool UPNPNAT::parser_description() {
    UpnpService service;
    const bool found = FindWanService(description_, describeUrl_, service, lastError_);
    CloseSocket(tcpSocket_);
    if (!found)
        return false;
    serviceType_ = service.type;
    baseUrl_ = service.baseUrl;
    controlUrl_ = service.controlUrl;
    return true;
}

bool UPNPNAT::send_search() {
    // A fresh socket drops answers still queued from an earlier search.
    CloseSocket(udpSocket_);
    udpSocket_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in target{};
    const int on = 1;
    if (udpSocket_ < 0 || !MakeAddress(searchAddress_, searchPort_, target) ||
        setsockopt(udpSocket_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        return false;
    const size_t length = strlen(kSearchRequest);
    return sendto(udpSocket_, kSearchRequest, length, 0, reinterpret_cast<const sockaddr*>(&target),
                  sizeof target) == static_cast<ssize_t>(length);
}

// One search is sent, then up to attempts_ polls look for answers. An unusable datagram uses up a
// poll too, but is followed at once by the next. Each usable answer starts a download whose
// connect has its own attempts_ tries, so the total time can far exceed attempts_ times the delay.
bool UPNPNAT::discovery() {
    if (!send_search()) {
        CloseSocket(udpSocket_);
        lastError_ = "Fail to send the search for an UPNP NAT.\n";
        return false;
    }
    // The extra byte stays zero, so the text searches stop even when a datagram fills the buffer.
    std::vector<char> datagram(kDatagramSize + 1);
    for (int attempt = 0; attempt < attempts_; ++attempt) {
        // Clears what a longer earlier datagram would leave behind the new one.
        std::fill(datagram.begin(), datagram.end(), '\0');
        // MSG_DONTWAIT leaves the waiting to wait_, which can be replaced. MSG_TRUNC reports the
        // full length of a datagram, so one that was cut shows up as larger than the buffer.
        const ssize_t n =
            recv(udpSocket_, datagram.data(), kDatagramSize, MSG_DONTWAIT | MSG_TRUNC);
        if (n < 0) {
            wait_(udpSocket_, delay_);
            continue;
        }
        if (static_cast<size_t>(n) > kDatagramSize ||
            !ParseSearchAnswer(datagram.data(), describeUrl_))
            continue;
        if (get_description() && parser_description()) {
            CloseSocket(udpSocket_);
            return true;
        }
        // Another device may have answered, so the search goes on after a description that failed.
        wait_(udpSocket_, delay_);
    }
    close_sockets();
    // Replaces the more detailed text that a failed download or parse left.
    lastError_ = "Fail to find an UPNP NAT.\n";
    return false;
}

namespace {

// The local address of a connected socket in dotted form: the address the
// router sees this computer under.
std::string LocalAddress(int fd) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    char text[INET_ADDRSTRLEN] = "";
    // The text stays empty if the socket's address cannot be read.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) == 0)
        inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
    return text;
}

// The namespace of the action must be the service type found by discovery, the same one that
// add_port_mapping puts in the SOAPACTION header.
std::string MappingBody(const std::string& serviceType, const std::string& arguments) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">\r\n"
           "<s:Body>\r\n"
           "<u:AddPortMapping xmlns:u=\"" +
           serviceType + "\">\r\n" + arguments +
           "</u:AddPortMapping>\r\n"
           "</s:Body>\r\n"
           "</s:Envelope>\r\n";
}

// The values are inserted as they are, so description and protocol must already be valid XML text.
// An empty remote host admits all senders, and a lease of 0 asks for a mapping without an end
// time.
std::string MappingArguments(const char* description, const std::string& client,
                             uint16_t externalPort, uint16_t internalPort, const char* protocol) {
    return "<NewRemoteHost></NewRemoteHost>\r\n<NewExternalPort>" + std::to_string(externalPort) +
           "</NewExternalPort>\r\n<NewProtocol>" + protocol +
           "</NewProtocol>\r\n<NewInternalPort>" + std::to_string(internalPort) +
           "</NewInternalPort>\r\n<NewInternalClient>" + client +
           "</NewInternalClient>\r\n<NewEnabled>1</NewEnabled>\r\n<NewPortMappingDescription>" +
           description +
           "</NewPortMappingDescription>\r\n<NewLeaseDuration>0</NewLeaseDuration>\r\n";
}

} // namespace

// Before a successful discovery the control URL is empty, so the split below fails and nothing is
// sent.
bool UPNPNAT::add_port_mapping(const char* description, const char* internalClient,
                               uint16_t externalPort, uint16_t internalPort, const char* protocol,
                               std::string& answer) {
    std::string host, path;
    uint16_t port = 0;
    if (!SplitHttpUrl(controlUrl_, host, port, path)) {
        lastError_ = "Fail to parseURl: " + controlUrl_ + "\n";
        return false;
    }
    if (!tcp_connect(host.c_str(), port))
        return false;
    // Must follow tcp_connect: the local address is read from the connected socket, which picks
    // the right one on a computer with several network interfaces.
    const std::string client = internalClient ? internalClient : LocalAddress(tcpSocket_);
    const std::string body = MappingBody(
        serviceType_, MappingArguments(description, client, externalPort, internalPort, protocol));
    // Content-Length counts the bytes of the finished body, so the body has to be built first.
    const std::string header = "POST " + path + " HTTP/1.1\r\nHOST: " + host + ":" +
                               std::to_string(port) + "\r\nSOAPACTION:\"" + serviceType_ +
                               "#AddPortMapping\"\r\nCONTENT-TYPE: text/xml ; "
                               "charset=\"utf-8\"\r\nContent-Length: " +
                               std::to_string(body.size()) + " \r\n\r\n";
    // The router's answer stays here after a refusal, and MapGamePortWith logs it.
    answer.clear();
    const bool exchanged = SendAll(tcpSocket_, header + body) && read_answer(answer);
    CloseSocket(tcpSocket_);
    // An empty or partial answer also counts as exchanged, so only the status text decides about
    // success.
    if (exchanged && answer.find("200 OK") != std::string::npos)
        return true;
    lastError_ = Format("Fail to add port mapping (%s/%s)\n", description, protocol);
    return false;
}
