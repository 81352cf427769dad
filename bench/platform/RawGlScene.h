// The draw benchmark's frame issued straight to OpenGL: the same small
// textured, blended, pre-transformed triangles, each uploaded from caller
// memory and drawn on its own, into a framebuffer of the same size.
#pragma once

#include "platform/d3d9/gl/GlContext.h"

#include <cstdint>
#include <memory>

// A pre-transformed vertex with a colour (B, G, R, A bytes, as Direct3D
// colours lie in memory) and one coordinate pair.
struct BenchVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

// The frame's triangle number `i`: 8 pixels wide, on a grid of 60 a row.
void BenchTriangle(int i, BenchVertex (&out)[3]);

class RawGlScene {
public:
    RawGlScene(int width, int height, int drawsPerFrame);
    RawGlScene(const RawGlScene&) = delete;
    RawGlScene& operator=(const RawGlScene&) = delete;
    ~RawGlScene();

    bool Ready() const { return program_ != 0; }
    // One frame; returns when OpenGL has finished it.
    void Frame();

private:
    std::unique_ptr<plat::gld3d::GlContext> context_;
    int width_;
    int height_;
    int draws_;
    unsigned framebuffer_ = 0;
    unsigned colour_ = 0;
    unsigned depth_ = 0;
    unsigned texture_ = 0;
    unsigned buffer_ = 0;
    unsigned layout_ = 0;
    unsigned program_ = 0;
};
