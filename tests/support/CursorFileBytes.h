// Windows cursor files of one image built in memory: a directory entry, the
// bitmap header, a palette for 1, 4 and 8 bits, colour rows from the bottom
// and the transparency mask.
#pragma once

#include <cstdint>
#include <vector>

struct CursorPicture {
    int32_t width = 2;
    int32_t height = 2;
    uint32_t bits = 32;
    uint16_t hotX = 0;
    uint16_t hotY = 0;
    // Palette entries as 0x00RRGGBB (1, 4 and 8 bits).
    std::vector<uint32_t> palette;
    // Per pixel from the top: the colour (0xAARRGGBB at 24 and 32 bits, the
    // index otherwise) and whether the mask makes it transparent.
    std::vector<uint32_t> colours;
    std::vector<bool> transparent;
};

inline void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

inline std::vector<uint8_t> CursorFile(const CursorPicture& s) {
    const uint32_t colourRow = ((s.width * s.bits + 31) / 32) * 4;
    const uint32_t maskRow = ((s.width + 31) / 32) * 4;
    std::vector<uint8_t> image;
    for (const uint32_t value :
         {40u, static_cast<uint32_t>(s.width), static_cast<uint32_t>(s.height * 2)}) {
        PutLe(image, value, 4);
    }
    PutLe(image, 1, 2);
    PutLe(image, s.bits, 2);
    for (int i = 0; i < 4; ++i) {
        PutLe(image, 0, 4); // compression, image size, resolutions
    }
    PutLe(image, static_cast<uint32_t>(s.palette.size()), 4);
    PutLe(image, 0, 4);
    for (const uint32_t entry : s.palette) {
        PutLe(image, entry, 4);
    }
    for (int32_t y = s.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(colourRow, 0);
        for (int32_t x = 0; x < s.width; ++x) {
            const uint32_t c = s.colours[static_cast<size_t>(y * s.width + x)];
            const uint32_t bit = static_cast<uint32_t>(x) * s.bits;
            if (s.bits >= 24) {
                for (uint32_t b = 0; b < s.bits / 8; ++b) {
                    row[bit / 8 + b] = static_cast<uint8_t>(c >> (8 * b));
                }
            } else {
                row[bit / 8] |= static_cast<uint8_t>(c << (8 - s.bits - bit % 8));
            }
        }
        image.insert(image.end(), row.begin(), row.end());
    }
    for (int32_t y = s.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskRow, 0);
        for (int32_t x = 0; x < s.width; ++x) {
            if (s.transparent[static_cast<size_t>(y * s.width + x)]) {
                row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
        }
        image.insert(image.end(), row.begin(), row.end());
    }
    std::vector<uint8_t> file;
    PutLe(file, 0, 2);
    PutLe(file, 2, 2);
    PutLe(file, 1, 2);
    file.push_back(static_cast<uint8_t>(s.width));
    file.push_back(static_cast<uint8_t>(s.height));
    PutLe(file, 0, 2);
    PutLe(file, s.hotX, 2);
    PutLe(file, s.hotY, 2);
    PutLe(file, static_cast<uint32_t>(image.size()), 4);
    PutLe(file, 22, 4);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}
