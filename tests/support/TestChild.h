// The running test program started again in a process of its own, on one
// test and with one more environment variable; its output goes to a file.
// The process is waited for (or, when the test ends early, ended) before
// the object goes.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

class TestChild {
public:
    // Starts the test named by the filter with NAME=VALUE added to the
    // environment; the output goes to outputPath. A benchmark program passes
    // its own filter option.
    TestChild(const std::string& filter, const std::string& variable, const std::string& outputPath,
              const std::string& filterOption = "--gtest_filter=") {
        std::vector<std::string> env;
        for (char** entry = environ; *entry; ++entry)
            env.emplace_back(*entry);
        env.push_back(variable);
        const std::string program = "/proc/self/exe";
        const std::string filterArg = filterOption + filter;
        std::vector<char*> argv{const_cast<char*>(program.c_str()),
                                const_cast<char*>(filterArg.c_str()), nullptr};
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~TestChild() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            Wait();
        }
    }
    TestChild(const TestChild&) = delete;
    TestChild& operator=(const TestChild&) = delete;

    // True when the process started and its test passed.
    bool Wait() {
        if (pid_ <= 0)
            return false;
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;
};

// Tests that start the game run in a process of their own, since the GUI
// hooks the first main window of a process only. True in that process;
// elsewhere runs the tests the filter names there (their output kept in the
// folder), expects them to pass and is false.
inline bool InOwnProcess(const char* filter, const std::string& folder) {
    constexpr const char* kOwnProcess = "VUX_OWN_PROCESS";
    if (std::getenv(kOwnProcess))
        return true;
    const std::string output = folder + "/child.txt";
    TestChild child(filter, std::string(kOwnProcess) + "=1", output);
    const bool passed = child.Wait();
    std::ifstream in(output, std::ios::binary);
    EXPECT_TRUE(passed) << "the run in its own process failed:\n"
                        << std::string(std::istreambuf_iterator<char>(in), {});
    return false;
}
