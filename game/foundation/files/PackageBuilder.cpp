/*
 * Builds a package as an image in memory, then writes it to disk in one piece. BuildPackage
 * gathers the sources, WriteImage lays them out as packed entries, a directory and a trailer while
 * adding their text to the integrity sum, and ScramblePackageImage transforms the finished image.
 * The order of the sources matters: a block of late values follows the first entry, and the sum's
 * weights run on from one entry to the next.
 */
#include "game/foundation/files/PackageBuilder.h"

#include "game/foundation/files/DiskFiles.h"
#include "game/foundation/files/IntegritySum.h"
#include "game/foundation/files/PackageCipher.h"
#include "game/foundation/files/PackageConstants.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/FileUtils.h"
#include "platform/win32/Files.h"
#include "platform/win32/Path.h"

#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

struct Source {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Stores the double's bit pattern, low half first; memcpy reads the bits without breaking the
// aliasing rules.
void PutF64(CWMemFile& image, double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(image, static_cast<uint32_t>(bits));
    PutU32(image, static_cast<uint32_t>(bits >> 32));
}

bool ReadDiskFile(const std::string& path, std::vector<uint8_t>& bytes) {
    if (!FileExists(path))
        return false;
    CWFile file;
    if (!file.OpenFlags(path, kFileRead | kFileBinary) || file.Size() > kMaxPackageEntrySize)
        return false;
    bytes.resize(file.Size());
    // A short read counts as a failure, so CollectSources leaves out a partly read file.
    return file.Read(bytes.data(), file.Size()) == bytes.size();
}

bool ReadMemoryFile(CWMemFile& memory, std::vector<uint8_t>& bytes) {
    memory.Rewind();
    bytes.resize(memory.Size());
    return memory.Read(bytes.data(), memory.Size()) == bytes.size();
}

// The entries to write, in order; what cannot be stored is left out.
std::vector<Source> CollectSources(const std::string& nameOrFolder,
                                   const std::vector<std::string>& names, CWMemFile* memory) {
    std::vector<Source> sources;
    // With a memory file, nameOrFolder is the entry's own name and names is ignored; otherwise it
    // is joined directly to each name, so a folder needs its trailing separator.
    const std::vector<std::string> single{nameOrFolder};
    for (const std::string& name : memory ? single : names) {
        Source source{name, {}};
        const bool read = memory ? ReadMemoryFile(*memory, source.bytes)
                                 : ReadDiskFile(nameOrFolder + name, source.bytes);
        // The name must leave room for its terminating zero, because WriteImage copies size() + 1
        // bytes into the fixed field.
        if (name.size() >= PackageEntry::kNameSize || !read) {
            Log("Package entry %s left out", name.c_str());
            continue;
        }
        sources.push_back(std::move(source));
    }
    return sources;
}

void SumSource(IntegritySum& sum, const Source& source) {
    if (!EntryIsSummed(source.name) || source.bytes.empty())
        return;
    // The sum is taken over a malloc copy that goes to the memory file, so the source keeps its
    // own bytes for WritePacked.
    auto* copy = static_cast<uint8_t*>(std::malloc(source.bytes.size()));
    if (!copy)
        return;
    std::memcpy(copy, source.bytes.data(), source.bytes.size());
    CWMemFile file;
    file.Attach(copy, static_cast<uint32_t>(source.bytes.size()), true);
    sum.AddTextLines(file);
    file.Close();
}

uint32_t WritePacked(CWMemFile& image, const Source& source) {
    // compressBound gives the worst-case size; packed goes into compress2 as the room available
    // and comes back as the bytes used.
    uLongf packed = compressBound(static_cast<uLong>(source.bytes.size()));
    std::vector<uint8_t> out(packed);
    if (compress2(out.data(), &packed, source.bytes.data(), source.bytes.size(), 9) != Z_OK)
        packed = 0;
    image.Write(out.data(), static_cast<uint32_t>(packed));
    return static_cast<uint32_t>(packed);
}

void WriteDirectory(CWMemFile& image, const std::vector<PackageEntry>& directory) {
    for (const PackageEntry& entry : directory) {
        uint8_t record[PackageEntry::kStoredSize] = {};
        for (int i = 0; i < 4; ++i) {
            record[i] = static_cast<uint8_t>(entry.offset >> (8 * i));
            record[4 + i] = static_cast<uint8_t>(entry.packedSize >> (8 * i));
            record[268 + i] = static_cast<uint8_t>(entry.unpackedSize >> (8 * i));
        }
        std::memcpy(record + 8, entry.name, PackageEntry::kNameSize);
        // The addition wraps at 256, so 0x00 is stored as 0x5B and 0xC0 as 0x1B; a reader
        // subtracts the same offset.
        for (uint8_t& byte : record)
            byte = static_cast<uint8_t>(byte + package::kDirectoryOffset);
        image.Write(record, sizeof record);
    }
}

// The image of the sources, before the whole-image transform.
void WriteImage(CWMemFile& image, const std::vector<Source>& sources) {
    const uint64_t buildTime = CurrentFileTime();
    IntegritySum sum(PackageSumSeed(buildTime));
    std::vector<PackageEntry> directory(sources.size());
    PutU32(image, static_cast<uint32_t>(buildTime >> 32));
    PutU32(image, 0);
    uint32_t block = 0;
    for (size_t i = 0; i < sources.size(); ++i) {
        PackageEntry& entry = directory[i];
        std::memcpy(entry.name, sources[i].name.c_str(), sources[i].name.size() + 1);
        entry.unpackedSize = static_cast<uint32_t>(sources[i].bytes.size());
        SumSource(sum, sources[i]);
        entry.offset = image.Tell();
        entry.packedSize = WritePacked(image, sources[i]);
        if (i == 0) {
            // The sum and the total length are not known yet, so 12 zero bytes hold their place: 4
            // for the sum's low half and 8 for the length. With a first entry packed to 100 bytes,
            // the block starts at 8 + 100 = 108 and the second entry at 124.
            block = image.Tell();
            const uint8_t later[12] = {};
            image.Write(later, sizeof later);
            PutU32(image, static_cast<uint32_t>(buildTime));
        }
    }
    WriteDirectory(image, directory);
    PutU32(image, static_cast<uint32_t>(directory.size()));
    PutU32(image, static_cast<uint32_t>(sum.Value() >> 32));
    // The length is taken before seeking back; the late values overwrite the reserved bytes, so
    // the image does not grow.
    const double length = image.Size();
    image.Seek(block);
    PutU32(image, static_cast<uint32_t>(sum.Value()));
    PutF64(image, length);
}

} // namespace

uint64_t CurrentFileTime() {
    constexpr uint64_t kUnixEpochInFileTime = 116444736000000000ULL;
    // One second after the start of 1970 is 1,000,000,000 ns, which adds 10,000,000 units to the
    // epoch constant.
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return kUnixEpochInFileTime +
           static_cast<uint64_t>(
               std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100);
}

bool BuildPackage(const std::string& outputPath, const std::string& nameOrFolder,
                  const std::vector<std::string>& names, CWMemFile* memory) {
    const std::vector<Source> sources = CollectSources(nameOrFolder, names, memory);
    // No entry left to write: stop, nothing is written.
    if (sources.empty())
        return false;
    CWMemFile image;
    WriteImage(image, sources);
    // The output path alone decides between cipher and scrambler. A failed transform ends in the
    // else branch before the output file is opened.
    bool written = ScramblePackageImage(image, IsBasePackagePath(outputPath), true);
    CWFile file;
    if (written && file.OpenFlags(outputPath, kFileWrite | kFileBinary)) {
        written = file.Write(image.Data(), image.Size());
    } else {
        Log("%s Could not write to the games folders.  Please check install location.", "VuxKT");
        written = false;
    }
    image.Close();
    return written;
}
