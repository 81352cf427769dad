#include "engine/render/QVMaterial.h"

namespace Quorvane {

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
