/*
 * Gives each material a process-wide identity and stores its colours blue first, although the
 * setters take red first.
 */
#include "engine/render/QVMaterial.h"

namespace Quorvane {
namespace {

int32_t NextIdentity() {
    static uint32_t last = 0;
    // Skips values whose low 16 bits are 0: after 65534 comes 65536, which is passed over, so
    // 65538 is returned.
    do {
        last += 2;
    } while ((last & 0xFFFF) == 0);
    return static_cast<int32_t>(last & 0x7FFFFFFF);
}

} // namespace

QVMaterial::QVMaterial() : identity(NextIdentity()) {}

void QVMaterial::SetColor(float red, float green, float blue) {
    diffuse[0] = blue;
    diffuse[1] = green;
    diffuse[2] = red;
}

void QVMaterial::SetSpecular(float red, float green, float blue, float specularPower) {
    specular[0] = blue;
    specular[1] = green;
    specular[2] = red;
    power = specularPower;
}

void QVMaterial::SetTexture(long layer, QVTexture* texture) {
    if (layer >= 0 && layer < kMaterialLayers) {
        textures[layer] = texture;
    }
}

} // namespace Quorvane
