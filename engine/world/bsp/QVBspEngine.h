// The BSP engine's project library writer: makes an empty library archive
// and puts files into it, a file of the same name being replaced by
// rewriting the library beside itself.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace Quorvane {

class QVBspEngine {
public:
    // One step of the name scrambler on the process-wide state.
    int16_t librand();
    // Creates an empty library and makes it the current one.
    void MakeNewLib(const char* libraryName);
    // Puts the file into the current library (its name in upper case),
    // replacing an entry of the same name; the library stays as it was when
    // the file or the rewritten library cannot be made.
    void UpdateFile(char* fileName);

    const char* CurrentLibrary() const { return libraryName_; }

private:
    // Appends the file's entry at the library's position; false, writing
    // nothing, when the file cannot be read.
    bool AddLibFile(const char* fileName, FILE* library, int32_t seed);
    void CopyKeptEntries(FILE* library, FILE* copy, int32_t seed, const std::string& replaced);

    char libraryName_[32] = {};
};

} // namespace Quorvane
