// The draw benchmark's frames issued straight to OpenGL: the same small
// textured, blended, pre-transformed triangles and quads, drawn one by one
// into a framebuffer of the same size, each kind of frame as the device
// benchmark draws it. Triangles from caller memory take the quickest plain
// OpenGL 3.3 way: one stream buffer orphaned each frame, written once, and
// drawn in ranges.
#pragma once

#include "platform/d3d9/gl/GlContext.h"

#include <cstdint>
#include <memory>
#include <vector>

// A pre-transformed vertex with a colour (B, G, R, A bytes, as Direct3D
// colours lie in memory) and one coordinate pair.
struct BenchVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

// What each draw of a frame does.
enum class BenchDraws {
    kClientTriangles, // a triangle from caller memory
    kStaticIndexed,   // a quad from vertex and index buffers filled once
    kTextureSwitch,   // a triangle from caller memory, the texture changed first
    kStateSwitch,     // a triangle from caller memory, the blending changed first
};

const char* BenchDrawsName(BenchDraws draws);

// The frame's triangle number `i`: 8 pixels wide, on a grid of 60 a row.
void BenchTriangle(int i, BenchVertex (&out)[3]);
// Quad number `i` on the same grid, corners clockwise from the top left.
void BenchQuad(int i, BenchVertex (&out)[4]);
// The six indices of quad `i` among all quads' corners.
void BenchQuadIndices(int i, uint16_t (&out)[6]);

class RawGlScene {
public:
    RawGlScene(int width, int height, int drawsPerFrame, BenchDraws draws);
    RawGlScene(const RawGlScene&) = delete;
    RawGlScene& operator=(const RawGlScene&) = delete;
    ~RawGlScene();

    bool Ready() const { return program_ != 0; }
    // One frame; returns when OpenGL has finished it.
    void Frame();

private:
    void MakeQuads();
    void WriteFrameTriangles();

    std::unique_ptr<plat::gld3d::GlContext> context_;
    int width_;
    int height_;
    int draws_;
    BenchDraws kind_;
    unsigned framebuffer_ = 0;
    unsigned colour_ = 0;
    unsigned depth_ = 0;
    unsigned textures_[2] = {};
    unsigned buffer_ = 0;
    unsigned indices_ = 0;
    unsigned layout_ = 0;
    unsigned program_ = 0;
    std::vector<BenchVertex> frameVertices_;
};
