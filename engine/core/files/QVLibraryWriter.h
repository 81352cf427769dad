// Builds library archives in the engine's format, for the content tools and
// the tests: entries are stored uncompressed, names scrambled with the same
// generator the reader uses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Quorvane {

class QVLibraryWriter {
public:
    // Version 4 writes long entries (names up to 119 characters), any other
    // version short ones (up to 14).
    explicit QVLibraryWriter(uint8_t version = 4, int32_t seed = 0x2F1D);

    // False, adding nothing, when the name is empty or too long for the form.
    bool Add(const std::string& name, const std::vector<uint8_t>& data);
    std::vector<uint8_t> Bytes() const;
    // Writes the archive through the path resolver; false when it fails.
    bool Save(const std::string& path) const;

private:
    struct Entry {
        std::string name;
        std::vector<uint8_t> data;
    };

    uint8_t version_;
    int32_t seed_;
    std::vector<Entry> entries_;
};

} // namespace Quorvane
