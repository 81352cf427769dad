/*
 * Loads a whole package into memory, undoes its scrambling once, and from then on unpacks single
 * entries on request. Open reads the file and hands it to OpenImage, which restores the image,
 * finds the directory from the trailer at the end, indexes the names and reads the block behind
 * the first entry. The name index points into the directory, so the directory must not change size
 * until Reset clears both. Lookup by name sees just the records that fit the image, while lookup
 * by number sees them all.
 */
#include "game/foundation/files/DataPackage.h"

#include "game/foundation/files/PackageCipher.h"
#include "game/foundation/files/PackageConstants.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/log/GameLog.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Image header (build time high, zero word) and trailer (count, sum high).
constexpr uint32_t kHeaderSize = 8;
constexpr uint32_t kTrailerSize = 8;
// After the first entry's data: sum low, length as a double, build time low.
constexpr uint32_t kBlockSize = 16;

// Built byte by byte, so the result does not depend on the host's byte order or on alignment; F64
// relies on this for a double that starts 4 bytes into its block.
uint32_t U32(const uint8_t* at) {
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

double F64(const uint8_t* at) {
    const uint64_t bits = uint64_t{U32(at)} | uint64_t{U32(at + 4)} << 32;
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint8_t* Allocate(uint32_t size, bool useMalloc) {
    // An empty entry still gets one byte, so a null result means that memory ran out.
    const size_t room = size ? size : 1;
    if (useMalloc)
        return static_cast<uint8_t*>(std::malloc(room));
    return new (std::nothrow) uint8_t[room];
}

// Whether the zlib stream unpacks to exactly `size` bytes.
bool UnpackExact(uint8_t* destination, uint32_t size, const uint8_t* source, uint32_t length) {
    uLongf room = size;
    uLong used = length;
    // uncompress2 also succeeds when the stream yields fewer bytes than the room given, so the
    // final size is compared too. A length of 0 marks an entry whose compression failed and is
    // refused.
    return length > 0 && uncompress2(destination, &room, source, &used) == Z_OK && room == size;
}

void Release(uint8_t* buffer, bool useMalloc) {
    if (useMalloc)
        std::free(buffer);
    else
        delete[] buffer;
}

} // namespace

DataPackage::~DataPackage() {
    Close();
}

// Keeps path_, so the package can still be named after a failed open.
void DataPackage::Reset() {
    image_.Close();
    directory_.clear();
    index_.clear();
    loaded_ = false;
    dataEnd_ = 0;
    buildLow_ = buildHigh_ = sumLow_ = sumHigh_ = 0;
    storedLength_ = 0;
}

void DataPackage::Close() {
    Reset();
}

bool DataPackage::Open(const std::string& path) {
    path_ = path;
    Reset();
    CWFile file;
    if (!file.OpenFlags(path, kFileRead | kFileBinary))
        return false;
    const uint32_t size = file.Size();
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxPackageImage) {
        Log("Package %s is too large to open", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes(size);
    if (file.Read(bytes.data(), size) != size) {
        Log("Package %s could not be read", path.c_str());
        return false;
    }
    return OpenImage(path, bytes.data(), size);
}

bool DataPackage::OpenImage(const std::string& path, const uint8_t* bytes, uint32_t size) {
    path_ = path;
    Reset();
    if (size > kMaxPackageImage)
        return false;
    // Must come from malloc, because the memory file releases its buffer with free.
    auto* copy = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (!copy)
        return false;
    if (size)
        std::memcpy(copy, bytes, size);
    // Mark hiding is off: with it, Size would be 3 short of the buffer that Data returns, and the
    // trailer would be sought in the wrong place.
    image_.Attach(copy, size, false);
    if (!ScramblePackageImage(image_, IsBasePackagePath(path), false) || !ReadLayout()) {
        Log("Package %s is damaged and was not opened", path.c_str());
        Reset();
        return false;
    }
    loaded_ = true;
    // A false result here still leaves the package loaded, so callers tell the two kinds of
    // failure apart with IsLoaded.
    return static_cast<double>(image_.Size()) == storedLength_;
}

// Refuses only an image that cannot hold its trailer or the directory its
// count claims; a record that does not fit is left out of the name index.
bool DataPackage::ReadLayout() {
    const uint32_t length = image_.Size();
    const uint8_t* data = image_.Data();
    if (length < kHeaderSize + kTrailerSize)
        return false;
    buildHigh_ = U32(data);
    const uint32_t count = U32(data + length - 8);
    sumHigh_ = U32(data + length - 4);
    // Dividing avoids the overflow that count * 272 could have. An image of 1000 bytes has room
    // for (1000 - 16) / 272 = 3 records; with 3, the directory starts at 1000 - 8 - 816 = 176.
    if (count > (length - kHeaderSize - kTrailerSize) / PackageEntry::kStoredSize)
        return false;
    dataEnd_ = length - kTrailerSize - count * PackageEntry::kStoredSize;
    // The order matters: reading the directory needs dataEnd_, and the index and the block both
    // need the finished directory.
    ReadDirectory(count);
    IndexDirectory();
    ReadBlock();
    return true;
}

void DataPackage::ReadDirectory(uint32_t count) {
    const uint8_t* data = image_.Data();
    // Sized once, before IndexDirectory takes addresses of the elements.
    directory_.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t record[PackageEntry::kStoredSize];
        const uint8_t* stored = data + dataEnd_ + i * PackageEntry::kStoredSize;
        // The stored bytes are shifted by a constant; the cast makes the subtraction wrap within
        // one byte.
        for (uint32_t b = 0; b < sizeof record; ++b)
            record[b] = static_cast<uint8_t>(stored[b] - package::kDirectoryOffset);
        PackageEntry& entry = directory_[i];
        entry.offset = U32(record);
        entry.packedSize = U32(record + 4);
        std::memcpy(entry.name, record + 8, PackageEntry::kNameSize);
        entry.unpackedSize = U32(record + 268);
        // Forces an end on a name that fills its field, so the string calls on it stay inside the
        // array.
        entry.name[PackageEntry::kNameSize - 1] = '\0';
    }
}

// Whether the record's data lies between the header and the directory and its
// unpacked size is within the cap.
bool DataPackage::RecordFits(const PackageEntry& entry) const {
    // The offset is tested first so that the subtraction cannot wrap. With dataEnd_ 176, an entry
    // at 100 may have 76 packed bytes but not 77.
    return entry.offset >= kHeaderSize && entry.offset <= dataEnd_ &&
           entry.packedSize <= dataEnd_ - entry.offset &&
           entry.unpackedSize <= kMaxPackageEntrySize;
}

// A later record replaces an earlier one of the same lower-case name.
void DataPackage::IndexDirectory() {
    for (size_t i = 0; i < directory_.size(); ++i) {
        const PackageEntry& entry = directory_[i];
        if (RecordFits(entry))
            index_[LowerText(entry.name)] = &entry;
        else
            Log("WARNING: package %s: directory record %zu does not fit the image and was left out",
                path_.c_str(), i);
    }
}

// The block after the first entry's data: sum low, stored length, build time
// low. Without it the stored length stays 0: Open returns false and the
// package stays loaded.
void DataPackage::ReadBlock() {
    const uint8_t* data = image_.Data();
    // Added in 64 bits because the record has not been tested yet at this point. A first entry at
    // 8 with 100 packed bytes puts the block at 108: sum at 108, length at 112, build time at 120,
    // end at 124.
    const uint64_t block =
        directory_.empty() ? 0 : uint64_t{directory_[0].offset} + directory_[0].packedSize;
    if (directory_.empty() || !RecordFits(directory_[0]) || block + kBlockSize > dataEnd_) {
        Log("WARNING: package %s: the stored length and sum cannot be read", path_.c_str());
        return;
    }
    sumLow_ = U32(data + block);
    storedLength_ = F64(data + block + 4);
    buildLow_ = U32(data + block + 12);
}

const PackageEntry* DataPackage::FindEntry(const std::string& name) const {
    const auto found = index_.find(LowerText(name));
    return found == index_.end() ? nullptr : found->second;
}

// Returns 0 for a missing name as well as for an empty entry; FindEntry tells them apart.
uint32_t DataPackage::EntrySize(const std::string& name) const {
    const PackageEntry* entry = FindEntry(name);
    return entry ? entry->unpackedSize : 0;
}

uint8_t* DataPackage::ReadEntry(const PackageEntry& entry, bool useMalloc) const {
    // The fit is tested again because entries reached by number include those left out of the name
    // index.
    if (!loaded_ || !RecordFits(entry))
        return nullptr;
    uint8_t* buffer = Allocate(entry.unpackedSize, useMalloc);
    if (!buffer)
        return nullptr;
    if (!UnpackExact(buffer, entry.unpackedSize, image_.Data() + entry.offset, entry.packedSize)) {
        Log("Package %s: entry %s does not unpack", path_.c_str(), entry.name);
        Release(buffer, useMalloc);
        return nullptr;
    }
    return buffer;
}

uint8_t* DataPackage::ReadEntryByName(const std::string& name, bool useMalloc) const {
    const PackageEntry* entry = FindEntry(name);
    return entry ? ReadEntry(*entry, useMalloc) : nullptr;
}

const PackageEntry* DataPackage::EntryByIndex(int index) const {
    if (index < 0 || index >= EntryCount())
        return nullptr;
    return &directory_[static_cast<size_t>(index)];
}

uint32_t DataPackage::EntrySizeByIndex(int index) const {
    const PackageEntry* entry = EntryByIndex(index);
    return entry ? entry->unpackedSize : 0;
}

// The buffer comes from new[], so the caller releases it with delete[].
uint8_t* DataPackage::ReadEntryByIndex(int index) const {
    const PackageEntry* entry = EntryByIndex(index);
    return entry ? ReadEntry(*entry, false) : nullptr;
}

void DataPackage::EntryNameToBuffer(int index, char* buffer, int size) const {
    const PackageEntry* entry = EntryByIndex(index);
    if (!entry || !buffer || size <= 0)
        return;
    // One byte is kept for the terminator: a size of 5 turns "abcdef" into "abcd".
    const size_t length = std::min(std::strlen(entry->name), static_cast<size_t>(size - 1));
    std::memcpy(buffer, entry->name, length);
    buffer[length] = '\0';
}

// Walks the directory and returns the first match, fitting or not, whereas FindEntry gives the
// last fitting record of that name; with duplicate names the two can differ.
int DataPackage::FindEntryIndex(const std::string& name) const {
    for (int i = 0; i < EntryCount(); ++i) {
        if (EqualNoCase(directory_[static_cast<size_t>(i)].name, name))
            return i;
    }
    return -1;
}

// Adds the sizes the records claim, without unpacking. A count past the end stops at the last
// record, and a negative one gives 0.
uint64_t DataPackage::TotalUnpackedSize(int count) const {
    uint64_t total = 0;
    for (int i = 0; i < count && i < EntryCount(); ++i)
        total += directory_[static_cast<size_t>(i)].unpackedSize;
    return total;
}

bool DataPackage::AllEntriesEmpty(int count) const {
    return TotalUnpackedSize(count) == 0;
}

uint32_t CompressBuffer(uint8_t* destination, uint32_t capacity, const uint8_t* source,
                        uint32_t length) {
    // zlib takes the room in `size` and puts the written length there. A destination that is too
    // small is a failure and gives 0.
    uLongf size = capacity;
    if (compress2(destination, &size, source, length, 9) != Z_OK)
        return 0;
    return static_cast<uint32_t>(size);
}

// Accepts output shorter than the capacity, unlike UnpackExact. A valid stream that holds no data
// also gives 0, the same as a failure.
uint32_t UncompressBuffer(uint8_t* destination, uint32_t capacity, const uint8_t* source,
                          uint32_t length) {
    uLongf size = capacity;
    uLong used = length;
    if (uncompress2(destination, &size, source, &used) != Z_OK)
        return 0;
    return static_cast<uint32_t>(size);
}
