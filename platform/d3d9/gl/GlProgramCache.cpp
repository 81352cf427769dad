/*
 * Builds OpenGL programs from generated GLSL and keeps the fixed-function ones by key. On a miss,
 * Find generates the stage texts, links them through LinkProgram, has LocateUniforms look up the
 * uniforms and stores the result, even a failed one. The cache owns its programs and deletes them
 * in its destructor, so an OpenGL context must be current there as well as in Find.
 */
#include "platform/d3d9/gl/GlProgramCache.h"

#include "platform/d3d9/gl/FixedFunctionGlsl.h"
#include "platform/d3d9/gl/GlApi.h"
#include "platform/win32/Log.h"

#include <vector>

namespace plat::gld3d {

namespace {

GLuint CompileStage(GLenum type, const std::string& text) {
    const GLuint shader = glCreateShader(type);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The buffer starts zeroed, so it prints as an empty string if the driver writes nothing;
        // a log over 4095 characters is cut off.
        std::vector<char> log(4096);
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        plat::Log(std::string("Direct3D (gl): generated program does not compile: ") + log.data() +
                  "\n" + text);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

GLuint LinkProgram(const std::string& vertexText, const std::string& fragmentText,
                   const std::string& geometryText) {
    const GLuint vertex = CompileStage(GL_VERTEX_SHADER, vertexText);
    const GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, fragmentText);
    // A geometry id of 0 can mean either not wanted or not compiled; this flag tells the two
    // apart, so that a failed geometry stage stops the link instead of being left out.
    const bool wantGeometry = !geometryText.empty();
    const GLuint geometry = wantGeometry ? CompileStage(GL_GEOMETRY_SHADER, geometryText) : 0;
    GLuint program = 0;
    if (vertex && fragment && (geometry || !wantGeometry)) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        if (geometry) {
            glAttachShader(program, geometry);
        }
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            std::vector<char> log(4096);
            glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
            plat::Log(std::string("Direct3D (gl): generated program does not link: ") + log.data());
            glDeleteProgram(program);
            program = 0;
        }
    }
    // Shaders attached to a live program are only marked here and go away with it; the others are
    // freed at once. Deleting 0 is ignored, so failed and absent stages need no test.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    glDeleteShader(geometry);
    return program;
}

void LocateUniforms(GlProgram& p) {
    const auto at = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.world = at("uWorld");
    p.worldView = at("uWorldView");
    p.blendWorld = at("uBlendWorld");
    p.projection = at("uProjection");
    p.viewport = at("uViewport");
    p.texMatrix = at("uTexMatrix");
    p.fog = at("uFog");
    p.clipPlane = at("uClipPlane");
    p.matDiffuse = at("uMatDiffuse");
    p.matAmbient = at("uMatAmbient");
    p.matSpecular = at("uMatSpecular");
    p.matEmissive = at("uMatEmissive");
    p.matPower = at("uMatPower");
    p.ambient = at("uAmbient");
    p.lightDiffuse = at("uLightDiffuse");
    p.lightSpecular = at("uLightSpecular");
    p.lightAmbient = at("uLightAmbient");
    p.lightPosition = at("uLightPosition");
    p.lightDirection = at("uLightDirection");
    p.lightAttenuation = at("uLightAttenuation");
    p.lightCone = at("uLightCone");
    p.textureFactor = at("uTextureFactor");
    p.bumpMatrix = at("uBumpMatrix");
    p.bumpLuminance = at("uBumpLuminance");
    p.stageConstant = at("uStageConstant");
    p.fogColour = at("uFogColour");
    p.alphaRef = at("uAlphaRef");
    p.point = at("uPoint");
    p.pointScale = at("uPointScale");
    // glUniform1i acts on the program in use, so this must come before the loop. The program stays
    // in use afterwards, which means a cache miss changes the current program.
    glUseProgram(p.id);
    for (GLint unit = 0; unit < static_cast<GLint>(kStages); ++unit) {
        // A sampler the program lacks gives location -1, which glUniform1i ignores.
        glUniform1i(at(("uSampler" + std::to_string(unit)).c_str()), unit);
    }
}

GlProgramCache::~GlProgramCache() {
    for (const auto& [key, program] : programs_) {
        glDeleteProgram(program.id);
    }
}

const GlProgram* GlProgramCache::Find(const ProgramKey& key) {
    if (last_ && key == lastKey_) {
        return last_;
    }
    auto found = programs_.find(key);
    if (found == programs_.end()) {
        GlProgram program;
        program.id = LinkProgram(VertexProgramText(key), FragmentProgramText(key),
                                 key.wrapPrimitive ? GeometryProgramText(key) : std::string());
        if (program.id) {
            LocateUniforms(program);
        }
        // A failed build is stored with id 0, so later requests for the key find it and return
        // null without compiling again.
        found = programs_.emplace(key, program).first;
    }
    if (!found->second.id) {
        return nullptr;
    }
    lastKey_ = key;
    // Pointers to unordered_map elements survive rehashing and no entry is erased, so last_ stays
    // valid as the map grows.
    last_ = &found->second;
    return last_;
}

} // namespace plat::gld3d
