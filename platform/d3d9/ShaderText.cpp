/*
 * Finds a device's text compiler by a runtime cast between interfaces.
 */
#include "platform/d3d9/ShaderText.h"

namespace plat::d3d9 {

IShaderTextCompiler* ShaderTextCompilerOf(IDirect3DDevice9* device) {
    return dynamic_cast<IShaderTextCompiler*>(device);
}

} // namespace plat::d3d9
