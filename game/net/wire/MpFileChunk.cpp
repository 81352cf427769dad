/*
 * Packs file pieces into fixed-size network chunks and puts received ones together again.
 * MpWriteChunk and MpReadChunk share one header layout and must change together. MpFileReceiver
 * keeps a buffer per file id; Receive takes a file's chunks in order from index 0, and the last
 * one makes Write unpack the buffer into the folder. Different files may arrive interleaved, but
 * their buffered bytes share one cap, counted in held_.
 */
#include "game/net/wire/MpFileChunk.h"

#include "game/foundation/files/CWReplacingFile.h"
#include "game/foundation/files/FileTransfer.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/files/RuleFiles.h"
#include "game/foundation/files/ScenarioFileNames.h"
#include "game/foundation/log/GameLog.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <cstring>

namespace {

// Lowest byte first on every machine: 0x01020304 is stored as 04 03 02 01, and GetU32 reads it
// back that way.
void PutU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(const uint8_t* at) {
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

// Select uses the id as an array position, so Receive must make this test first.
bool IsFileId(uint8_t id) {
    return (id >= MpRuleFileId && id < MpRuleFileId + MpRuleFileCount) || id >= MpScenarioFileId;
}

} // namespace

std::vector<uint8_t> MpWriteChunk(const MpFileChunk& chunk) {
    std::vector<uint8_t> bytes(MpChunkSize, 0);
    bytes[0] = chunk.id;
    // The index is split, low byte here and high byte in byte 3: 300 gives 44 and 1. Only 16 bits
    // travel.
    bytes[1] = static_cast<uint8_t>(chunk.index);
    bytes[2] = chunk.last ? 1 : 0;
    bytes[3] = static_cast<uint8_t>(chunk.index >> 8);
    PutU32(&bytes[4], chunk.totalSize);
    PutU32(&bytes[8], chunk.length);
    PutU32(&bytes[12], chunk.counter);
    if (chunk.length > 0)
        std::memcpy(&bytes[MpChunkHeader], chunk.data, std::min(chunk.length, MpChunkData));
    return bytes;
}

// Fields are filled in before they are judged, so Receive can tell which file a malformed chunk
// belongs to. chunk.data points into bytes, which must outlive it.
bool MpReadChunk(const uint8_t* bytes, size_t size, MpFileChunk& chunk) {
    if (size < MpChunkHeader)
        return false;
    chunk.id = bytes[0];
    chunk.index = uint32_t{bytes[1]} | uint32_t{bytes[3]} << 8;
    chunk.last = bytes[2] == 1;
    chunk.totalSize = GetU32(&bytes[4]);
    chunk.length = GetU32(&bytes[8]);
    chunk.counter = GetU32(&bytes[12]);
    chunk.data = bytes + MpChunkHeader;
    return IsFileId(chunk.id) && bytes[2] <= 1 && chunk.length <= MpChunkData &&
           chunk.length <= size - MpChunkHeader && chunk.totalSize <= kMaxTransferFile;
}

bool MpIsExchangedScenarioName(const std::string& name) {
    const bool control = std::any_of(name.begin(), name.end(),
                                     [](char c) { return static_cast<unsigned char>(c) < 32; });
    if (control || !plat::IsBareFileName(name) || name.find(':') != std::string::npos)
        return false;
    const std::string lower = LowerText(name);
    for (const char* fixed : {kRestartMpFile, kScenarioCsvFile, kScenarioIniFile, kMapLocationsFile,
                              kBattleScriptFile, kCasFxFile})
        if (lower == fixed)
            return true;
    // "a.txt" passes; ".txt" alone, with 4 characters, does not.
    return lower.size() > 4 && lower.ends_with(".txt");
}

// The scenario list grows up to the id; entries are allocated separately, so references to earlier
// ones stay valid.
MpFileReceiver::Pending& MpFileReceiver::Select(uint8_t id) {
    if (id < MpScenarioFileId)
        return rules_[id - MpRuleFileId];
    const size_t index = id - MpScenarioFileId;
    while (scenario_.size() <= index)
        scenario_.push_back(std::make_unique<Pending>());
    return *scenario_[index];
}

// The size must leave held_ before Close empties the buffer. With next back at 0, the file can
// only start again from index 0.
void MpFileReceiver::Drop(Pending& pending) {
    held_ -= pending.buffer.Size();
    pending.buffer.Close();
    pending.total = 0;
    pending.next = 0;
}

MpFileReceiver::Result MpFileReceiver::Refuse(Pending& pending, const char* why) {
    Log("Multiplayer: file chunk refused: %s", why);
    Drop(pending);
    return Result::Refused;
}

MpFileReceiver::Result MpFileReceiver::Receive(const uint8_t* bytes, size_t size,
                                               const std::string& folder) {
    MpFileChunk chunk;
    const bool valid = MpReadChunk(bytes, size, chunk);
    if (!IsFileId(chunk.id)) {
        Log("Multiplayer: file chunk refused: no file has id %u", unsigned{chunk.id});
        return Result::Refused;
    }
    Pending& pending = Select(chunk.id);
    if (!valid)
        return Refuse(pending, "malformed chunk");
    // Index 0 restarts the file and discards a half-received copy; other chunks must be next in
    // line and repeat the same total.
    if (chunk.index == 0) {
        Drop(pending);
        pending.total = chunk.totalSize;
    } else if (chunk.index != pending.next || chunk.totalSize != pending.total) {
        return Refuse(pending, "chunk out of sequence");
    }
    const uint32_t held = pending.buffer.Size();
    // The subtraction cannot wrap, as this test has kept the buffer within the total. With 100
    // announced and 60 held, 40 more bytes pass and 41 do not.
    if (chunk.length > pending.total - held || held_ + chunk.length > kMaxTransferFile)
        return Refuse(pending, "file larger than announced or than the cap");
    pending.buffer.SeekEnd();
    if (!pending.buffer.Write(chunk.data, chunk.length))
        return Refuse(pending, "out of memory");
    held_ += chunk.length;
    ++pending.next;
    if (!chunk.last)
        return Result::Taken;
    if (pending.buffer.Size() != pending.total)
        return Refuse(pending, "file shorter than announced");
    const bool written = Write(chunk.id, pending, folder);
    // Released whether or not the file was written, which returns its bytes to the shared cap.
    Drop(pending);
    return written ? Result::Written : Result::Refused;
}

bool MpFileReceiver::Write(uint8_t id, Pending& pending, const std::string& folder) {
    pending.buffer.Rewind();
    // A rule file's name comes from the local table; a scenario file brings its own in the packed
    // data, so only that one is checked.
    const std::string name = id < MpScenarioFileId
                                 ? std::string(kRuleFileClasses[id - MpRuleFileId].name)
                                 : PeekPackedFileName(pending.buffer);
    if (folder.empty() || (id >= MpScenarioFileId && !MpIsExchangedScenarioName(name))) {
        Log("Multiplayer: received file \"%s\" refused", name.c_str());
        return false;
    }
    CWReplacingFile out;
    // Folder and name are joined as they are, so folder must end in a separator.
    if (!out.OpenFlags(folder + name, kFileWrite | kFileCommit | kFileText))
        return false;
    if (!UnpackTransferredFile(pending.buffer, out)) {
        Log("Multiplayer: received file \"%s\" does not unpack", name.c_str());
        out.Abandon();
        return false;
    }
    return out.Close() == 0;
}
