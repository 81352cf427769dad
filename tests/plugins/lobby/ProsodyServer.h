// A chat server of our own for the lobby tests: started on a free 127.0.0.1
// port with its own configuration and data in a temporary folder (in-band
// registration, a room service, no server-to-server or web ports), stopped
// by its process id.
#pragma once
#include "tests/support/ServiceProcess.h"

#include <memory>
#include <string>

class ProsodyServer {
public:
    // With `selfSigned`, the server offers TLS with a certificate of its own
    // making that nobody vouches for.
    explicit ProsodyServer(bool selfSigned = false);
    ~ProsodyServer();
    // Empty when the server runs; otherwise why it could not start.
    const std::string& Failure() const { return process_ ? process_->Failure() : failure_; }
    // "localhost:<port>".
    std::string Host() const { return "localhost:" + std::to_string(port_); }

private:
    void WriteConfig(const std::string& path, bool selfSigned) const;

    std::string folder_;
    std::string failure_ = "no temporary folder";
    int port_ = 0;
    std::unique_ptr<ServiceProcess> process_;
};
