// A server program that a test starts and stops: its output is read on a
// thread of its own (so that it never blocks on a full pipe) until a line
// tells that it is ready, for a bounded time; it is ended by its process id.
#pragma once

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

class ServiceProcess {
public:
    ServiceProcess(std::vector<std::string> argv, const std::string& readyText) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            failure_ = "no pipe";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            dup2(out[1], 2);
            std::vector<char*> args;
            for (std::string& arg : argv)
                args.push_back(arg.data());
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        close(out[1]);
        reader_ = std::thread([this, fd = out[0]] { Read(fd); });
        std::unique_lock lock(mutex_);
        const bool ready = changed_.wait_for(lock, std::chrono::seconds(20), [&] {
            return ended_ || output_.find(readyText) != std::string::npos;
        });
        if (!ready || ended_)
            failure_ = argv[0] + " did not start: " + output_.substr(0, 2000);
    }
    ~ServiceProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable())
            reader_.join();
    }
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // Empty when the program runs; otherwise why it could not start.
    const std::string& Failure() const { return failure_; }

private:
    void Read(int fd) {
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

    std::string failure_;
    pid_t pid_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string output_;
    bool ended_ = false;
};
