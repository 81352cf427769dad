// Shader scripts: the entries a script registers, the passes parsed from the
// wanted block, and "SHADERS.DAT" written and read back.
#include "engine/world/bsp/QVBspEngine.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using namespace Quorvane;

// Sends a small script through the stages of shader loading. AddShaders registers names only,
// ParseShader later fills in the definition of one entry, ShaderDataBytes packs the parsed
// entries, and ReadShaderData restores them in another engine. Each test starts with a new engine
// in which this script already holds entries 0 and 1, so a script added by a test starts at entry
// 2. The blocks mix letter case, comments, extensions and too many map names on purpose, since the
// checks below depend on each of them.
const char* const kScript = R"(// test shaders
textures/base/glow
{
    surfaceparm nolightmap
    {
        map $lightmap
        blendFunc GL_ONE GL_ONE
    }
    {
        map textures/base/wall.tga  // the wall
        blendFunc GL_ONE GL_ONE
        tcMod Scale 2 2
        tcMod SCROLL 0.5 0.25
    }
    {
        animmap 5 a.tga b.tga c.tga
        blendFunc GL_DST_COLOR GL_ONE_MINUS_DST_ALPHA
        rgbGen wave sin 0.5 0.5 0 1
        alphaFunc GE128
        depthFunc equal
    }
    {
        animmap 2 a b c d e f g h i j k l
    }
}
textures/sky/space
{
    surfaceparm sky
    {
        map textures/sky/stars.jpg
        blendFunc blend
    }
}
)";

class ShaderScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.Write("base.shader", kScript);
        engine->AddShaders((folder.path() + "/base.shader").c_str());
    }
    // Returns the pointer held by the entry itself, so it is good only while `engine` lives and is
    // not the test's to free.
    QVBSP_SHADERDEF* Parse(long entry) {
        engine->ParseShader(entry);
        return engine->shaders[entry].def;
    }
    TempDir folder;
    std::unique_ptr<QVBspEngine> engine = std::make_unique<QVBspEngine>();
};

TEST_F(ShaderScriptTest, EachTopLevelBlockRegistersTheLineBeforeIt) {
    ASSERT_EQ(engine->shaderCount, 2);
    EXPECT_STREQ(engine->shaders[0].name, "textures/base/glow");
    EXPECT_STREQ(engine->shaders[1].name, "textures/sky/space");
    EXPECT_EQ(engine->shaders[0].def, nullptr) << "parsed only when used";
}

TEST_F(ShaderScriptTest, ThePassesOfTheWantedBlockAreParsed) {
    const QVBSP_SHADERDEF* def = Parse(0);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->numPasses, 4);
    // The flag is added once per additive pass, not or-ed in: passes 0 and 1 both use GL_ONE
    // GL_ONE, which gives twice its value.
    EXPECT_EQ(def->flags, 2 * QV_SHADER_ADDITIVE_PASS) << "two additive passes, no sky";
    const QVBSP_SHADERPASS* p = def->passes;
    EXPECT_EQ(p[0].numMaps, 0) << "the lightmap";
    EXPECT_EQ(p[0].depthWrite, 0);
    // The extension is dropped and the trailing comment ignored.
    EXPECT_STREQ(p[1].maps[0], "textures/base/wall");
    EXPECT_EQ(p[1].tcModFlags, 4) << "Scale is not scale; SCROLL is scroll";
    EXPECT_FLOAT_EQ(p[1].scrollT, 0.25f);
    // The first number after animmap is the frequency; the names after it fill the map list.
    EXPECT_EQ(p[2].animFrequency, 5);
    EXPECT_EQ(p[2].numMaps, 3);
    EXPECT_STREQ(p[2].maps[2], "c");
    EXPECT_EQ(p[2].srcBlend, 1);
    EXPECT_EQ(p[2].dstBlend, 3);
    EXPECT_EQ(p[2].rgbGen, 3);
    EXPECT_FLOAT_EQ(p[2].waveAmplitude, 0.5f);
    EXPECT_EQ(p[2].alphaFunc, 2);
    EXPECT_EQ(p[2].depthFunc, 3);
    EXPECT_EQ(p[2].depthWrite, 1);
    // Twelve names are given; the first ten, "a" to "j", are kept.
    EXPECT_EQ(p[3].numMaps, 10);
    EXPECT_STREQ(p[3].maps[9], "j");
    // Pass 4 lies past numPasses, but the pass array has a fixed size, so it can still be read.
    EXPECT_EQ(p[4].srcBlend, 2) << "an unused pass keeps its defaults";
    EXPECT_EQ(p[4].depthFunc, 4);

    const QVBSP_SHADERDEF* sky = Parse(1);
    EXPECT_EQ(sky->flags, QV_SHADER_SKY | QV_SHADER_BLEND_PASS);
    EXPECT_EQ(sky->passes[0].srcBlend, 5);
}

TEST_F(ShaderScriptTest, PassesPastEightAreIgnored) {
    std::string many = "many\n{\n";
    for (int i = 0; i < 10; ++i) {
        // Each pass names its own map, so the check below can tell which passes were kept.
        many += "{\nmap m" + std::to_string(i) + ".tga\n}\n";
    }
    folder.Write("many.shader", many + "}\n");
    engine->AddShaders((folder.path() + "/many.shader").c_str());
    // Entries 0 and 1 come from SetUp's script.
    const QVBSP_SHADERDEF* def = Parse(2);
    EXPECT_EQ(def->numPasses, 8);
    // The first eight passes stay, m0 to m7; the last two are dropped.
    EXPECT_STREQ(def->passes[7].maps[0], "m7");
}

TEST_F(ShaderScriptTest, ShaderDataReadsBackAndDamagedRecordsAreRefused) {
    Parse(0);
    const std::string bytes = engine->ShaderDataBytes();
    // A 4-byte count, one 512-byte entry and one 11240-byte definition. The sky shader was never
    // parsed, so it is not written.
    ASSERT_EQ(bytes.size(), 4u + 512u + 11240u);
    auto other = std::make_unique<QVBspEngine>();
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    ASSERT_TRUE(other->ReadShaderData(data, bytes.size()));
    ASSERT_EQ(other->shaderCount, 1);
    EXPECT_EQ(other->shaders[0].loaded, 0);
    EXPECT_STREQ(other->shaders[0].name, "textures/base/glow");
    EXPECT_EQ(std::memcmp(other->shaders[0].def->passes[2].maps,
                          engine->shaders[0].def->passes[2].maps, sizeof(QVBSP_SHADERPASS::maps)),
              0);
    EXPECT_TRUE(other->ReadShaderData(data, bytes.size()));
    EXPECT_EQ(other->shaderCount, 1) << "a listed name is skipped";

    std::string blend = bytes;
    const int32_t wild = 99;
    // Offset of srcBlend in the first pass: past the count, the entry and the 8 bytes that precede
    // the passes, then 1328 into the pass.
    std::memcpy(blend.data() + 4 + 512 + 8 + 1328, &wild, 4);
    auto third = std::make_unique<QVBspEngine>();
    ASSERT_TRUE(
        third->ReadShaderData(reinterpret_cast<const uint8_t*>(blend.data()), blend.size()));
    EXPECT_EQ(third->shaders[0].def->passes[0].srcBlend, 2) << "out of range: the default";

    std::string unterminated = bytes;
    // Fills the start of the entry, so the name has no terminating zero.
    std::memset(unterminated.data() + 4, 'x', 256);
    std::string maps = bytes;
    const int32_t eleven = 11;
    // Eleven maps is one more than a pass holds. Unlike a bad blend code, which falls back to its
    // default, a bad count refuses the whole data.
    std::memcpy(maps.data() + 4 + 512 + 8 + 1280, &eleven, 4);
    for (const std::string& bad : {bytes.substr(0, bytes.size() - 1), unterminated, maps}) {
        auto fresh = std::make_unique<QVBspEngine>();
        EXPECT_FALSE(
            fresh->ReadShaderData(reinterpret_cast<const uint8_t*>(bad.data()), bad.size()));
    }
}

} // namespace
