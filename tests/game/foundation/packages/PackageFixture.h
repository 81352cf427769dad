// Small package images for the package tests: a folder of tables built into
// a package, and the image bytes as plain (unscrambled) data to tamper with.
#pragma once
#include "game/foundation/files/DataPackage.h"
#include "game/foundation/files/PackageBuilder.h"
#include "game/foundation/files/PackageCipher.h"
#include "tests/support/TempDir.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline uint32_t GetU32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
           uint32_t{b[at + 3]} << 24;
}

inline void SetU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Builds extra.vux from a few tables and keeps its unscrambled image.
struct SmallPackage {
    SmallPackage() {
        dir.Write("src/Logistics/gfx.csv", "name,a,b\r\nx,10,-20\r\ny,3,4\r\n");
        dir.Write("src/Maps/alpha/a.ini", "[Init]\r\n");
        dir.Write("src/Maps/alpha/b.ini", "[Init]\r\n");
        dir.Write("src/Maps/beta/c.ini", "[Init]\r\n");
        dir.Write("src/HighScore.dat", "5,6,7\r\n");
        path = dir.path() + "/extra.vux";
        built = BuildPackage(path, dir.path() + "/src/", names, nullptr);
        plain = ReadBytes(path);
        ScrambleBytes(plain.data(), static_cast<uint32_t>(plain.size()));
    }

    // The directory record i of the plain image, unscrambled offsets.
    size_t RecordAt(size_t i) const {
        const uint32_t count = GetU32(plain, plain.size() - 8);
        return plain.size() - 8 - PackageEntry::kStoredSize * (count - i);
    }

    bool OpenPlain(DataPackage& package, std::vector<uint8_t> image) const {
        ScrambleBytes(image.data(), static_cast<uint32_t>(image.size()));
        return package.OpenImage(path, image.data(), static_cast<uint32_t>(image.size()));
    }

    TempDir dir;
    std::vector<std::string> names{"Logistics\\gfx.csv", "Maps\\alpha\\a.ini", "Maps\\alpha\\b.ini",
                                   "Maps\\beta\\c.ini", "HighScore.dat"};
    std::string path;
    bool built = false;
    std::vector<uint8_t> plain;
};
