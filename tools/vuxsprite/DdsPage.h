// Writing sprite pictures: a one-level A8R8G8B8 DDS texture from pixels
// (0xAARRGGBB, rows top first) and the property list of a packed page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vuxsprite {

inline void PutWord(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// The bytes of a DDS file of width x height pixels.
inline std::string DdsBytes(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
    std::string out = "DDS ";
    const uint32_t header[31] = {124, 0x100F, static_cast<uint32_t>(height),
                                 static_cast<uint32_t>(width), static_cast<uint32_t>(width) * 4, 0,
                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 // Pixel format: 32-bit RGB with alpha.
                                 32, 0x41, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000,
                                 // Caps: a texture.
                                 0x1000, 0, 0, 0, 0};
    for (const uint32_t word : header) {
        PutWord(out, word);
    }
    for (const uint32_t pixel : pixels) {
        PutWord(out, pixel);
    }
    return out;
}

// One frame of a packed page: its key, its rectangle in the page, where the
// trimmed picture lies in the untrimmed frame, and the untrimmed size.
struct PlistFrame {
    std::string key;
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    int32_t trimX = 0;
    int32_t trimY = 0;
    int32_t sourceW = 0;
    int32_t sourceH = 0;
};

inline std::string Pair(int32_t a, int32_t b) {
    return "{" + std::to_string(a) + "," + std::to_string(b) + "}";
}

// The property list of a page holding the frames.
inline std::string PlistText(const std::vector<PlistFrame>& frames) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                      "<dict>\n<key>frames</key>\n<dict>\n";
    for (const PlistFrame& f : frames) {
        out += "<key>" + f.key + "</key>\n<dict>\n";
        out += "<key>frame</key><string>{" + Pair(f.x, f.y) + "," + Pair(f.w, f.h) + "}</string>\n";
        out += "<key>offset</key><string>{0,0}</string>\n<key>rotated</key><false/>\n";
        out += "<key>sourceColorRect</key><string>{" + Pair(f.trimX, f.trimY) + "," +
               Pair(f.w, f.h) + "}</string>\n";
        out += "<key>sourceSize</key><string>" + Pair(f.sourceW, f.sourceH) + "</string>\n";
        out += "</dict>\n";
    }
    out += "</dict>\n</dict>\n</plist>\n";
    return out;
}

} // namespace vuxsprite
