/*
 * Starts a throwaway Prosody for the tests and cleans up after it. The constructor makes a
 * temporary folder, picks a port, makes a certificate if asked, writes the configuration and
 * launches the process, in that order, since each step uses the ones before. If it returns early
 * there is no process, and Failure() gives failure_ instead.
 */
#include "ProsodyServer.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Binds with port 0, which makes the kernel choose a free one, and reads the choice back with
// getsockname. The socket is closed again so that the server can bind the port; 0 means that no
// port was found.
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

ProsodyServer::ProsodyServer(bool selfSigned) {
    // mkdtemp writes the final name over the X's, so this has to be a writable array. If it fails,
    // failure_ still holds its initial text.
    char folder[] = "/tmp/vuxprosody.XXXXXX";
    if (!mkdtemp(folder))
        return;
    folder_ = folder;
    port_ = FreeLoopbackPort();
    const std::string config = folder_ + "/prosody.cfg.lua";
    if (selfSigned && std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "
                                   "/CN=localhost -keyout " +
                                   folder_ + "/key.pem -out " + folder_ + "/cert.pem 2>/dev/null")
                                      .c_str()) != 0) {
        failure_ = "no certificate could be made";
        return;
    }
    WriteConfig(config, selfSigned);
    // -F keeps Prosody in the foreground, so the process started here stays the server itself.
    process_ = std::make_unique<ServiceProcess>(
        std::vector<std::string>{"prosody", "--config", config, "-F"}, "Activated service 'c2s'");
}

ProsodyServer::~ProsodyServer() {
    // The process goes first, because its data and configuration live in the folder removed next.
    process_.reset();
    if (!folder_.empty())
        std::filesystem::remove_all(folder_);
}

void ProsodyServer::WriteConfig(const std::string& path, bool selfSigned) const {
    std::ofstream out(path);
    // The order matters: settings after a VirtualHost or Component line belong to that host, so
    // the global ones come first. With selfSigned, the second modules_enabled replaces the first,
    // as a later Lua assignment does, and so repeats its modules before adding "tls".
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
        << (selfSigned ? "modules_enabled = { \"roster\"; \"saslauth\"; \"disco\"; "
                         "\"register\"; \"tls\" }\nssl = { key = \"" +
                             folder_ + "/key.pem\", certificate = \"" + folder_ + "/cert.pem\" }\n"
                       : "")
        << "VirtualHost \"localhost\"\n"
        << "Component \"conference.localhost\" \"muc\"\n"
        << "    restrict_room_creation = false\n";
}
