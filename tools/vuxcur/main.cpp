// vuxcur PICTURE OUTPUT: writes a Windows cursor file (.cur) with one 32-bit
// image from a text picture, or, when OUTPUT ends in ".tga", a 32-bit TGA
// image with its rows top first:
//
//   hotspot X Y          the click point, from the top left (cursors only)
//   colour C RRGGBB      the character C paints that opaque colour
//   colour C AARRGGBB    ... or that colour with that opacity
//   picture              every following line is one row of pixels
//
// '.' is transparent; every row has the same length (1 to 256), and there
// are 1 to 256 rows. Lines before "picture" that start with '#' are comments.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Filled by ReadPicture and only read afterwards. CursorBytes and TgaBytes make no checks of their
// own, so they may be given a picture only after ReadPicture has returned true.
struct Picture {
    int hotX = 0;
    int hotY = 0;
    // Character to 0xAARRGGBB.
    std::map<char, uint32_t> colours;
    std::vector<std::string> rows;
};

bool Fail(const std::string& text) {
    std::fprintf(stderr, "vuxcur: %s\n", text.c_str());
    return false;
}

bool IsColour(const std::string& hex) {
    return (hex.size() == 6 || hex.size() == 8) &&
           hex.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

bool ReadPicture(const char* path, Picture& picture) {
    std::ifstream in(path);
    if (!in) {
        return Fail(std::string("cannot read ") + path);
    }
    std::string line;
    bool inPicture = false;
    for (int number = 1; std::getline(in, line); ++number) {
        // getline leaves the carriage return of a CRLF file on the line, where it would count as
        // one more pixel of the row.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // After the picture line nothing is parsed, so a row may begin with '#' if that character
        // has a colour.
        if (inPicture) {
            picture.rows.push_back(line);
            continue;
        }
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key.empty() || key[0] == '#') {
            continue;
        }
        if (key == "picture") {
            inPicture = true;
        } else if (key == "hotspot" && (words >> picture.hotX >> picture.hotY)) {
        } else if (std::string c, hex; key == "colour" && (words >> c >> hex) && c.size() == 1 &&
                                       c != "." && IsColour(hex)) {
            const auto argb = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
            // Six digits give no opacity and get full alpha: FF8000 becomes FFFF8000, while
            // 80FF8000 is kept as it is. A second line for the same character replaces the first.
            picture.colours[c[0]] = hex.size() == 6 ? (0xFF000000u | argb) : argb;
        } else {
            return Fail("line " + std::to_string(number) + ": cannot read '" + line + "'");
        }
    }
    // Drops blank lines at the end of the file; one between two rows stays and fails the length
    // check below.
    while (!picture.rows.empty() && picture.rows.back().empty()) {
        picture.rows.pop_back();
    }
    const size_t width = picture.rows.empty() ? 0 : picture.rows.front().size();
    if (width == 0 || width > 256 || picture.rows.size() > 256) {
        return Fail("the picture must have 1 to 256 rows of 1 to 256 pixels");
    }
    for (const std::string& row : picture.rows) {
        if (row.size() != width) {
            return Fail("every row must have " + std::to_string(width) + " pixels");
        }
        for (const char c : row) {
            // This is what lets the writers call at() without an exception for an unknown
            // character.
            if (c != '.' && !picture.colours.count(c)) {
                return Fail(std::string("no colour for '") + c + "'");
            }
        }
    }
    if (picture.hotX < 0 || picture.hotY < 0 || picture.hotX >= static_cast<int>(width) ||
        picture.hotY >= static_cast<int>(picture.rows.size())) {
        return Fail("the hotspot lies outside the picture");
    }
    return true;
}

void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Low byte first: 0x11223344 goes out as 44 33 22 11. A colour stored as AARRGGBB thus becomes the
// bytes blue, green, red, alpha, the pixel order both formats use.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

std::vector<uint8_t> CursorBytes(const Picture& picture) {
    const auto width = static_cast<uint32_t>(picture.rows.front().size());
    const auto height = static_cast<uint32_t>(picture.rows.size());
    // Mask rows hold one bit a pixel, padded to four bytes: width 32 gives 4 bytes, width 33 gives
    // 8.
    const uint32_t maskRow = ((width + 31) / 32) * 4;
    const uint32_t imageBytes = 40 + width * height * 4 + maskRow * height;
    std::vector<uint8_t> out;
    Put16(out, 0);
    Put16(out, 2);
    Put16(out, 1);
    // The format has one byte for each side and reads 0 as 256, which is what the cut to eight
    // bits makes of 256.
    out.push_back(static_cast<uint8_t>(width & 0xFF));
    out.push_back(static_cast<uint8_t>(height & 0xFF));
    out.push_back(0);
    out.push_back(0);
    Put16(out, static_cast<uint32_t>(picture.hotX));
    Put16(out, static_cast<uint32_t>(picture.hotY));
    Put32(out, imageBytes);
    // The image follows the 6-byte file header and one 16-byte directory entry.
    Put32(out, 22);
    // The height covers the colour rows and the mask rows together, hence twice the picture's.
    const uint32_t header[] = {40, width, height * 2};
    for (const uint32_t value : header) {
        Put32(out, value);
    }
    Put16(out, 1);
    Put16(out, 32);
    for (int i = 0; i < 6; ++i) {
        Put32(out, 0);
    }
    // Rows go bottom first. The test comes before the decrement, so height 3 visits 2, 1, 0 and
    // the loop ends before the unsigned counter is used at its wrapped value.
    for (uint32_t y = height; y-- > 0;) {
        for (const char c : picture.rows[y]) {
            Put32(out, c == '.' ? 0 : picture.colours.at(c));
        }
    }
    for (uint32_t y = height; y-- > 0;) {
        std::vector<uint8_t> mask(maskRow, 0);
        for (uint32_t x = 0; x < width; ++x) {
            if (picture.rows[y][x] == '.') {
                // The leftmost pixel is the top bit: x = 10 sets 0x20 in byte 1. A set bit marks a
                // transparent pixel.
                mask[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
        }
        out.insert(out.end(), mask.begin(), mask.end());
    }
    return out;
}

// Uncompressed true-colour TGA, 8 alpha bits, origin at the top left.
std::vector<uint8_t> TgaBytes(const Picture& picture) {
    const auto width = static_cast<uint32_t>(picture.rows.front().size());
    const auto height = static_cast<uint32_t>(picture.rows.size());
    std::vector<uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(out, width);
    Put16(out, height);
    out.push_back(32);
    // 0x20 puts the origin at the top and 0x08 counts the alpha bits, so the rows below go out in
    // stored order.
    out.push_back(0x28);
    for (const std::string& row : picture.rows) {
        for (const char c : row) {
            Put32(out, c == '.' ? 0 : picture.colours.at(c));
        }
    }
    return out;
}

// The length test keeps the subtraction from wrapping for a text shorter than the ending. Case
// counts, so .TGA would select a cursor.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vuxcur PICTURE OUTPUT\n");
        return 2;
    }
    Picture picture;
    if (!ReadPicture(argv[1], picture)) {
        return 1;
    }
    const std::vector<uint8_t> bytes =
        EndsWith(argv[2], ".tga") ? TgaBytes(picture) : CursorBytes(picture);
    // Binary mode keeps Windows from putting a carriage return before each byte of value 10.
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        Fail(std::string("cannot write ") + argv[2]);
        return 1;
    }
    return 0;
}
