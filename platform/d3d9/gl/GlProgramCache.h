// Compiled fixed-function programs, one per program key, with the places of
// their uniforms. Finding a cached program does not allocate.
#pragma once

#include "platform/d3d9/gl/ProgramKey.h"

#include <array>
#include <string>
#include <unordered_map>

namespace plat::gld3d {

// Floats of all the fixed-function uniforms together.
constexpr size_t kUniformShadowFloats = 549;

struct GlProgram {
    unsigned id = 0; // 0 when the program failed to build
    int world = -1, worldView = -1, projection = -1, viewport = -1, texMatrix = -1, fog = -1;
    int clipPlane = -1, matDiffuse = -1, matAmbient = -1, matSpecular = -1, matEmissive = -1;
    int matPower = -1, ambient = -1, lightDiffuse = -1, lightSpecular = -1, lightAmbient = -1;
    int lightPosition = -1, lightDirection = -1, lightAttenuation = -1, lightCone = -1;
    int textureFactor = -1, stageConstant = -1, fogColour = -1, alphaRef = -1;
    int point = -1, pointScale = -1, bumpMatrix = -1, bumpLuminance = -1;
    int blendWorld = -1; // only in programs that blend vertices
    // The values last sent to those uniforms (all 0, as OpenGL starts them),
    // so that a draw sends only those that changed.
    mutable std::array<float, kUniformShadowFloats> sent{};
};

// A program of the stages' text, with a geometry stage when its text is not
// empty; 0, logged, when it does not build.
unsigned LinkProgram(const std::string& vertexText, const std::string& fragmentText,
                     const std::string& geometryText = std::string());
// Finds the fixed-function uniforms in a linked program (-1 for those it
// lacks) and points its texture samplers uSampler0..7 at units 0 to 7.
void LocateUniforms(GlProgram& program);

class GlProgramCache {
public:
    GlProgramCache() = default;
    GlProgramCache(const GlProgramCache&) = delete;
    GlProgramCache& operator=(const GlProgramCache&) = delete;
    ~GlProgramCache();

    // The program for the key, built on first use; null (logged once) when it
    // does not build.
    const GlProgram* Find(const ProgramKey& key);

private:
    std::unordered_map<ProgramKey, GlProgram, ProgramKeyHash> programs_;
    // The last key asked for and its answer: draws in a row mostly share one.
    ProgramKey lastKey_;
    const GlProgram* last_ = nullptr;
};

} // namespace plat::gld3d
