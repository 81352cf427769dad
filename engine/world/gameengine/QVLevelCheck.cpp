/*
 * Computes the check sum of a level library by running the engine's own level reader over it, and
 * patches such a sum into level information bytes held in memory. LevelCheckSum lets LoadLevelInfo
 * add up gLevelCheck.sum, copies the result and frees the level that was read. StampLevelCheck
 * works on the byte vector alone and walks the same chunk layout the reader uses. The two do not
 * call each other: the caller carries the sum from the first to the second.
 */
#include "engine/world/gameengine/QVLevelCheck.h"

#include "engine/core/QVEngine.h"
#include "engine/core/files/QVFile.h"

namespace Quorvane {
namespace {

// 61 bytes, the same signature, word and title that ReadHeader takes before the first chunk.
constexpr size_t kHeaderSize = 25 + 4 + 32;
constexpr size_t kChunkHeader = 6;

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    }
    return value;
}

} // namespace

bool LevelCheckSum(const std::string& library, int64_t& sum) {
    if (!QV.fileSystem.FileExists(library)) {
        return false;
    }
    QV.fileSystem.OpenLibrary(library);
    // Passing false reads past chunk 0x1017 to the end, so the chunks behind it are read as well.
    const bool read = QV.gameEngine.LoadLevelInfo("terrain.lvl", false);
    sum = gLevelCheck.sum;
    QV.fileSystem.CloseLibrary();
    QV.gameEngine.FreeLevel();
    return read;
}

bool StampLevelCheck(std::vector<uint8_t>& info, int64_t sum) {
    bool low = false;
    bool high = false;
    size_t at = kHeaderSize;
    // Stops at the end chunk, or at a chunk whose length runs past the buffer.
    while (at + kChunkHeader <= info.size()) {
        const auto id = static_cast<uint16_t>(info[at] | info[at + 1] << 8);
        const uint32_t length = Get32(info, at + 2);
        const size_t end = at + kChunkHeader + length;
        if (id == 0xEEEE || end > info.size()) {
            break;
        }
        const bool detail = id == 0x1017;
        if ((detail || id == 0x1007) && length >= 4) {
            // The sum 0x0000000200000005 puts 5 into chunk 0x1017 and 2 into chunk 0x1007, each in
            // the last four payload bytes.
            const auto word = static_cast<uint64_t>(sum) >> (detail ? 0 : 32);
            Put32(info, end - 4, static_cast<uint32_t>(word));
            (detail ? low : high) = true;
        }
        at = end;
    }
    return low && high;
}

} // namespace Quorvane
