// The file-exchange receiver over arbitrary chunk sequences: the input is a
// list of messages, each a two-byte little-endian length and its bytes. What
// the receiver writes must stay inside its folder and what it holds under the
// transfer cap. Each input gets a fresh folder, removed afterwards.
#include "game/foundation/files/FileTransfer.h"
#include "game/net/wire/MpFileChunk.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::filesystem::path FreshRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vuxfuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    std::filesystem::create_directories(std::filesystem::path(pattern) / "ex");
    return pattern;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 20)
        return 0;
    const std::filesystem::path root = FreshRoot();
    const std::string folder = (root / "ex").string() + "/";
    MpFileReceiver receiver;
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t length = std::min<size_t>(data[at] | data[at + 1] << 8, size - at - 2);
        receiver.Receive(data + at + 2, length, folder);
        at += 2 + length;
        if (receiver.HeldBytes() > kMaxTransferFile)
            std::abort();
    }
    for (const auto& entry : std::filesystem::directory_iterator(root))
        if (entry.path().filename() != "ex")
            std::abort();
    std::filesystem::remove_all(root);
    return 0;
}
