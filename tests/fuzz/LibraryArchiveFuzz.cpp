// Feeds arbitrary bytes to the engine as a library archive: the entry walk,
// every entry read and a chunk walk over the same bytes must end without a
// crash, a hang or a leak.
#include "engine/core/QVEngine.h"
#include "engine/core/files/QVFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void IgnoreFatal(const char*, const char*) {}

const std::string& ArchivePath() {
    static const std::string path = [] {
        char name[] = "/tmp/vuxfuzz-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd >= 0) {
            ::close(fd);
        }
        return std::string(name);
    }();
    return path;
}

void WalkChunks(const std::string& path) {
    Quorvane::QVFile file;
    if (!file.fopen(path)) {
        return;
    }
    while (!file.eof()) {
        const int32_t before = file.ftell();
        Quorvane::QV_CHUNKHEADER header{};
        file.BeginChunk(&header);
        file.EndChunk(&header);
        if (file.ftell() <= before) {
            break;
        }
    }
    file.Read_string();
    file.fclose();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        QV.log.logSwitch = 0;
        QV.RegisterErrorHandler(IgnoreFatal);
        std::atexit([] { ::unlink(ArchivePath().c_str()); });
        return true;
    }();
    (void)ready;
    FILE* out = std::fopen(ArchivePath().c_str(), "wb");
    if (!out) {
        return 0;
    }
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    QV.fileSystem.OpenLibrary(ArchivePath());
    const int32_t count = QV.fileSystem.GetNumFiles();
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        QV.fileSystem.GetFileName(i, name);
        Quorvane::QVFile file;
        if (file.fopen(name)) {
            file.fclose();
        }
    }
    QV.fileSystem.CloseLibrary();
    WalkChunks(ArchivePath());
    return 0;
}
