/*
 * Fills the brush ids of the map's cells from the bitmap that TheMap.grayscaleFile names. The
 * bytes of a copy pass through ReadGrayscaleImage, which checks header, shape and length before it
 * calls InitTerrainGrid, so a refusal comes before any change. After that the rows are stored, and
 * ids without a brush record are logged but kept. The reading helpers do no bounds tests of their
 * own and rely on those earlier checks.
 */
#include "game/map/GroundGrayscale.h"

#include "game/app/shared/MapSettings.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/log/GameLog.h"
#include "game/map/BattleMap.h"

namespace {

constexpr size_t kFileHeader = 14;
constexpr size_t kInfoHeader = 40;
constexpr int32_t kLargestWidth = 4096;

const char* const kWrongType = "ERROR - This is the wrong type of bitmap.";

// Builds the value from the lowest byte up, so the bytes 40, 0, 0, 0 give 40 on any host. The cast
// to uint8_t keeps a byte of 128 or more from being sign-extended over the higher bits.
uint32_t U32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    }
    return value;
}

uint16_t U16(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                 static_cast<uint8_t>(bytes[at + 1]) << 8);
}

struct Header {
    uint32_t dataOffset = 0;
    int32_t width = 0;
    int64_t height = 0;
    bool topDown = false;
    size_t stride = 0;
};

// The header fields, or false after the Part's lines for a wrong header.
bool ReadHeader(const std::string& bytes, Header& header) {
    // The length test has to come first, because U32 indexes the string unchecked.
    if (bytes.size() < kFileHeader + kInfoHeader || U32(bytes, kFileHeader) != kInfoHeader) {
        Log("%s", kWrongType);
        return false;
    }
    if (U16(bytes, kFileHeader + 14) != 8) {
        Log("ERROR - The ground grayscale should be an 8 bit grayscale bmp file.  It is not.");
        return false;
    }
    header.dataOffset = U32(bytes, 10);
    header.width = static_cast<int32_t>(U32(bytes, kFileHeader + 4));
    const int64_t rawHeight = static_cast<int32_t>(U32(bytes, kFileHeader + 8));
    header.topDown = rawHeight < 0;
    // Held in 64 bits because negating the lowest 32-bit value would overflow an int32_t.
    header.height = header.topDown ? -rawHeight : rawHeight;
    // Stored rows are padded to a multiple of four bytes: width 5 gives (5 + 3) & ~3 = 8. A width
    // below 1 counts as 0 here and is refused just after.
    header.stride = (static_cast<size_t>(header.width > 0 ? header.width : 0) + 3) & ~size_t{3};
    if (header.width < 1 || header.width > kLargestWidth) {
        Log("%s", kWrongType);
        return false;
    }
    return true;
}

void StoreRows(const std::string& bytes, const Header& header) {
    const int32_t width = header.width;
    for (int32_t row = 0; row < width; ++row) {
        // A bottom-up file stores its last row first, so at width 4 the stored row 0 becomes x =
        // 3. The row gives x and the byte within it gives y.
        const int32_t x = header.topDown ? row : width - 1 - row;
        const size_t from = header.dataOffset + static_cast<size_t>(row) * header.stride;
        for (int32_t j = 0; j < width; ++j) {
            TheMap
                .cells[static_cast<size_t>(x) * static_cast<size_t>(width) + static_cast<size_t>(j)]
                .brush = static_cast<uint8_t>(bytes[from + static_cast<size_t>(j)]);
        }
    }
}

void LogUnknownBrushes() {
    for (int32_t x = 0; x < GridWidth; ++x) {
        for (int32_t y = 0; y < GridWidth; ++y) {
            const uint8_t id = TheMap.cells[static_cast<size_t>(x * GridWidth + y)].brush;
            if (!TheMap.Brush(id)) {
                Log("Bad Color in Grayscale %d,%d Color: %d.", x, y, id);
            }
        }
    }
}

} // namespace

bool ReadGrayscaleImage(const std::string& bytes) {
    Header header;
    if (!ReadHeader(bytes, header)) {
        return false;
    }
    if (header.width != header.height) {
        Log("ERROR - The ground grayscale must be square.  It is not.");
        return false;
    }
    const size_t needed =
        static_cast<size_t>(header.dataOffset) + header.stride * static_cast<size_t>(header.width);
    if (bytes.size() < needed) {
        Log("%s", kWrongType);
        return false;
    }
    // StoreRows writes by the header's width without testing the cell index, so the grid must get
    // that same width first.
    InitTerrainGrid(header.width);
    StoreRows(bytes, header);
    LogUnknownBrushes();
    return true;
}

void LoadGroundGrayscale() {
    if (TheMap.grayscaleFile.empty()) {
        Log("ERROR - No grayscale for map.");
        return;
    }
    FileSearch search;
    MakeFileSearch(nullptr, TheMap.grayscaleFile.c_str(), search, "Maps\\", 0);
    CWMemFile file;
    bool found = false;
    while (search.NextFile(file, false, nullptr)) {
        found = true;
        const std::string bytes(reinterpret_cast<const char*>(file.Data()), file.Size());
        if (!ReadGrayscaleImage(bytes)) {
            // Later copies are not tried after a refusal. `found` is already set, so the
            // missing-file message is not logged as well.
            break;
        }
    }
    file.Close();
    if (!found) {
        Log("ERROR - No grayscale for map.");
    }
}
