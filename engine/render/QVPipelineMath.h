// Screen-space tests shared by the steps of the face pipeline.
#pragma once

#include "engine/core/QVEngine.h"

namespace Quorvane {

// Front faces wind clockwise on the screen; the mirrored (reflection) pass
// swaps the two windings.
inline bool IsBackFace(const QV_VERTEX_DATA& a, const QV_VERTEX_DATA& b, const QV_VERTEX_DATA& c) {
    const float s = (c.screenY - a.screenY) * (b.screenX - a.screenX) -
                    (b.screenY - a.screenY) * (c.screenX - a.screenX);
    return (s < 0.0f) != (QV.settings.mirrored != 0);
}

} // namespace Quorvane
