#include "ProsodyServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr auto kStartLimit = std::chrono::seconds(20);

int FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

} // namespace

ProsodyServer::ProsodyServer() {
    char folder[] = "/tmp/vuxprosody.XXXXXX";
    if (!mkdtemp(folder)) {
        failure_ = "no temporary folder";
        return;
    }
    folder_ = folder;
    port_ = FreeLoopbackPort();
    const std::string config = folder_ + "/prosody.cfg.lua";
    WriteConfig(config);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        failure_ = "no pipe";
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        execlp("prosody", "prosody", "--config", config.c_str(), "-F", nullptr);
        _exit(127);
    }
    close(out[1]);
    reader_ = std::thread([this, fd = out[0]] { ReadOutput(fd); });
    std::unique_lock lock(mutex_);
    const bool up = changed_.wait_for(lock, kStartLimit, [this] {
        return ended_ || output_.find("Activated service 'c2s'") != std::string::npos;
    });
    if (!up || ended_)
        failure_ = "the chat server did not start: " + output_.substr(0, 2000);
}

ProsodyServer::~ProsodyServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable())
        reader_.join();
    if (!folder_.empty())
        std::filesystem::remove_all(folder_);
}

void ProsodyServer::ReadOutput(int fd) {
    char piece[4096];
    for (;;) {
        const ssize_t n = read(fd, piece, sizeof piece);
        std::lock_guard lock(mutex_);
        if (n <= 0) {
            ended_ = true;
            changed_.notify_all();
            break;
        }
        if (output_.size() < 65536)
            output_.append(piece, static_cast<size_t>(n));
        changed_.notify_all();
    }
    close(fd);
}

void ProsodyServer::WriteConfig(const std::string& path) const {
    std::ofstream out(path);
    out << "run_as_root = true\n"
        << "data_path = \"" << folder_ << "\"\n"
        << "interfaces = { \"127.0.0.1\" }\n"
        << "c2s_ports = { " << port_ << " }\n"
        << "c2s_direct_tls_ports = { }\ns2s_ports = { }\ncomponent_ports = { }\n"
        << "http_ports = { }\nhttps_ports = { }\n"
        << "modules_enabled = { \"roster\"; \"saslauth\"; \"disco\"; \"register\" }\n"
        << "modules_disabled = { \"s2s\"; \"offline\" }\n"
        << "allow_registration = true\nc2s_require_encryption = false\n"
        << "authentication = \"internal_hashed\"\nstorage = \"internal\"\n"
        << "log = { { levels = { min = \"info\" }, to = \"console\" } }\n"
        << "VirtualHost \"localhost\"\n"
        << "Component \"conference.localhost\" \"muc\"\n"
        << "    restrict_room_creation = false\n";
}
