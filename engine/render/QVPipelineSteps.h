// Steps of the software pipeline that other batchers share: the device vertex
// of a projected vertex record, and the clipping of one triangle.
#pragma once

#include "engine/core/QVEngine.h"

#include <functional>

namespace Quorvane {

// The pre-transformed vertex of a projected record: screen position, depth
// in the viewport's range, rhw (1 in screen-space mode), rounded colour, fog
// in the specular alpha, coordinates.
D3DTLVERTEX_1 PipelineVertex(const QV_VERTEX_DATA& d);

// Receives each projected piece of a clipped triangle, winding kept, not yet
// culled.
using QVClipPiece = std::function<void(QV_VERTEX_DATA*, QV_VERTEX_DATA*, QV_VERTEX_DATA*)>;
// Clips the triangle against `plane` (32 = all six) and the planes below.
void ClipTriangle(QV_VERTEX_DATA* a, QV_VERTEX_DATA* b, QV_VERTEX_DATA* c, long plane,
                  const QVClipPiece& piece);

} // namespace Quorvane
