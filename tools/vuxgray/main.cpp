// vuxgray: makes a map's ground grayscale from a text picture. The picture
// file starts with legend lines "c=id" (a character and the brush id it
// stands for), then a line "picture", then one text line per image row, top
// row first, all of the same length.
#include "tools/vuxgray/GrayscaleBmp.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

bool ReadPicture(std::istream& in, std::vector<std::string>& rows, std::map<char, int>& legend) {
    std::string line;
    while (std::getline(in, line) && line != "picture") {
        if (line.size() < 3 || line[1] != '=') {
            std::cerr << "vuxgray: bad legend line \"" << line << "\"\n";
            return false;
        }
        legend[line[0]] = std::stoi(line.substr(2)) & 0xFF;
    }
    while (std::getline(in, line)) {
        if (!line.empty()) {
            rows.push_back(line);
        }
    }
    return !rows.empty();
}

bool ToPixels(const std::vector<std::string>& rows, const std::map<char, int>& legend,
              std::vector<uint8_t>& pixels) {
    for (const std::string& row : rows) {
        if (row.size() != rows[0].size()) {
            std::cerr << "vuxgray: rows differ in length\n";
            return false;
        }
        for (const char c : row) {
            const auto found = legend.find(c);
            if (found == legend.end()) {
                std::cerr << "vuxgray: '" << c << "' is not in the legend\n";
                return false;
            }
            pixels.push_back(static_cast<uint8_t>(found->second));
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: vuxgray PICTURE.txt OUT.bmp\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    std::vector<std::string> rows;
    std::map<char, int> legend;
    std::vector<uint8_t> pixels;
    if (!in || !ReadPicture(in, rows, legend) || !ToPixels(rows, legend, pixels)) {
        std::cerr << "vuxgray: cannot read " << argv[1] << "\n";
        return 1;
    }
    const auto width = static_cast<int32_t>(rows[0].size());
    const auto height = static_cast<int32_t>(rows.size());
    std::ofstream out(argv[2], std::ios::binary);
    out << vuxgray::GrayscaleBmp(width, height, pixels);
    return out ? 0 : 1;
}
