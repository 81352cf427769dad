/*
 * Forks a child that sends its result through a pipe, which the parent drains before it collects
 * the exit status.
 */
#include "platform/d3dx9/IsolatedRun.h"

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace plat::d3dx9 {

namespace {

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // A pipe may accept only part of the bytes, so writing resumes at `done`.
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void ReadAll(int fd, std::string& bytes) {
    char chunk[65536];
    while (true) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        bytes.append(chunk, static_cast<size_t>(n));
    }
}

} // namespace

bool RunIsolated(const std::function<std::string()>& work, std::string& output) {
    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (child == 0) {
        close(fds[0]);
        const bool written = WriteAll(fds[1], work());
        close(fds[1]);
        // _exit skips the exit handlers and stream buffers inherited from the parent.
        _exit(written ? 0 : 1);
    }
    // While the parent held this end open, its read would never see the end of the data.
    close(fds[1]);
    output.clear();
    // Reading comes before waiting, since a child with more output than the pipe holds would
    // otherwise block forever.
    ReadAll(fds[0], output);
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace plat::d3dx9
