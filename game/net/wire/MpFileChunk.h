// The raw file messages of the scenario and rule-file exchange: a packed file
// stream cut into chunks of fixed size, and the receiver that puts a peer's
// chunks together again and writes each finished file into a folder. Chunks
// come from a stranger: every field is checked and a file whose chunks do not
// follow one another is dropped whole.
#pragma once

#include "game/foundation/files/CWMemFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr uint32_t MpChunkHeader = 16;
inline constexpr uint32_t MpChunkData = 1150;
inline constexpr uint32_t MpChunkSize = MpChunkHeader + MpChunkData;
inline constexpr uint8_t MpRuleFileId = 129;
inline constexpr uint8_t MpRuleFileCount = 22;
inline constexpr uint8_t MpScenarioFileId = 152;
// The index has 16 bits: the byte at offset 1 and the reserved byte at 3.
inline constexpr uint32_t MpMaxChunks = 65536;

// One chunk as it travels (little-endian): id, index low byte, last flag,
// index high byte, total packed size, data length, sender's counter, data.
struct MpFileChunk {
    uint8_t id = 0;
    uint32_t index = 0;
    bool last = false;
    uint32_t totalSize = 0;
    uint32_t length = 0;
    uint32_t counter = 0;
    const uint8_t* data = nullptr; // `length` bytes, not owned
};

// The MpChunkSize bytes of the chunk; data past its length are zero.
std::vector<uint8_t> MpWriteChunk(const MpFileChunk& chunk);
// False for a chunk whose fields do not fit: an id of no exchanged file, a
// length over MpChunkData or past the message, a flag other than 0 or 1, a
// total over the transfer cap. `data` then points into `bytes`.
bool MpReadChunk(const uint8_t* bytes, size_t size, MpFileChunk& chunk);
// A scenario file a peer may send: one of the fixed names or a bare "*.txt".
bool MpIsExchangedScenarioName(const std::string& name);

class MpFileReceiver {
public:
    enum class Result { Taken, Written, Refused };

    // Takes one chunk message; on the last chunk of a file writes the file
    // into `folder` (beside its target first, then moved over it).
    Result Receive(const uint8_t* bytes, size_t size, const std::string& folder);
    // Bytes held by unfinished files.
    uint64_t HeldBytes() const { return held_; }

private:
    struct Pending {
        CWMemFile buffer;
        uint32_t total = 0;
        uint32_t next = 0; // the index the next chunk must carry; 0: none open
    };

    Pending& Select(uint8_t id);
    void Drop(Pending& pending);
    Result Refuse(Pending& pending, const char* why);
    bool Write(uint8_t id, Pending& pending, const std::string& folder);

    std::array<Pending, MpRuleFileCount> rules_;
    std::vector<std::unique_ptr<Pending>> scenario_;
    uint64_t held_ = 0;
};
