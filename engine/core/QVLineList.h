// A list of coloured points drawn as one line strip or as separate segments:
// in world space (x, y, z with the list's world matrix) or as screen
// positions. Its creator owns it.
#pragma once

#include "platform/d3d9/D3D9Vertex.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>
#include <vector>

namespace Quorvane {

class QVLineList {
public:
    QVLineList(int32_t count, bool threeDimensional);

    // Every point takes the colour, with alpha 255.
    void SetColor(uint8_t red, uint8_t green, uint8_t blue);
    // An index at or past the count is ignored.
    void SetVertex(int32_t index, const D3DXVECTOR3* position);
    // count - 1 segments, without shaders, texture, lighting or blending.
    void Render();
    // count / 2 separate segments: points 0-1, 2-3, ...
    void RenderList();

    D3DXMATRIX world;

private:
    void Draw(D3DPRIMITIVETYPE type, UINT primitives);

    struct Point {
        float x, y, z;
        float rhw; // screen-space lists only
        uint32_t diffuse;
    };

    std::vector<Point> points_;
    bool threeDimensional_;
};

} // namespace Quorvane
