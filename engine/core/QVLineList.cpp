/*
 * Keeps coloured points on the CPU and sends them to Direct3D anew on each draw, without a vertex
 * buffer. SetVertex and SetColor only change the stored points; Render and RenderList work out the
 * primitive count and leave the rest to Draw. The choice between world and screen space is fixed
 * at construction and decides the vertex layout, the vertex format and the depth test together.
 */
#include "engine/core/QVLineList.h"

#include "engine/core/QVEngine.h"

#include <cstring>

namespace Quorvane {

namespace {

constexpr DWORD kWorldFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr DWORD kScreenFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// The point as the device reads it: x, y, z, then 1/w for screen points,
// then the colour.
std::vector<uint8_t> Pack(const std::vector<float>& fields, uint32_t diffuse) {
    // The size must match the vertex format: 3 floats and the colour make 16 bytes, 4 floats and
    // the colour 20.
    std::vector<uint8_t> out(fields.size() * 4 + 4);
    std::memcpy(out.data(), fields.data(), fields.size() * 4);
    std::memcpy(out.data() + fields.size() * 4, &diffuse, 4);
    return out;
}

} // namespace

// A negative count gives an empty list. The fourth value, rhw, stays 1 because SetVertex does not
// touch it.
QVLineList::QVLineList(int32_t count, bool threeDimensional)
    : points_(count > 0 ? static_cast<size_t>(count) : 0, Point{0.0f, 0.0f, 0.5f, 1.0f, 0}),
      threeDimensional_(threeDimensional) {
    D3DXMatrixIdentity(&world);
}

void QVLineList::SetColor(uint8_t red, uint8_t green, uint8_t blue) {
    // Packed as alpha, red, green, blue from the top byte: 255, 128, 0 gives 0xFFFF8000.
    const uint32_t diffuse = 0xFF000000u | uint32_t{red} << 16 | uint32_t{green} << 8 | blue;
    for (Point& point : points_) {
        point.diffuse = diffuse;
    }
}

void QVLineList::SetVertex(int32_t index, const D3DXVECTOR3* position) {
    if (index >= 0 && static_cast<size_t>(index) < points_.size()) {
        points_[static_cast<size_t>(index)].x = position->x;
        points_[static_cast<size_t>(index)].y = position->y;
        points_[static_cast<size_t>(index)].z = position->z;
    }
}

void QVLineList::Render() {
    // Also keeps the unsigned size() - 1 from wrapping on an empty list.
    if (points_.size() >= 2) {
        Draw(D3DPT_LINESTRIP, static_cast<UINT>(points_.size() - 1));
    }
}

void QVLineList::RenderList() {
    if (points_.size() >= 2) {
        // With an odd count the last point is not drawn: 5 points give 2 segments.
        Draw(D3DPT_LINELIST, static_cast<UINT>(points_.size() / 2));
    }
}

void QVLineList::Draw(D3DPRIMITIVETYPE type, UINT primitives) {
    if (!QV.device) {
        return;
    }
    std::vector<uint8_t> vertices;
    for (const Point& p : points_) {
        const std::vector<float> fields = threeDimensional_
                                              ? std::vector<float>{p.x, p.y, p.z}
                                              : std::vector<float>{p.x, p.y, p.z, p.rhw};
        const std::vector<uint8_t> packed = Pack(fields, p.diffuse);
        vertices.insert(vertices.end(), packed.begin(), packed.end());
    }
    // The division needs at least one point, which both callers ensure.
    const UINT stride = static_cast<UINT>(vertices.size() / points_.size());
    QV.device->SetTransform(D3DTS_WORLD, &world);
    QV.device->SetVertexShader(nullptr);
    QV.device->SetPixelShader(nullptr);
    QV.SetTexture(0, nullptr);
    QV.SetRenderState(D3DRS_LIGHTING, 0);
    QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    // World-space lists keep the depth setting in force. Nothing is restored after the draw, so
    // later drawing must set the states it needs.
    if (!threeDimensional_) {
        QV.SetRenderState(D3DRS_ZENABLE, 0);
    }
    QV.device->SetFVF(threeDimensional_ ? kWorldFormat : kScreenFormat);
    QV.device->DrawPrimitiveUP(type, primitives, vertices.data(), stride);
    ++QV.drawCallCount;
}

} // namespace Quorvane
