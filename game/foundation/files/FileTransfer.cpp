/*
 * Writes a file into a memory stream as one compressed record and reads such records back.
 * PackFileForTransfer finishes compressing before it writes the first field. PeekPackedFileName
 * lets a caller learn the name first, and UnpackTransferredFile can then read the same record from
 * the same position. The reading side goes through GetName, which checks the name's length before
 * using it for a read.
 */
#include "game/foundation/files/FileTransfer.h"

#include "platform/win32/Path.h"

#include <zlib.h>

#include <vector>

namespace {

struct RecordHead {
    std::string name;
    uint32_t unpacked = 0;
    uint32_t packed = 0;
};

bool GetU32(CWMemFile& stream, uint32_t& value) {
    uint8_t bytes[4];
    if (stream.Read(bytes, 4) != 4)
        return false;
    value = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
            uint32_t{bytes[3]} << 24;
    return true;
}

// The name with its length field; empty when malformed or not a bare name.
bool GetName(CWMemFile& stream, std::string& name) {
    uint32_t length = 0;
    if (!GetU32(stream, length) || length == 0 || length > kMaxTransferName)
        return false;
    char bytes[kMaxTransferName];
    // The length counts the closing zero byte, so "a.csv" is stored with length 6 and the sixth
    // byte must be zero.
    if (stream.Read(bytes, length) != length || bytes[length - 1] != '\0')
        return false;
    name.assign(bytes, length - 1);
    return name.size() == length - 1 && plat::IsBareFileName(name) &&
           name.find('\0') == std::string::npos;
}

// Fields are read in stream order, and the chain stops at the first failure. The packed size is
// also held to the bytes left in the stream, so the caller can allocate that much and read it in
// full.
bool GetHead(CWMemFile& stream, RecordHead& head) {
    return GetName(stream, head.name) && GetU32(stream, head.unpacked) &&
           GetU32(stream, head.packed) && head.unpacked <= kMaxTransferFile &&
           head.packed <= kMaxTransferFile && head.packed <= stream.Size() - stream.Tell();
}

std::string BareName(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

bool PackFileForTransfer(CWFile& source, CWMemFile& stream) {
    const uint32_t size = source.Size();
    const std::string name = BareName(source.Path());
    if (size > kMaxTransferFile || name.size() >= kMaxTransferName)
        return false;
    source.Rewind();
    std::vector<uint8_t> data(size);
    const uint32_t read = source.Read(data.data(), size);
    uLongf packed = compressBound(read);
    std::vector<uint8_t> out(packed);
    if (compress(out.data(), &packed, data.data(), read) != Z_OK)
        return false;
    PutU32(stream, static_cast<uint32_t>(name.size() + 1));
    stream.Write(name.c_str(), static_cast<uint32_t>(name.size() + 1));
    PutU32(stream, size);
    PutU32(stream, static_cast<uint32_t>(packed));
    stream.Write(out.data(), static_cast<uint32_t>(packed));
    return true;
}

std::string PeekPackedFileName(CWMemFile& stream) {
    const uint32_t position = stream.Tell();
    std::string name;
    if (!GetName(stream, name))
        name.clear();
    stream.Seek(position);
    return name;
}

bool UnpackTransferredFile(CWMemFile& stream, CWFile& destination) {
    RecordHead head;
    if (!GetHead(stream, head)) {
        stream.SeekEnd();
        return false;
    }
    std::vector<uint8_t> packed(head.packed);
    stream.Read(packed.data(), head.packed);
    // An empty file still gets one byte, so that data() is not null.
    std::vector<uint8_t> data(head.unpacked ? head.unpacked : 1);
    // uncompress2 takes `size` as the room available and sets it to the bytes produced, so data
    // that would outgrow the stated size fails instead of overrunning the buffer.
    uLongf size = head.unpacked;
    uLong used = head.packed;
    if (uncompress2(data.data(), &size, packed.data(), &used) != Z_OK || size > head.unpacked)
        return false;
    destination.Write(data.data(), static_cast<uint32_t>(size));
    destination.Rewind();
    return true;
}
