/*
 * Translates engine codes into Direct3D render-state values and passes them to QV.SetRenderState,
 * which calls the device only on a change. The depth methods do nothing without a device, while
 * the stencil methods make no such check and need one in place. Bad codes are handled in two ways:
 * depth calls ignore them, stencil calls replace them with a neutral value. Fog settings are
 * stored first and sent to the device only if its caps report fog.
 */
#include "engine/core/QVDeviceStates.h"

#include "engine/core/QVEngine.h"

#include <cstring>

namespace Quorvane {
namespace {

bool CompareCode(int32_t code) {
    return code >= 0 && code <= 7;
}

// Engine compare codes are Direct3D's compare functions minus one.
DWORD CompareOrAlways(int32_t code) {
    // Code 3, less-or-equal, becomes 4, which is D3DCMP_LESSEQUAL; -1 or 8 falls back to always.
    return CompareCode(code) ? static_cast<DWORD>(code + 1) : D3DCMP_ALWAYS;
}

// Operation codes need no shift, since they already are Direct3D's numbers; 0 and 9 both become
// keep, which leaves the stencil value untouched.
DWORD OperationOrKeep(int32_t code) {
    return code >= 1 && code <= 8 ? static_cast<DWORD>(code) : D3DSTENCILOP_KEEP;
}

void Send(D3DRENDERSTATETYPE state, int32_t value) {
    QV.SetRenderState(state, static_cast<DWORD>(value));
}

// Float render states travel as the float's bit pattern in a DWORD. 1.0f must arrive as
// 0x3F800000, where a numeric cast would send 1; memcpy copies the bits without breaking aliasing
// rules.
DWORD FloatBits(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

bool DeviceFog() {
    return QV.capabilities.fogTable || QV.capabilities.fogVertex;
}

} // namespace

void QVDepthBuffer::SetCompareFunction(int32_t code) {
    // The range test comes first, so the fallback to always inside CompareOrAlways is not reached
    // from here.
    if (QV.device && CompareCode(code)) {
        QV.SetRenderState(D3DRS_ZFUNC, CompareOrAlways(code));
    }
}

void QVDepthBuffer::SetMode(int32_t mode) {
    if (QV.device && mode >= 0 && mode <= 2) {
        QV.SetRenderState(D3DRS_ZENABLE, mode == 0 ? D3DZB_FALSE : D3DZB_TRUE);
    }
}

void QVDepthBuffer::SetWriteEnable(int32_t enable) {
    if (QV.device) {
        Send(D3DRS_ZWRITEENABLE, enable);
    }
}

void QVStencilBuffer::SetState(int32_t on) {
    Send(D3DRS_STENCILENABLE, on);
}
// Direct3D uses the CCW function and operations set below only while this mode is on; otherwise
// the ordinary ones serve both windings.
void QVStencilBuffer::SetTwoSided(int32_t on) {
    Send(D3DRS_TWOSIDEDSTENCILMODE, on);
}
void QVStencilBuffer::SetFunc(int32_t code) {
    QV.SetRenderState(D3DRS_STENCILFUNC, CompareOrAlways(code));
}
void QVStencilBuffer::SetCCWFunc(int32_t code) {
    QV.SetRenderState(D3DRS_CCW_STENCILFUNC, CompareOrAlways(code));
}
void QVStencilBuffer::SetReference(int32_t value) {
    Send(D3DRS_STENCILREF, value);
}
void QVStencilBuffer::SetMask(int32_t mask) {
    Send(D3DRS_STENCILMASK, mask);
}
void QVStencilBuffer::SetWriteMask(int32_t mask) {
    Send(D3DRS_STENCILWRITEMASK, mask);
}
void QVStencilBuffer::SetFail(int32_t operation) {
    QV.SetRenderState(D3DRS_STENCILFAIL, OperationOrKeep(operation));
}
void QVStencilBuffer::SetCCWFail(int32_t operation) {
    QV.SetRenderState(D3DRS_CCW_STENCILFAIL, OperationOrKeep(operation));
}
void QVStencilBuffer::SetZFail(int32_t operation) {
    QV.SetRenderState(D3DRS_STENCILZFAIL, OperationOrKeep(operation));
}
void QVStencilBuffer::SetCCWZFail(int32_t operation) {
    QV.SetRenderState(D3DRS_CCW_STENCILZFAIL, OperationOrKeep(operation));
}
void QVStencilBuffer::SetPass(int32_t operation) {
    QV.SetRenderState(D3DRS_STENCILPASS, OperationOrKeep(operation));
}
void QVStencilBuffer::SetCCWPass(int32_t operation) {
    QV.SetRenderState(D3DRS_CCW_STENCILPASS, OperationOrKeep(operation));
}

// Unpacks red from the top byte and drops the lowest one: 0x336699FF is stored as 0x33, 0x66, 0x99
// and goes to the device as 0xFF336699.
void QVFog::SetColor(uint32_t color) {
    const uint32_t red = color >> 24;
    const uint32_t green = (color >> 16) & 0xFF;
    const uint32_t blue = (color >> 8) & 0xFF;
    QV.fogColor[0] = red;
    QV.fogColor[1] = green;
    QV.fogColor[2] = blue;
    if (DeviceFog()) {
        QV.SetRenderState(D3DRS_FOGCOLOR, 0xFF000000u | red << 16 | green << 8 | blue);
    }
}

void QVFog::SetState(int32_t on) {
    // Recorded before the caps test, so the software fog can see the switch on a card without fog
    // of its own.
    enabled = on;
    if (DeviceFog()) {
        Send(D3DRS_FOGENABLE, on);
    }
}

void QVFog::SetRange(float start, float end) {
    fogEnd = end;
    fogStart = start;
    // The reciprocal of the range's length turns a distance into a fraction by multiplication: 10
    // to 110 gives 0.01. The two ends must differ.
    rangeScale = static_cast<float>(1.0 / (static_cast<double>(end) - start));
    // Table fog wins when both kinds are reported. Each branch sets the other kind's mode to none,
    // so the two are not active together.
    if (QV.capabilities.fogTable) {
        QV.SetRenderState(D3DRS_FOGSTART, FloatBits(start));
        QV.SetRenderState(D3DRS_FOGEND, FloatBits(end));
        QV.SetRenderState(D3DRS_FOGDENSITY, 1);
        QV.SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
        QV.SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
    } else if (QV.capabilities.fogVertex) {
        QV.SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
        QV.SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
        // With range fog off, vertex fog follows view depth instead of the true distance from the
        // eye.
        QV.SetRenderState(D3DRS_RANGEFOGENABLE, 0);
        QV.SetRenderState(D3DRS_FOGSTART, FloatBits(start));
        QV.SetRenderState(D3DRS_FOGEND, FloatBits(end));
    }
}

} // namespace Quorvane
