/*
 * Turns inclusive screen corners into sizes and a centre, hands them to the device and the 2D clip
 * rectangle, and clears that rectangle. Open computes the values and sets the clip, SetActive
 * makes the viewport current and passes it to the device, and both kinds of clear go through
 * ClearDevice.
 */
#include "engine/core/QVViewport.h"

#include "engine/core/QVEngine.h"

namespace Quorvane {
namespace {

void ClipTo(const QVViewport& v) {
    QV.graphics.clipLeft = static_cast<float>(v.left);
    QV.graphics.clipTop = static_cast<float>(v.top);
    QV.graphics.clipRight = static_cast<float>(v.right);
    QV.graphics.clipBottom = static_cast<float>(v.bottom);
}

} // namespace

void QVViewport::Open(int32_t newLeft, int32_t newTop, int32_t newRight, int32_t newBottom) {
    left = newLeft;
    top = newTop;
    right = newRight;
    bottom = newBottom;
    // Both edges belong to the rectangle, hence the 1: corners 0 and 639 give width 640, half
    // width 320 and centreX 320.
    width = static_cast<float>(right - left + 1);
    height = static_cast<float>(bottom - top + 1);
    halfWidth = width * 0.5f;
    halfHeight = height * 0.5f;
    centreX = static_cast<float>(static_cast<double>(left) + halfWidth);
    centreY = static_cast<float>(static_cast<double>(top) + halfHeight);
    ClipTo(*this);
}

void QVViewport::Resize(int32_t newLeft, int32_t newTop, int32_t newRight, int32_t newBottom) {
    Open(newLeft, newTop, newRight, newBottom);
    SetActive();
}

void QVViewport::SetActive() {
    QV.activeViewport = this;
    QVAdapter& record = QV.adapters[QV.monitorIndex];
    record.viewport = D3DVIEWPORT9{static_cast<DWORD>(left),
                                   static_cast<DWORD>(top),
                                   static_cast<DWORD>(static_cast<int32_t>(width)),
                                   static_cast<DWORD>(static_cast<int32_t>(height)),
                                   minZ,
                                   maxZ};
    if (record.device) {
        record.device->SetViewport(&record.viewport);
    }
    ClipTo(*this);
}

// Only stores the range; the device gets it at the next SetActive.
void QVViewport::SetZRange(float nearZ, float farZ) {
    minZ = nearZ;
    maxZ = farZ;
}

void QVViewport::Clear() {
    DWORD flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
    if (QV.config.stencilWanted) {
        flags |= D3DCLEAR_STENCIL;
    }
    // A missing device ends here too, as ClearDevice returns false for it without logging.
    if (!ClearDevice(flags, __LINE__)) {
        QV.FatalError("Clear failed", "Clear");
    }
}

void QVViewport::ClearWithFlags(int32_t flags) {
    DWORD d3dFlags = 0;
    d3dFlags |= (flags & 1) ? D3DCLEAR_ZBUFFER : 0;
    d3dFlags |= (flags & 2) ? D3DCLEAR_TARGET : 0;
    d3dFlags |= (flags & 4) ? D3DCLEAR_STENCIL : 0;
    ClearDevice(d3dFlags, __LINE__);
}

bool QVViewport::ClearDevice(uint32_t d3dFlags, int line) {
    if (!QV.device) {
        return false;
    }
    // D3DRECT excludes its right and bottom edges, so each grows by 1.
    const D3DRECT rect{left, top, right + 1, bottom + 1};
    // The shift drops the colour's low byte: 0x336699FF becomes 0x00336699. Depth is cleared to
    // 1.0, the far end.
    const HRESULT result = QV.device->Clear(1, &rect, d3dFlags, QV.graphics.color >> 8, 1.0f, 0);
    if (FAILED(result)) {
        QV.LogDeviceError(__FILE__, line, result);
        return false;
    }
    return true;
}

} // namespace Quorvane
