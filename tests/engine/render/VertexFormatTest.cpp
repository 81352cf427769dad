/*
 * Checks how the hub object turns text into Direct3D 9 vertex layouts: flag words with a vertex
 * size, element arrays read from two text forms, and built-in arrays looked up by number. The
 * declaration tests share a fixture that fills its element array with sevens before each test and
 * collects log lines. A seven still standing afterwards shows that the reader did not touch that
 * field or slot.
 */
#include "engine/core/QVEngine.h"
#include "platform/win32/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Element = D3DVERTEXELEMENT9;

// The SDK's element is a plain C struct without operator==, so its six fields are compared one by
// one.
bool Same(const Element& a, const Element& b) {
    return a.Stream == b.Stream && a.Offset == b.Offset && a.Type == b.Type &&
           a.Method == b.Method && a.Usage == b.Usage && a.UsageIndex == b.UsageIndex;
}

bool IsEnd(const Element& e) {
    return Same(e, D3DDECL_END());
}

TEST(ParseFVF, NamesFlagsAndSizes) {
    struct Case {
        const char* text;
        long flags;
        long size;
    };
    // Sizes add up by name: D3DFVF_XYZ is 0x2 and 12 bytes, and TEX3 is 0x300 and three pairs of
    // floats, so together 0x302 and 12 + 24 = 36. EXTRA 6 adds six bytes and sets bit 0, while a
    // negative count adds neither. Names match as whole words, so D3DFVF_XYZW does not count as
    // D3DFVF_XYZ.
    const Case cases[] = {
        {"", 0x52, 28},
        {"D3DFVF_XYZ\r\nD3DFVF_NORMAL\r\nD3DFVF_DIFFUSE\r\nD3DFVF_TEX1\r\n", 0x152, 36},
        {"D3DFVF_XYZB4\nD3DFVF_UBYTE4", 0x100C, 28},
        {"  d3dfvf_xyz   trailing words\n\nunknown\nD3DFVF_TEX3", 0x302, 36},
        {"D3DFVF_XYZ\nEXTRA 6", 0x3, 18},
        {"D3DFVF_XYZ\nEXTRA -6", 0x2, 12},
        {"D3DFVF_XYZW", 0x0, 0},
    };
    for (const Case& c : cases) {
        long size = -1;
        EXPECT_EQ(QV.ParseFVF(c.text, &size), c.flags) << c.text;
        EXPECT_EQ(size, c.size) << c.text;
    }
    // A null text gives the same default layout as an empty one.
    long size = -1;
    EXPECT_EQ(QV.ParseFVF(nullptr, &size), 0x52);
    EXPECT_EQ(size, 28);
}

class VertexDeclTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink holds a pointer to this fixture, so TearDown has to unset it before the object
        // goes away.
        plat::SetLogSink([this](const std::string& line) { boxes.push_back(line); });
        for (Element& e : elements) {
            e = {7, 7, 7, 7, 7, 7};
        }
    }
    void TearDown() override { plat::SetLogSink(nullptr); }

    std::vector<std::string> boxes;
    // The spare elements past the limit keep a small overrun inside the array, where the sevens
    // reveal it.
    Element elements[Quorvane::kMaxDeclElements + 4];
};

TEST_F(VertexDeclTest, TheDeclarationFormRestartsOffsetsForEachStream) {
    // Stream 0 packs FLOAT3 at 0 and D3DCOLOR at 12; the next DX_STREAM line starts again at 0,
    // and its FLOAT2 moves the offset to 8. Names are matched without regard to case.
    const char* text = "DX_STREAM 0\n"
                       "type_float3 method_default usage_position 0\n"
                       "TYPE_D3DCOLOR METHOD_DEFAULT USAGE_COLOR 1\n"
                       "DX_STREAM 1\n"
                       "TYPE_FLOAT2 METHOD_UV USAGE_TEXCOORD 3\n"
                       "TYPE_NONE METHOD_NONE USAGE_NONE 2\n"
                       "TYPE_FLOAT1 METHOD_DEFAULT USAGE_FOG 0\n"
                       "END\n";
    EXPECT_TRUE(QV.ParseVertexDecl(text, elements));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(Same(elements[0], {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}));
    EXPECT_TRUE(Same(elements[1], {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 1}));
    EXPECT_TRUE(Same(elements[2], {1, 0, D3DDECLTYPE_FLOAT2, 4, D3DDECLUSAGE_TEXCOORD, 3}));
    // Unknown names leave their fields and the offset as they were.
    EXPECT_TRUE(Same(elements[3], {1, 8, 7, 7, 7, 2}));
    EXPECT_TRUE(Same(elements[4], {1, 8, D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_FOG, 0}));
    EXPECT_TRUE(IsEnd(elements[5]));
    // The slot after the end marker is untouched, so nothing is written beyond it.
    EXPECT_EQ(elements[6].Stream, 7);
}

TEST_F(VertexDeclTest, TheRegisterFormKeepsCountingAcrossStreamsAfterAMessage) {
    // In this form the offset runs on: 12 bytes of FLOAT3, then 4 of D3DCOLOR, put the stream 2
    // element at 16. The message does not make the call fail.
    const char* text = "STREAM 0\nREG 0 FLOAT3\nREG 1 BOGUS\nREG 2 D3DCOLOR\n"
                       "STREAM 2\nREG 3 FLOAT2\nEND";
    EXPECT_TRUE(QV.ParseVertexDecl(text, elements));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("\"Vertex Declaration\": Using DX8 or invalid declaration!"),
              std::string::npos);
    EXPECT_TRUE(Same(elements[0], {0, 0, D3DDECLTYPE_FLOAT3, 0, 0, 0}));
    // The unknown type's element is written over by the next one.
    EXPECT_TRUE(Same(elements[1], {0, 12, D3DDECLTYPE_D3DCOLOR, 0, 0, 0}));
    EXPECT_TRUE(Same(elements[2], {2, 16, D3DDECLTYPE_FLOAT2, 0, 0, 0}));
    EXPECT_TRUE(IsEnd(elements[3]));
}

TEST_F(VertexDeclTest, ElementsAlwaysEndAndTooManyAreRefused) {
    EXPECT_TRUE(QV.ParseVertexDecl("", elements));
    EXPECT_EQ(elements[0].Stream, 7); // an empty text leaves them alone

    EXPECT_TRUE(
        QV.ParseVertexDecl("DX_STREAM 0\nTYPE_FLOAT4 METHOD_DEFAULT USAGE_POSITION 0", elements));
    EXPECT_TRUE(IsEnd(elements[1])); // the text ended without END

    // Sixty-four elements of 4 bytes put the last one at 63 * 4 = 252, with the end marker in slot
    // 64.
    std::string sixtyFour = "DX_STREAM 0\n";
    for (int i = 0; i < 64; ++i) {
        sixtyFour += "TYPE_FLOAT1 METHOD_DEFAULT USAGE_TEXCOORD 0\n";
    }
    EXPECT_TRUE(QV.ParseVertexDecl((sixtyFour + "END").c_str(), elements));
    EXPECT_EQ(elements[63].Offset, 252);
    EXPECT_TRUE(IsEnd(elements[64]));
    EXPECT_EQ(elements[65].Stream, 7);

    // A sixty-fifth element makes the call return false and puts the end marker in slot 0, so the
    // caller is left with an empty declaration instead of a cut-off one.
    const std::string more = sixtyFour + "TYPE_FLOAT1 METHOD_DEFAULT USAGE_TEXCOORD 0\nEND";
    EXPECT_FALSE(QV.ParseVertexDecl(more.c_str(), elements));
    EXPECT_TRUE(IsEnd(elements[0]));
    EXPECT_EQ(elements[65].Stream, 7);
}

TEST(GetVertexShaderDecl, BuiltInDeclarationsByTheLowFourBits) {
    // The low four bits of 0 and 16 are 0, and 9 lies past the last built-in declaration, 8.
    for (long id : {0L, 9L, 16L}) {
        EXPECT_EQ(QV.GetVertexShaderDecl(id), nullptr) << id;
    }
    const Element* one = QV.GetVertexShaderDecl(17);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one, QV.GetVertexShaderDecl(1));
    EXPECT_TRUE(Same(one[0], {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}));
    EXPECT_TRUE(Same(one[1], {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0}));
    EXPECT_TRUE(Same(one[2], {0, 24, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_COLOR, 0}));
    EXPECT_TRUE(Same(one[3], {0, 36, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}));
    EXPECT_TRUE(IsEnd(one[4]));
    // Position, normal and colour take 36 bytes, so the eighth texture coordinate is element 3 + 7
    // = 10 at offset 36 + 7 * 8 = 92.
    const Element* eight = QV.GetVertexShaderDecl(8);
    EXPECT_TRUE(Same(eight[10], {0, 92, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 7}));
    EXPECT_TRUE(IsEnd(eight[11]));
}

} // namespace
