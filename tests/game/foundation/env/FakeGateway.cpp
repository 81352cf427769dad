/*
 * Plays the gateway's side on loopback sockets from a thread of its own, which waits for one
 * search and then serves the scripted answers in order. A wait that ends without input ends the
 * script early. The thread fills received_ without a lock, so Finish reads it only after joining.
 * Two eventfds link the sides: stop_ tells the thread to quit, and sent_ tells the test that the
 * datagrams are out.
 */
#include "FakeGateway.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kPatienceMs = 10000;

// The port is left at zero, so the kernel picks a free one and getsockname reads it back. Returns
// 0 when either call fails.
uint16_t BindLoopback(int fd) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    return ntohs(address.sin_port);
}

// Waits until `fd` is readable or the stop event fires; false on stop or time-out.
bool WaitReadable(int fd, int stop) {
    pollfd entries[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
    // Stop wins when both are readable, so Finish ends the script even if the client has sent
    // more.
    return poll(entries, 2, kPatienceMs) > 0 && (entries[0].revents & POLLIN) &&
           !(entries[1].revents & POLLIN);
}

std::string WithPort(std::string text, uint16_t port) {
    for (size_t at = text.find("{port}"); at != std::string::npos; at = text.find("{port}"))
        text.replace(at, 6, std::to_string(port));
    return text;
}

// Reads one request: its header and as much body as Content-Length names.
std::string ReadRequest(int fd, int stop) {
    std::string request;
    char piece[4096];
    for (;;) {
        const size_t end = request.find("\r\n\r\n");
        if (end != std::string::npos) {
            // Adding 16 skips "Content-Length: " itself. Without that header the body counts as
            // empty and the request ends at the blank line.
            const size_t length = request.find("Content-Length: ");
            const size_t body =
                length == std::string::npos ? 0 : std::stoul(request.substr(length + 16));
            // The 4 is the blank line's "\r\n\r\n": with it at offset 100 and a length of 20, the
            // request is whole at 124 bytes.
            if (request.size() >= end + 4 + body)
                return request;
        }
        if (!WaitReadable(fd, stop))
            return request;
        const ssize_t n = recv(fd, piece, sizeof piece, 0);
        if (n <= 0)
            return request;
        request.append(piece, static_cast<size_t>(n));
    }
}

} // namespace

FakeGateway::FakeGateway(GatewayScript script) : script_(std::move(script)) {
    udp_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    stop_ = eventfd(0, EFD_CLOEXEC);
    sent_ = eventfd(0, EFD_CLOEXEC);
    searchPort_ = BindLoopback(udp_);
    httpPort_ = BindLoopback(listener_);
    listen(listener_, 4);
    // Started last, because Run uses the sockets, events and ports set above.
    thread_ = std::thread([this] { Run(); });
}

FakeGateway::~FakeGateway() {
    Finish();
    close(udp_);
    close(listener_);
    close(stop_);
    close(sent_);
}

std::vector<std::string> FakeGateway::Finish() {
    // The destructor calls Finish again; by then the thread is no longer joinable and nothing is
    // written twice.
    if (thread_.joinable()) {
        // Nothing reads stop_, so it stays readable and ends later waits too.
        const uint64_t one = 1;
        (void)!write(stop_, &one, sizeof one);
        thread_.join();
    }
    return received_;
}

void FakeGateway::Run() {
    if (!AnswerSearch())
        return;
    for (size_t i = 0; i < script_.answers.size(); ++i) {
        const bool endless = script_.endlessLast && i + 1 == script_.answers.size();
        if (!Serve(WithPort(script_.answers[i], httpPort_), endless))
            return;
    }
}

bool FakeGateway::AnswerSearch() {
    if (!WaitReadable(udp_, stop_))
        return false;
    char request[2048] = {};
    sockaddr_in from{};
    socklen_t size = sizeof from;
    const ssize_t n =
        recvfrom(udp_, request, sizeof request - 1, 0, reinterpret_cast<sockaddr*>(&from), &size);
    received_.emplace_back(request, n > 0 ? static_cast<size_t>(n) : 0);
    for (const std::string& datagram : script_.datagrams) {
        const std::string text = WithPort(datagram, httpPort_);
        sendto(udp_, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
    }
    // Written after the last sendto, so a test that sees the event knows no datagram is still to
    // be sent.
    const uint64_t one = 1;
    (void)!write(sent_, &one, sizeof one);
    return true;
}

bool FakeGateway::Serve(const std::string& answer, bool endless) {
    if (!WaitReadable(listener_, stop_))
        return false;
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return false;
    received_.push_back(ReadRequest(fd, stop_));
    // MSG_NOSIGNAL turns a closed connection into an error return instead of a SIGPIPE that would
    // end the test program.
    bool sent = send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) >= 0;
    while (endless && sent)
        sent = send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) >= 0;
    close(fd);
    return true;
}

int OpenDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        // Counts "." and ".." and the descriptor of this listing too, so only the difference
        // between two calls has a meaning.
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}
