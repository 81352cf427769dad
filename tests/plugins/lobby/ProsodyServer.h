// A chat server of our own for the lobby tests: started on a free 127.0.0.1
// port with its own configuration and data in a temporary folder (in-band
// registration, a room service, no server-to-server or web ports), stopped
// by its process id.
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>

class ProsodyServer {
public:
    ProsodyServer();
    ~ProsodyServer();
    // Empty when the server runs; otherwise why it could not start.
    const std::string& Failure() const { return failure_; }
    // "localhost:<port>".
    std::string Host() const { return "localhost:" + std::to_string(port_); }

private:
    void WriteConfig(const std::string& path) const;
    void ReadOutput(int fd);

    std::string folder_;
    std::string failure_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string output_;
    bool ended_ = false;
};
