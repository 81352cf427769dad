/*
 * Forwards device loss and reset to the D3DX effect, if one is set, and releases it on
 * destruction.
 */
#include "engine/core/QVMaterialEffect.h"

namespace Quorvane {

QVMaterialEffect::~QVMaterialEffect() {
    if (effect) {
        effect->Release();
    }
}

void QVMaterialEffect::OnLostDevice() {
    if (effect) {
        effect->OnLostDevice();
    }
}

void QVMaterialEffect::OnResetDevice() {
    if (effect) {
        effect->OnResetDevice();
    }
}

} // namespace Quorvane
