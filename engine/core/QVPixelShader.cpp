/*
 * Uploads one stored constant, a single four-float register, to the device; without a device or
 * with an index out of range nothing happens.
 */
#include "engine/core/QVPixelShader.h"

#include "engine/core/QVEngine.h"

namespace Quorvane {

void QVPixelShader::InitializeConstant(int32_t index) const {
    if (QV.device && index >= 0 && index < GetNumConstants()) {
        const Constant& constant = constants[static_cast<size_t>(index)];
        QV.device->SetPixelShaderConstantF(static_cast<UINT>(constant.reg), constant.value, 1);
    }
}

} // namespace Quorvane
