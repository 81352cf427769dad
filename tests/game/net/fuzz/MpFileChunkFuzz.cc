// The file-exchange receiver over arbitrary chunk sequences: the input is a
// list of messages, each a two-byte little-endian length and its bytes. What
// the receiver writes must stay inside its folder and what it holds under the
// transfer cap. The folder is emptied after each input that wrote to it.
#include "game/foundation/files/FileTransfer.h"
#include "game/net/wire/MpFileChunk.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A folder of the working directory (the build tree under the tests), made
// empty for each run of the target, kept afterwards.
const std::filesystem::path& Root() {
    static const std::filesystem::path root = [] {
        const std::filesystem::path path =
            std::filesystem::current_path() / "fuzz_mp_file_chunks-folder";
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path / "ex");
        return path;
    }();
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 20)
        return 0;
    const std::string folder = (Root() / "ex").string() + "/";
    MpFileReceiver receiver;
    bool written = false;
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t length = std::min<size_t>(data[at] | data[at + 1] << 8, size - at - 2);
        written =
            receiver.Receive(data + at + 2, length, folder) == MpFileReceiver::Result::Written ||
            written;
        at += 2 + length;
        if (receiver.HeldBytes() > kMaxTransferFile)
            std::abort();
    }
    for (const auto& entry : std::filesystem::directory_iterator(Root()))
        if (entry.path().filename() != "ex")
            std::abort();
    if (written)
        for (const auto& entry : std::filesystem::directory_iterator(Root() / "ex"))
            std::filesystem::remove(entry.path());
    return 0;
}
