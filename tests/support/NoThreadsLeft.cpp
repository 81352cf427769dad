// Linked into every test program: after the last test only the main thread
// may be left. A worker pool, an audio device or an OpenGL context that a
// test leaves open keeps its threads running into the exit, where they wind
// down while the leak checker stops the world, and that crashes its tracer
// now and then; this check names them on every run instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The name of every thread of this process but the calling one.
std::string OtherThreads() {
    const std::string self = std::to_string(gettid());
    std::string names;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        if (task.path().filename() == self)
            continue;
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names += " \"" + name + "\"";
    }
    return names;
}

class NoThreadsLeft : public ::testing::Environment {
public:
    void TearDown() override {
        EXPECT_EQ(OtherThreads(), "") << "threads still running after the last test";
    }
};

const auto* const kCheck = ::testing::AddGlobalTestEnvironment(new NoThreadsLeft);

} // namespace
