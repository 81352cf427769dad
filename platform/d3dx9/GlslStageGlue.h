// Joins a translated shader stage to the device's other stages. The stage's
// own inputs and outputs become plain variables that a new main() fills from
// and copies to the varyings the device's fixed-function programs use too
// (their interface block Varyings: vDiffuse = COLOR0, vSpecular = COLOR1,
// vTex[n] = TEXCOORDn, vFog = FOG, vDepth), so a shader stage pairs with a
// shader or a fixed-function stage alike. The vertex stage turns Direct3D's
// clip space (depth 0..w, y up, pixel centres on integer coordinates) into
// OpenGL's as the fixed-function programs do (rows top first) and sizes
// points by its PSIZE or the point-size state; the pixel stage applies fog to
// its colour and runs the alpha test, as Direct3D does after a pixel shader,
// and reads the point sprite's own coordinates as every coordinate set while
// point sprites are drawn.
#pragma once

#include <string>
#include <vector>

namespace plat::d3dx9 {

struct StageVariable {
    std::string semantic; // upper case with its index: "TEXCOORD0", "COLOR1"...
    std::string name;     // the variable in the translated text
    unsigned components = 4;
    bool input = true;
};

// The attribute slot of the device's vertex layouts that a vertex input
// semantic reads, or -1.
int AttributeSlotOf(const std::string& semantic);

// Names the translated text's interface variables and entry point must have.
std::string StageVariableName(const std::string& semantic, bool input);
constexpr const char* kTranslatedMain = "qv_main";

// False with `errors` set for an input or output the device cannot connect.
bool AddStageGlue(std::string& glsl, bool pixel, const std::vector<StageVariable>& variables,
                  std::string& errors);

} // namespace plat::d3dx9
