// The library archive loader of the file system.
#include "engine/core/QVEngine.h"
#include "engine/core/files/QVBuiltinLoaders.h"
#include "engine/core/files/QVLibraryFormat.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace Quorvane {
namespace {

using namespace LibraryFormat;

int32_t LittleEndian32(const unsigned char* bytes) {
    // Each byte is widened to unsigned before shifting, since a high top byte shifted by 24 would
    // not fit an int. The bytes 78 56 34 12 give 0x12345678.
    return static_cast<int32_t>(
        static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
        static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

// Leaves the position at the end of the file, so callers must seek before reading. A failure
// yields 0, which makes build_file_list find no entries.
int64_t StreamSize(FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) {
        return 0;
    }
    const long size = std::ftell(file);
    return size < 0 ? 0 : size;
}

} // namespace

// Only the entry table stays in memory after opening. The archive itself is closed again, and
// LibraryReadFile reopens it by libraryName_ for each read.
bool QVFileSystem::LibraryOpen(const std::string& name) {
    libraryName_.clear();
    if (name.empty()) {
        return false;
    }
    libraryName_ = name;
    FreeFastLookup();
    return BuildFastLookup();
}

bool QVFileSystem::BuildFastLookup() {
    if (libraryName_.empty()) {
        return false;
    }
    stream = plat::OpenFile(Resolve(libraryName_), "rb");
    if (!stream) {
        QV.FatalError("Cannot find library file: ", libraryName_.c_str());
        return false;
    }
    // The header must come first, since the walk needs its version byte and seed. With a header
    // cut short the walk still runs but lists nothing, as no entry fits before the end of the
    // file.
    const bool whole = ReadHeader();
    build_file_list();
    std::fclose(stream);
    stream = nullptr;
    return whole;
}

void QVFileSystem::FreeFastLookup() {
    lookup_.clear();
}

bool QVFileSystem::ReadHeader() {
    // Clearing first means that a short read leaves zeros rather than bytes of the previous
    // archive.
    std::memset(header_, 0, sizeof(header_));
    const size_t got = std::fread(header_, 1, kHeaderSize, stream);
    headerSeed_ = LittleEndian32(header_ + 2);
    generator_ = headerSeed_;
    // The password stays scrambled here, filling bytes 6 to 20 of the header; checkpassword
    // unscrambles it when needed.
    std::memcpy(storedPassword_, header_ + 6, kPasswordSize);
    storedPassword_[kPasswordSize] = '\0';
    return got == static_cast<size_t>(kHeaderSize);
}

// Walks the entries from the end of the header. The walk stops where a whole
// entry can no longer be read, and at an entry whose data would run past the
// end of the file or whose length is negative.
void QVFileSystem::build_file_list() {
    lookup_.clear();
    const bool longForm = header_[0] == kLongVersion;
    // An entry is one length byte, the name field and a four-byte data length: 1 + 14 + 4 = 19, or
    // 1 + 121 + 4 = 126 in the long form.
    const int32_t entrySize = longForm ? kLongEntrySize : kShortEntrySize;
    const int32_t nameField = longForm ? kLongNameSize : kShortNameSize;
    const int64_t fileSize = StreamSize(stream);
    int64_t position = kHeaderSize;
    unsigned char entry[kLongEntrySize];
    while (position + entrySize <= fileSize) {
        // Every name was scrambled from the seed afresh; carrying the state over from the previous
        // entry would garble all names after the first.
        generator_ = headerSeed_;
        if (std::fseek(stream, static_cast<long>(position), SEEK_SET) != 0 ||
            std::fread(entry, 1, static_cast<size_t>(entrySize), stream) !=
                static_cast<size_t>(entrySize)) {
            return;
        }
        const int32_t length = LittleEndian32(entry + entrySize - 4);
        // Computed in 64 bits so that a huge length cannot overflow past the check below. A short
        // entry at 21 with 100 bytes of data has its data at 40 and the next entry at 140.
        const int64_t next = position + entrySize + static_cast<int64_t>(length);
        if (length < 0 || next > fileSize) {
            return;
        }
        // The length byte is signed, so 200 reads as -56 and becomes 0. The upper bound keeps the
        // name inside its field and leaves room for the terminator in the 120-byte node name.
        const int32_t nameLength = std::clamp<int32_t>(static_cast<int8_t>(entry[0]), 0,
                                                       std::min(nameField, kMaxNameLength));
        char name[kMaxNameLength + 1] = {};
        for (int32_t i = 0; i < nameLength; ++i) {
            // Undoes the writer's addition modulo 256: 'A' (65) plus an output of 200 is stored as
            // 9, and 9 - 200 wraps back to 65.
            const auto plain = static_cast<unsigned char>(entry[1 + i] - librand());
            // Upper case is what FindFile and LibraryFileSize compare against.
            name[i] = static_cast<char>(std::toupper(plain));
        }
        add_file_to_list(name, static_cast<int32_t>(position + entrySize), length);
        position = next;
    }
}

void QVFileSystem::add_file_to_list(const char* name, int32_t offset, int32_t length) {
    QV_ARCHIVE_NODE node{};
    // The node starts zeroed and one byte is held back, so the name always ends in a terminator.
    std::strncpy(node.name, name, sizeof(node.name) - 1);
    node.offset = offset;
    node.length = length;
    lookup_.push_back(node);
}

// Advances the shared generator_, so whoever unscrambles a text must first reset it to headerSeed_
// and then take one output per character, in order.
int16_t QVFileSystem::librand() {
    return NextScramble(generator_);
}

bool QVFileSystem::FindFile(const std::string& name) {
    found_ = 0;
    if (name.empty()) {
        return false;
    }
    const std::string upper = UpperCased(name);
    // Entries are in file order, so the first of several with the same name is the one found.
    for (const QV_ARCHIVE_NODE& node : lookup_) {
        if (upper == node.name) {
            found_ = 1;
            entryFlag_ = node.reserved;
            entryOffset_ = node.offset;
            entryLength_ = node.length;
            return true;
        }
    }
    entryFlag_ = 0;
    entryOffset_ = 0;
    entryLength_ = 0;
    return false;
}

// Null when the entry is missing or could not be read whole.
void* QVFileSystem::LibraryReadFile(const std::string& name) {
    if (libraryName_.empty()) {
        return nullptr;
    }
    // A relative library name is resolved again on each read, so it is looked up below the folder
    // that is current at that moment.
    stream = plat::OpenFile(Resolve(libraryName_), "rb");
    if (!stream) {
        QV.FatalError("Cannot find library file:", libraryName_.c_str());
        return nullptr;
    }
    void* data = nullptr;
    // FindFile has to run before the seek, because it sets entryOffset_ and entryLength_. It
    // searches the table built at opening, not the file.
    if (ReadHeader() && FindFile(name) && std::fseek(stream, entryOffset_, SEEK_SET) == 0) {
        data = QV.malloc(entryLength_);
        const auto length = static_cast<size_t>(entryLength_);
        // An entry of length 0 skips the read and keeps whatever pointer the allocation returned.
        if (data && length > 0 && std::fread(data, 1, length, stream) != length) {
            QV.FatalError("Read Failed (lib2buf)", name.c_str());
            std::free(data);
            data = nullptr;
        }
    }
    std::fclose(stream);
    stream = nullptr;
    return data;
}

// Does its own search instead of calling FindFile, so the last found entry stays as it was. A
// missing name and an empty entry both give 0.
int32_t QVFileSystem::LibraryFileSize(const std::string& name) const {
    const std::string upper = UpperCased(name);
    for (const QV_ARCHIVE_NODE& node : lookup_) {
        if (upper == node.name) {
            return node.length;
        }
    }
    return 0;
}

int32_t QVFileSystem::LibraryFileCount() const {
    return static_cast<int32_t>(lookup_.size());
}

void QVFileSystem::LibraryFileName(int32_t index, std::string& out) const {
    out.clear();
    if (lookup_.empty() || index >= LibraryFileCount()) {
        return;
    }
    // A negative index reads as 0, the first entry; one past the end has already returned with an
    // empty name.
    out = lookup_[static_cast<size_t>(std::max(index, 0))].name;
}

void QVFileSystem::LibraryClose() {
    FreeFastLookup();
    libraryName_.clear();
}

// Gives 0 only for 16 blanks in a row. A terminator counts as a non-blank character and ends the
// scan, so a shorter text is not read past its end.
int16_t QVFileSystem::passwordexists(const char* text) const {
    for (int i = 0; i < 16; ++i) {
        if (text[i] != ' ') {
            return 1;
        }
    }
    return 0;
}

void QVFileSystem::setpassword(const char* text) {
    std::strncpy(givenPassword_, text ? text : "", sizeof(givenPassword_) - 1);
    givenPassword_[sizeof(givenPassword_) - 1] = '\0';
}

// Works on the header read last, so a library must have been opened before. The text must not be
// null.
int16_t QVFileSystem::checkpassword(const char* text) {
    generator_ = headerSeed_;
    unsigned char plain[16];
    bool allBlank = true;
    for (int i = 0; i < 16; ++i) {
        // Index 15 is the terminator that ReadHeader added and not archive data, which is why the
        // comparison below covers 15 characters.
        plain[i] = static_cast<unsigned char>(storedPassword_[i] - librand());
        allBlank = allBlank && plain[i] == ' ';
    }
    if (allBlank || plain[0] == ' ') {
        return 1;
    }
    const size_t given = std::strlen(text);
    for (size_t i = 0; i < 15 && plain[i] != ' '; ++i) {
        // The given text is upper-cased but the stored one is not. Once the given text runs out, 0
        // stands in for its characters, so "ke" fails against a stored "KEY" at the third one.
        const int c = i < given ? std::toupper(static_cast<unsigned char>(text[i])) : 0;
        if (c != plain[i]) {
            return 0;
        }
    }
    return 1;
}

namespace ArchiveLoader {

// The loader table holds plain function pointers, which cannot carry an object, so these functions
// forward to the engine's one file system.
bool Open(const std::string& name) {
    return QV.fileSystem.LibraryOpen(name);
}
int32_t Size(const std::string& name) {
    return QV.fileSystem.LibraryFileSize(name);
}
void* Read(const std::string& name) {
    return QV.fileSystem.LibraryReadFile(name);
}
void Close() {
    QV.fileSystem.LibraryClose();
}
int32_t Count() {
    return QV.fileSystem.LibraryFileCount();
}
void Name(int32_t index, std::string& out) {
    QV.fileSystem.LibraryFileName(index, out);
}

} // namespace ArchiveLoader

} // namespace Quorvane
