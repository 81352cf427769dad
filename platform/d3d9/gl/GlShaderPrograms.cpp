/*
 * Links and caches programs for draws in which at least one stage may be a compiled shader,
 * filling the other from the fixed-function generator. Find reduces the request to a key and calls
 * Build on a miss; Build links the texts, then binds uniform blocks and samplers once, as program
 * state that later draws reuse. ShadedWrapKey prepares the key that decides whether a geometry
 * stage goes in between.
 */
#include "platform/d3d9/gl/GlShaderPrograms.h"

#include "platform/d3d9/gl/FixedFunctionGlsl.h"
#include "platform/d3d9/gl/GlApi.h"
#include "platform/d3dx9/GlslStageGlue.h"

namespace plat::gld3d {

namespace {

void BindConstants(GLuint program, const char* block, GLuint binding) {
    // A program without the block, such as one whose stage is fixed-function, gives
    // GL_INVALID_INDEX and is left alone.
    const GLuint index = glGetUniformBlockIndex(program, block);
    if (index != GL_INVALID_INDEX) {
        glUniformBlockBinding(program, index, binding);
    }
}

// The render targets a linked pixel shader writes: its COLORn outputs.
uint32_t WrittenTargets(GLuint program) {
    uint32_t targets = 0;
    for (int n = 0; n < 4; ++n) {
        const std::string name = plat::d3dx9::StageVariableName("COLOR" + std::to_string(n), false);
        const GLint location = glGetFragDataLocation(program, name.c_str());
        // The bit follows the linked location, not n: an output at location 2 adds 4. An output
        // the program lacks gives -1 and adds nothing.
        targets |= location >= 0 && location < 4 ? 1u << location : 0u;
    }
    return targets;
}

// The pixel shader's text with QV_VOLUME<n> defined after its version line
// for each volume sampler.
std::string PixelText(const plat::d3d9::ShaderCode& code, uint32_t volumes) {
    std::string defines;
    for (int n = 0; n < 16; ++n) {
        if ((volumes >> n) & 1u) {
            defines += "#define QV_VOLUME" + std::to_string(n) + "\n";
        }
    }
    // GLSL wants #version ahead of everything but comments and blank space, so the defines go
    // after the first newline. With volumes 5, QV_VOLUME0 and QV_VOLUME2 are defined.
    const size_t line = code.glsl.find('\n');
    std::string text = code.glsl;
    return defines.empty() || line == std::string::npos ? text : text.insert(line + 1, defines);
}

GlShadedProgram Build(const BoundShader& vertex, const BoundShader& pixel, const ProgramKey& key,
                      const ProgramKey& wrap, uint32_t volumes) {
    GlShadedProgram made;
    made.fixed.id =
        LinkProgram(vertex.code ? vertex.code->glsl : VertexProgramText(key),
                    pixel.code ? PixelText(*pixel.code, volumes) : FragmentProgramText(key),
                    wrap.wrapPrimitive ? GeometryProgramText(wrap) : std::string());
    if (!made.fixed.id) {
        return made;
    }
    LocateUniforms(made.fixed); // leaves the program in use
    made.alphaFunc = glGetUniformLocation(made.fixed.id, "qvAlphaFunc");
    made.fog = glGetUniformLocation(made.fixed.id, "qvFog");
    made.pointSprite = glGetUniformLocation(made.fixed.id, "qvPointSprite");
    made.integers[0] = glGetUniformLocation(made.fixed.id, "qv_vi");
    made.integers[1] = glGetUniformLocation(made.fixed.id, "qv_pi");
    made.flags[0] = glGetUniformLocation(made.fixed.id, "qv_vb");
    made.flags[1] = glGetUniformLocation(made.fixed.id, "qv_pb");
    BindConstants(made.fixed.id, "qv_VertexConstants", kVertexConstantBinding);
    BindConstants(made.fixed.id, "qv_PixelConstants", kPixelConstantBinding);
    // A fixed-function pixel stage counts as writing target 0 only.
    made.targets = pixel.code ? WrittenTargets(made.fixed.id) : 1u;
    // These glUniform1i calls rely on LocateUniforms having left this program in use.
    for (GLint unit = 0; pixel.code && unit < 16; ++unit) {
        if ((pixel.code->samplers >> unit) & 1u) {
            const std::string name = "qv_s" + std::to_string(unit);
            glUniform1i(glGetUniformLocation(made.fixed.id, name.c_str()), unit);
        }
    }
    for (GLint reg = 0; vertex.code && reg < static_cast<GLint>(kVertexSamplers); ++reg) {
        if ((vertex.code->samplers >> reg) & 1u) {
            const std::string name = "qv_vs" + std::to_string(reg);
            glUniform1i(glGetUniformLocation(made.fixed.id, name.c_str()),
                        static_cast<GLint>(kVertexSamplerUnit) + reg);
        }
    }
    return made;
}

} // namespace

ProgramKey ShadedWrapKey(const plat::memd3d::DeviceState& state, D3DPRIMITIVETYPE type) {
    ProgramKey key;
    bool wrapped = false;
    for (UINT set = 0; set < kStages; ++set) {
        key.stages[set].colourOp = D3DTOP_SELECTARG1;
        key.stages[set].wrap = static_cast<uint8_t>(state.render[D3DRS_WRAP0 + set] & 0xF);
        wrapped |= key.stages[set].wrap != 0;
    }
    if (!wrapped || type == D3DPT_POINTLIST) {
        // A blank key drops the stage settings made above, so all draws without wrapping share one
        // cache entry per pair.
        return ProgramKey{};
    }
    // The value is the number of vertices in a primitive: 2 for lines, 3 for triangles.
    key.wrapPrimitive = type == D3DPT_LINELIST || type == D3DPT_LINESTRIP ? 2 : 3;
    return key;
}

size_t GlShaderPrograms::KeyHash::operator()(const Key& key) const {
    return ProgramKeyHash{}(key.fixed) ^ (ProgramKeyHash{}(key.wrap) << 1) ^
           (size_t{key.vertex} << 20) ^ key.pixel ^ (size_t{key.volumes} << 40);
}

GlShaderPrograms::~GlShaderPrograms() {
    for (const auto& [key, program] : programs_) {
        glDeleteProgram(program.fixed.id);
    }
}

const GlShadedProgram* GlShaderPrograms::Find(const BoundShader& vertex, const BoundShader& pixel,
                                              const ProgramKey& key, const ProgramKey& wrap,
                                              uint32_t volumes) {
    // With both shaders present the fixed-function key shapes nothing, so it is blanked; otherwise
    // each change of fixed-function state would link a duplicate program.
    Key wanted{vertex.id, pixel.id, vertex.code && pixel.code ? ProgramKey{} : key, wrap, volumes};
    auto found = programs_.find(wanted);
    if (found == programs_.end()) {
        found = programs_.emplace(wanted, Build(vertex, pixel, key, wrap, volumes)).first;
    }
    // Failed builds stay in the map with id 0 and give null on each request. Other pointers remain
    // valid until the cache is destroyed, since entries are not erased.
    return found->second.fixed.id ? &found->second : nullptr;
}

} // namespace plat::gld3d
