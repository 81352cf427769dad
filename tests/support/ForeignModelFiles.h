// Writers of foreign model files for tests and fuzz seeds: 3D Studio chunks
// (little-endian, lengths counting their 6-byte header) and IFF forms
// (big-endian, 32-bit chunk and 16-bit sub-chunk lengths, padded to even),
// and a cube of each whose front faces turn clockwise in the engine's space.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace foreignfiles {

using Bytes = std::vector<uint8_t>;

// Chunks opened and closed in order; each length is written at its close.
class Chunks3DS {
public:
    Chunks3DS& Open(uint16_t id) {
        open_.push_back(bytes_.size());
        Word(id).Dword(0);
        return *this;
    }
    Chunks3DS& Close() {
        const auto length = static_cast<uint32_t>(bytes_.size() - open_.back());
        std::memcpy(bytes_.data() + open_.back() + 2, &length, 4);
        open_.pop_back();
        return *this;
    }
    Chunks3DS& Word(uint16_t value) { return Raw(&value, 2); }
    Chunks3DS& Dword(uint32_t value) { return Raw(&value, 4); }
    Chunks3DS& Float(float value) { return Raw(&value, 4); }
    Chunks3DS& Floats(std::initializer_list<float> values) {
        for (const float v : values) {
            Float(v);
        }
        return *this;
    }
    // The text and its zero byte.
    Chunks3DS& Text(const std::string& text) { return Raw(text.c_str(), text.size() + 1); }
    Chunks3DS& Raw(const void* data, size_t size) {
        const auto* b = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), b, b + size);
        return *this;
    }
    const Bytes& Get() const { return bytes_; }

private:
    Bytes bytes_;
    std::vector<size_t> open_;
};

// A form of chunks and sub-chunks; Close pads an odd length.
class IffWriter {
public:
    explicit IffWriter(const char* type) { Tag("FORM").Dword(0).Tag(type); }
    IffWriter& Chunk(const char* tag) { return Open(tag, 4); }
    IffWriter& Sub(const char* tag) { return Open(tag, 2); }
    IffWriter& Close() {
        const auto [at, size] = open_.back();
        open_.pop_back();
        const size_t length = bytes_.size() - at - size;
        for (size_t i = 0; i < size; ++i) {
            bytes_[at + i] = static_cast<uint8_t>(length >> (8 * (size - 1 - i)));
        }
        if (length % 2) {
            bytes_.push_back(0);
        }
        return *this;
    }
    IffWriter& Tag(const char* tag) { return Raw(tag, 4); }
    IffWriter& Word(uint16_t value) { return Big(value, 2); }
    IffWriter& Dword(uint32_t value) { return Big(value, 4); }
    IffWriter& Float(float value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        return Dword(bits);
    }
    IffWriter& Floats(std::initializer_list<float> values) {
        for (const float v : values) {
            Float(v);
        }
        return *this;
    }
    // A variable-length index: 2 bytes below 0xFF00, else 4.
    IffWriter& VX(uint32_t index) {
        return index < 0xFF00 ? Word(static_cast<uint16_t>(index)) : Dword(0xFF000000u | index);
    }
    // The text, its zero byte and a pad to an even size.
    IffWriter& Text(const std::string& text) {
        Raw(text.c_str(), text.size() + 1);
        if ((text.size() + 1) % 2) {
            bytes_.push_back(0);
        }
        return *this;
    }
    IffWriter& Raw(const void* data, size_t size) {
        const auto* b = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), b, b + size);
        return *this;
    }
    // The form with its length set.
    Bytes Get() const {
        Bytes out = bytes_;
        const auto length = static_cast<uint32_t>(out.size() - 8);
        for (int i = 0; i < 4; ++i) {
            out[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * (3 - i)));
        }
        return out;
    }

private:
    IffWriter& Open(const char* tag, size_t size) {
        Tag(tag);
        open_.push_back({bytes_.size(), size});
        return Big(0, size);
    }
    IffWriter& Big(uint32_t value, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            bytes_.push_back(static_cast<uint8_t>(value >> (8 * (size - 1 - i))));
        }
        return *this;
    }

    Bytes bytes_;
    std::vector<std::pair<size_t, size_t>> open_;
};

// The cube of corners ±1 in engine space: corner i has x = bit 0, y = bit 1,
// z = bit 2 set for +1. Each side is a quad (a, b, c, d) whose triangles
// (a, b, c) and (c, d, a) turn clockwise seen from outside; the sides face
// -z, +z, -x, +x, -y, +y in that order.
struct Cube {
    static std::array<float, 3> Corner(int i) {
        return {i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f};
    }
    static constexpr int kSides[6][4] = {{0, 2, 3, 1}, {5, 7, 6, 4}, {4, 6, 2, 0},
                                         {1, 3, 7, 5}, {4, 0, 1, 5}, {2, 6, 7, 3}};
};

// A 3D Studio file of the cube as one mesh "Box" with an identity matrix and
// the material "Paint" on every face. The file keeps its own axes (z up) and
// its corner order, which the reader turns into the engine's.
inline Bytes Cube3DS() {
    Chunks3DS f;
    f.Open(0x4D4D).Open(0x3D3D);
    f.Open(0xAFFF).Open(0xA000).Text("Paint").Close();
    f.Open(0xA020).Open(0x0011).Raw("\xFF\xFF\xFF", 3).Close().Close().Close();
    f.Open(0x4000).Text("Box").Open(0x4100).Open(0x4110).Word(8);
    for (int i = 0; i < 8; ++i) {
        const auto c = Cube::Corner(i);
        f.Floats({c[0], c[2], c[1]});
    }
    f.Close().Open(0x4120).Word(12);
    for (const auto& side : Cube::kSides) {
        const int faces[2][3] = {{side[0], side[1], side[2]}, {side[2], side[3], side[0]}};
        for (const auto& face : faces) {
            f.Word(static_cast<uint16_t>(face[2])).Word(static_cast<uint16_t>(face[1]));
            f.Word(static_cast<uint16_t>(face[0])).Word(7);
        }
    }
    f.Open(0x4130).Text("Paint").Word(12);
    for (uint16_t i = 0; i < 12; ++i) {
        f.Word(i);
    }
    f.Close().Close();
    f.Open(0x4160).Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}).Close();
    f.Close().Close().Close().Close();
    return f.Get();
}

// An LWO2 file of the cube: its points, six quads and the surface "Paint".
inline Bytes CubeLWO() {
    IffWriter f("LWO2");
    f.Chunk("TAGS").Text("Paint").Close();
    f.Chunk("PNTS");
    for (int i = 0; i < 8; ++i) {
        const auto c = Cube::Corner(i);
        f.Floats({c[0], c[1], c[2]});
    }
    f.Close().Chunk("POLS").Tag("FACE");
    for (const auto& side : Cube::kSides) {
        f.Word(4);
        for (const int corner : side) {
            f.VX(static_cast<uint32_t>(corner));
        }
    }
    f.Close().Chunk("PTAG").Tag("SURF");
    for (uint16_t p = 0; p < 6; ++p) {
        f.VX(p).Word(0);
    }
    f.Close().Chunk("SURF").Text("Paint").Text("");
    f.Sub("COLR").Floats({1.0f, 1.0f, 1.0f}).VX(0).Close().Close();
    return f.Get();
}

} // namespace foreignfiles
