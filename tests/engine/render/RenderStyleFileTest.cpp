/*
 * Checks the render style file format from both sides: the bytes that Save writes, and what Load
 * takes from good and damaged files. A file is a run of chunks, each a two-byte id, a four-byte
 * length that counts its own six-byte header, and a payload, with numbers stored low byte first.
 * Chunk and Values build such bytes in memory, and the fixture holds the folder they are written
 * to. Load applies chunks as it meets them, so whatever came before a bad chunk stays in the
 * style.
 */
#include "engine/core/QVEngine.h"
#include "engine/render/QVRenderStyle.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Quorvane::QVRenderStyle;

// The length is passed in rather than taken from the payload, so that a test can write a header
// that lies about its size.
std::string Chunk(uint16_t id, uint32_t length, const std::string& payload) {
    std::string out;
    out += static_cast<char>(id & 0xFF);
    out += static_cast<char>(id >> 8);
    for (int shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((length >> shift) & 0xFF);
    }
    return out + payload;
}

std::string Values(std::initializer_list<uint32_t> values) {
    std::string out;
    for (uint32_t v : values) {
        for (int shift = 0; shift < 32; shift += 8) {
            out += static_cast<char>((v >> shift) & 0xFF);
        }
    }
    return out;
}

class RenderStyleFile : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return dir.path() + "/" + name; }
    std::string Bytes(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    TempDir dir;
};

TEST_F(RenderStyleFile, SavedFilesHoldSixChunksOfTheirLengths) {
    for (const std::string& name : {std::string(), std::string("Glow"), std::string(63, 'n')}) {
        QVRenderStyle style;
        std::strcpy(style.name, name.c_str());
        style.Save(Path("style.rs"));
        const std::string bytes = Bytes("style.rs");
        // Each fixed number is the six-byte header plus four bytes a value: 34 holds 7 values, 18
        // holds 3, 50 holds 11, 262 holds 64 and 134 holds 32. With the name Glow the file has 509
        // bytes.
        EXPECT_EQ(bytes.size(), 7 + name.size() + 34 + 18 + 50 + 262 + 134) << name;
        // The name chunk: id 0x5000, its length counting header and zero.
        EXPECT_EQ(bytes.substr(0, 6), Chunk(0x5000, static_cast<uint32_t>(name.size() + 7), ""));
        EXPECT_EQ(bytes[6 + name.size()], '\0');
    }
}

TEST_F(RenderStyleFile, ARoundTripRestoresEveryValue) {
    QVRenderStyle saved;
    std::strcpy(saved.name, "Glow");
    for (int32_t i = 0; i < Quorvane::kStyleRenderStates; ++i) {
        // A different value in each slot, so that a state stored out of place would show.
        saved.renderStates[i] = 100u + static_cast<uint32_t>(i);
    }
    saved.stages[7][7] = 0xDEADBEEF;
    saved.samplers[3][3] = 0x80402010;
    saved.Save(Path("glow.rs"));
    QVRenderStyle loaded;
    ASSERT_TRUE(loaded.Load(Path("glow.rs")));
    EXPECT_STREQ(loaded.name, "Glow");
    EXPECT_EQ(std::memcmp(loaded.renderStates, saved.renderStates, sizeof saved.renderStates), 0);
    EXPECT_EQ(std::memcmp(loaded.stages, saved.stages, sizeof saved.stages), 0);
    EXPECT_EQ(std::memcmp(loaded.samplers, saved.samplers, sizeof saved.samplers), 0);
}

TEST_F(RenderStyleFile, OnlyThePresentWholeChunksChangeTheStyle) {
    const QVRenderStyle fresh;
    std::string modes;
    for (uint32_t i = 0; i < 11; ++i) {
        modes += Values({50 + i});
    }
    // The explicit count of 5 keeps the closing zero in the string; with the 6 header bytes that
    // makes 11.
    const std::string name = Chunk(0x5000, 11, std::string("Blue\0", 5));
    const struct {
        const char* label;
        std::string file;
        bool result;
        const char* name;
        uint32_t shadeMode; // renderStates[10]
        uint32_t zEnable;   // renderStates[0]
    } cases[] = {
        {"modes only", Chunk(0x5300, 50, modes), true, "", 50, 1},
        {"second chunk lies", name + Chunk(0x5300, 9999, modes), true, "Blue", 2, 1},
        {"unknown chunk skipped",
         Chunk(0x7777, 8, "zz") + Chunk(0x5100, 34, Values({0, 1, 2, 3, 4, 5, 6})), true, "", 2, 0},
        {"length below the header", name + Chunk(0x5100, 3, Values({9})), false, "Blue", 2, 1},
        {"zero length", Chunk(0x5100, 0, Values({9})), false, "", 2, 1},
        {"long name cut", Chunk(0x5000, 106, std::string(99, 'x') + '\0'), true, nullptr, 2, 1},
        {"half a header", name + "\x00\x51\x22", true, "Blue", 2, 1},
    };
    for (const auto& c : cases) {
        dir.Write("case.rs", c.file);
        QVRenderStyle style;
        // A length below 6 makes Load return false, while one that runs past the end of the file
        // stops the reading but still returns true.
        EXPECT_EQ(style.Load(Path("case.rs")), c.result) << c.label;
        if (c.name) {
            EXPECT_STREQ(style.name, c.name) << c.label;
        } else {
            EXPECT_EQ(std::string(style.name), std::string(63, 'x')) << c.label;
        }
        // The first value of a 0x5300 chunk lands in renderStates[10], that of a 0x5100 chunk in
        // renderStates[0]; a new style holds 2 and 1 there.
        EXPECT_EQ(style.renderStates[10], c.shadeMode) << c.label;
        EXPECT_EQ(style.renderStates[0], c.zEnable) << c.label;
        EXPECT_EQ(std::memcmp(style.stages, fresh.stages, sizeof fresh.stages), 0) << c.label;
    }
}

TEST_F(RenderStyleFile, MissingFilesLoadNothingAndUnmakeableFilesSaveNothing) {
    QVRenderStyle style;
    EXPECT_FALSE(style.Load(Path("absent.rs")));
    style.Save(Path("no/such/folder/x.rs"));
    EXPECT_FALSE(std::filesystem::exists(Path("no/such/folder/x.rs")));
}

} // namespace
