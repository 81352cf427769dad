// Data packages (".vux"): many files, each one zlib stream, behind a scrambled
// directory of names, the whole image enciphered (the base package) or
// scrambled (every other). A package is outside input: the reader checks every
// count, offset and size against the image. An image too short for its
// trailer or for the directory its count claims is refused; a directory
// record that does not fit the image is left out of the name index with a
// log line, and every other entry stays readable.
#pragma once
#include "game/foundation/files/CWMemFile.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// One directory record; 272 bytes as stored.
struct PackageEntry {
    static constexpr uint32_t kStoredSize = 272;
    static constexpr uint32_t kNameSize = 260;

    uint32_t offset = 0;       // of the entry's data in the image
    uint32_t packedSize = 0;   // 0 when compression failed
    char name[kNameSize] = {}; // relative path, case kept, terminated
    uint32_t unpackedSize = 0;
};

// Limits on what a package may claim.
constexpr uint32_t kMaxPackageImage = 1024u * 1024u * 1024u;
constexpr uint32_t kMaxPackageEntrySize = 256u * 1024u * 1024u;

// Results of DataPackage::VerifySum.
enum PackageSumResult : int {
    kSumNoMatch = 0,
    kSumContentsMatchStored = 1,   // the stored sum is not the expected one
    kSumContentsMatchExpected = 2, // the stored sum is not the contents'
    kSumGood = 3,
    kSumBadLength = 4,
};

class DataPackage {
public:
    DataPackage() = default;
    DataPackage(const DataPackage&) = delete;
    DataPackage& operator=(const DataPackage&) = delete;
    ~DataPackage();

    // Loads the file. False when it cannot be read or the image cannot hold
    // its directory (nothing is loaded then), or when the stored length differs
    // from the image's or cannot be read (the package stays loaded).
    bool Open(const std::string& path);
    // The same on an image already in memory (as stored on disk); `path`
    // decides between cipher and scrambler.
    bool OpenImage(const std::string& path, const uint8_t* bytes, uint32_t size);
    void Close();

    bool IsLoaded() const { return loaded_; }
    const std::string& Path() const { return path_; }
    int EntryCount() const { return static_cast<int>(directory_.size()); }

    const PackageEntry* FindEntry(const std::string& name) const;
    uint32_t EntrySize(const std::string& name) const;
    // The entry uncompressed into a new buffer: from malloc with `useMalloc`
    // (release with free), else from new[] (release with delete[]). Null when
    // the package is not loaded, the record does not fit the image or the data
    // does not uncompress to the size.
    uint8_t* ReadEntry(const PackageEntry& entry, bool useMalloc) const;
    uint8_t* ReadEntryByName(const std::string& name, bool useMalloc) const;

    const PackageEntry* EntryByIndex(int index) const;
    uint32_t EntrySizeByIndex(int index) const;
    uint8_t* ReadEntryByIndex(int index) const;
    // The name cut to size - 1 characters; nothing for a bad index.
    void EntryNameToBuffer(int index, char* buffer, int size) const;
    int FindEntryIndex(const std::string& name) const;
    uint64_t TotalUnpackedSize(int count) const;
    bool AllEntriesEmpty(int count) const;

    // Entries matching a pattern ("folder\name", "folder\*.ext", "folder\*."
    // for sub-folders): a pattern without '*' that names an entry is appended
    // as given, else the stored names of the matches (sub-folder names once
    // each); returns the last matching record or null.
    const PackageEntry* MatchEntries(const std::string& pattern,
                                     std::vector<std::string>& out) const;

    // Checks the contents against the stored sum and an expected one (the
    // PackageSumResult values).
    int VerifySum(uint64_t expected) const;
    uint64_t StoredSum() const { return uint64_t{sumHigh_} << 32 | sumLow_; }
    uint64_t BuildTime() const { return uint64_t{buildHigh_} << 32 | buildLow_; }
    const std::vector<PackageEntry>& Directory() const { return directory_; }

private:
    bool ReadLayout();
    void ReadDirectory(uint32_t count);
    bool RecordFits(const PackageEntry& entry) const;
    void IndexDirectory();
    void ReadBlock();
    void Reset();

    bool loaded_ = false;
    std::string path_;
    CWMemFile image_;
    uint32_t dataEnd_ = 0; // where the directory starts
    std::vector<PackageEntry> directory_;
    std::unordered_map<std::string, const PackageEntry*> index_;
    uint32_t buildLow_ = 0;
    uint32_t buildHigh_ = 0;
    uint32_t sumLow_ = 0;
    uint32_t sumHigh_ = 0;
    double storedLength_ = 0;
};

// zlib at level 9; the compressed length, 0 on failure.
uint32_t CompressBuffer(uint8_t* destination, uint32_t capacity, const uint8_t* source,
                        uint32_t length);
// The uncompressed length, 0 on failure.
uint32_t UncompressBuffer(uint8_t* destination, uint32_t capacity, const uint8_t* source,
                          uint32_t length);
