/*
 * Keeps a project's files in one library file: a header, then entries that each hold a scrambled
 * name, a size and the file's bytes as they are. UpdateFile drives the work: it has MakeNewLib
 * create a library that can't be opened, copies the entries to keep into a temporary file, appends
 * the new one with AddLibFile and renames the result over the old library. The scrambler has one
 * shared state, so each name is coded and decoded starting from the seed in the header.
 */
#include "engine/core/QVEngine.h"
#include "engine/core/files/QVLibraryFormat.h"
#include "engine/world/bsp/QVBspEngine.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace Quorvane {
namespace {

using namespace LibraryFormat;

constexpr int32_t kStartState = 0x2F1D;
int32_t gScramblerState = kStartState;

// Reads header bytes 2 to 5, lowest first: 1D 2F 00 00 gives 0x2F1D.
int32_t Seed(const unsigned char* header) {
    return static_cast<int32_t>(
        static_cast<uint32_t>(header[2]) | static_cast<uint32_t>(header[3]) << 8 |
        static_cast<uint32_t>(header[4]) << 16 | static_cast<uint32_t>(header[5]) << 24);
}

bool ReadWhole(const std::string& name, std::vector<unsigned char>& out) {
    FILE* file = plat::OpenFile(QV.fileSystem.Resolve(name), "rb");
    if (!file) {
        return false;
    }
    unsigned char chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
        out.insert(out.end(), chunk, chunk + got);
    }
    // fread also returns 0 at the end of the file, so only ferror tells a failure; out then still
    // holds what was read before it.
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

} // namespace

int16_t QVBspEngine::librand() {
    return NextScramble(gScramblerState);
}

void QVBspEngine::MakeNewLib(const char* libraryName) {
    // Compares addresses, not text: UpdateFile passes libraryName_ itself, and snprintf must not
    // print a buffer onto itself.
    if (libraryName != libraryName_) {
        std::snprintf(libraryName_, sizeof(libraryName_), "%s", libraryName);
    }
    FILE* file = plat::OpenFile(QV.fileSystem.Resolve(libraryName_), "wb");
    if (!file) {
        QV.FatalError("Cannot create project", libraryName_);
        return;
    }
    unsigned char header[kHeaderSize] = {kLongVersion, 1};
    std::memcpy(header + 2, &kStartState, 4);
    gScramblerState = kStartState;
    for (int32_t i = 0; i < kPasswordSize; ++i) {
        header[6 + i] = static_cast<unsigned char>(' ' + librand());
    }
    std::fwrite(header, 1, sizeof(header), file);
    std::fclose(file);
}

bool QVBspEngine::AddLibFile(const char* fileName, FILE* library, int32_t seed) {
    std::vector<unsigned char> data;
    const size_t length = std::strlen(fileName);
    if (length > static_cast<size_t>(kMaxNameLength) || !ReadWhole(fileName, data)) {
        char text[160];
        std::snprintf(text, sizeof(text), "Could not open %.127s", fileName);
        QV.MessageBoxA(nullptr, text, nullptr, 0);
        return false;
    }
    unsigned char entry[kLongEntrySize] = {};
    entry[0] = static_cast<unsigned char>(length);
    // Starting again at the seed for each entry lets CopyKeptEntries decode a name without
    // decoding the ones before it.
    gScramblerState = seed;
    for (size_t i = 0; i < length; ++i) {
        entry[1 + i] =
            static_cast<unsigned char>(static_cast<unsigned char>(fileName[i]) + librand());
    }
    const auto size = static_cast<uint32_t>(data.size());
    for (int32_t i = 0; i < 4; ++i) {
        entry[122 + i] = static_cast<unsigned char>(size >> (8 * i));
    }
    std::fwrite(entry, 1, sizeof(entry), library);
    if (!data.empty()) {
        std::fwrite(data.data(), 1, data.size(), library);
    }
    return true;
}

// Copies every entry but the replaced one; a truncated entry ends the walk.
void QVBspEngine::CopyKeptEntries(FILE* library, FILE* copy, int32_t seed,
                                  const std::string& replaced) {
    unsigned char entry[kLongEntrySize];
    std::vector<unsigned char> data;
    while (std::fread(entry, 1, sizeof(entry), library) == sizeof(entry)) {
        // A length byte of 128 or more turns negative here (200 becomes -56), so the loop is
        // skipped and the name stays empty.
        const int32_t length = std::min<int32_t>(static_cast<int8_t>(entry[0]), kMaxNameLength);
        std::string name;
        gScramblerState = seed;
        for (int32_t i = 0; i < length; ++i) {
            // Subtracting the same draw undoes AddLibFile's addition modulo 256; the upper case
            // matches the name UpdateFile passes.
            const auto plain = static_cast<unsigned char>(entry[1 + i] - librand());
            name.push_back(static_cast<char>(std::toupper(plain)));
        }
        const uint32_t size =
            static_cast<uint32_t>(entry[122]) | static_cast<uint32_t>(entry[123]) << 8 |
            static_cast<uint32_t>(entry[124]) << 16 | static_cast<uint32_t>(entry[125]) << 24;
        data.resize(size);
        // The bytes of the replaced entry are read too, since that is what moves the library on to
        // the next entry.
        if (size > 0 && std::fread(data.data(), 1, size, library) != size) {
            return;
        }
        if (name != replaced) {
            // The name is written still scrambled, which works because the copy starts with the
            // same header and so the same seed.
            std::fwrite(entry, 1, sizeof(entry), copy);
            if (size > 0) {
                std::fwrite(data.data(), 1, size, copy);
            }
        }
    }
}

void QVBspEngine::UpdateFile(char* fileName) {
    for (size_t i = 0; fileName[i] && i < 255; ++i) {
        fileName[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(fileName[i])));
    }
    const std::string library = plat::ResolvePath(QV.fileSystem.Resolve(libraryName_));
    FILE* in = std::fopen(library.c_str(), "rb");
    if (!in) {
        MakeNewLib(libraryName_);
        in = std::fopen(library.c_str(), "rb");
    }
    unsigned char header[kHeaderSize] = {};
    if (!in || std::fread(header, 1, sizeof(header), in) != sizeof(header)) {
        if (in) {
            std::fclose(in);
        }
        return;
    }
    // Placed beside the library so that the rename stays within one file system.
    std::string temporary = library + ".XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    FILE* out = descriptor >= 0 ? ::fdopen(descriptor, "wb") : nullptr;
    if (!out) {
        std::fclose(in);
        return;
    }
    std::fwrite(header, 1, sizeof(header), out);
    CopyKeptEntries(in, out, Seed(header), fileName);
    std::fclose(in);
    const bool added = AddLibFile(fileName, out, Seed(header));
    // Buffered bytes may fail to reach the disk only at the close, so its result counts before the
    // rename. When a step fails, the temporary file is removed and the library keeps its former
    // contents.
    const bool written = std::fclose(out) == 0;
    if (added && written && std::rename(temporary.c_str(), library.c_str()) == 0) {
        return;
    }
    std::remove(temporary.c_str());
}

} // namespace Quorvane
