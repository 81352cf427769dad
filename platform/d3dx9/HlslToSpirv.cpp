#include "platform/d3dx9/HlslToSpirv.h"

#include "platform/d3dx9/HlslGlobals.h"

#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <limits>
#include <mutex>

namespace plat::d3dx9 {

namespace {

// The compiler's tables are made once per process and kept until it ends.
void StartCompiler() {
    static std::once_flag started;
    std::call_once(started, [] { glslang::InitializeProcess(); });
}

constexpr auto kMessages = static_cast<EShMessages>(
    EShMsgReadHlsl | EShMsgSpvRules | EShMsgHlslDX9Compatible | EShMsgHlslLegalization);

// The text, its name, entry point and the environment: HLSL for OpenGL with
// each interface variable's semantic kept.
void Prepare(glslang::TShader& shader, const HlslSource& source, const char* const& text,
             const int& length, const char* const& name) {
    const EShLanguage stage = shader.getStage();
    shader.setStringsWithLengthsAndNames(&text, &length, &name, 1);
    shader.setPreamble(source.preamble.c_str());
    shader.setEntryPoint(source.entryPoint.c_str());
    shader.setSourceEntryPoint(source.entryPoint.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientOpenGL, 100);
    shader.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setEnvTargetHlslFunctionality1();
}

// The front end does not survive some faults in the text (a global declared
// twice with different types); they are looked for in the text with its
// macros expanded before it is compiled.
bool CheckExpanded(const HlslSource& source, const char* const& text, const int& length,
                   const char* const& name, std::string& errors) {
    glslang::TShader shader(source.pixel ? EShLangFragment : EShLangVertex);
    Prepare(shader, source, text, length, name);
    glslang::TShader::ForbidIncluder includer;
    std::string expanded;
    if (!shader.preprocess(GetDefaultResources(), 100, ENoProfile, false, false, kMessages,
                           &expanded, includer)) {
        errors = shader.getInfoLog();
        return false;
    }
    return CheckGlobalNames(expanded, source.name, errors);
}

} // namespace

bool CompileHlslToSpirv(const HlslSource& source, std::vector<uint32_t>& spirv,
                        std::string& errors) {
    if (source.text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        errors = source.name + ": error: the shader text is too long";
        return false;
    }
    StartCompiler();
    const char* text = source.text.data();
    const int length = static_cast<int>(source.text.size());
    const char* name = source.name.c_str();
    if (!CheckExpanded(source, text, length, name, errors)) {
        return false;
    }
    const EShLanguage stage = source.pixel ? EShLangFragment : EShLangVertex;
    glslang::TShader shader(stage);
    Prepare(shader, source, text, length, name);
    if (!shader.parse(GetDefaultResources(), 100, false, kMessages)) {
        errors = shader.getInfoLog();
        return false;
    }
    if (shader.getIntermediate()->getNumEntryPoints() == 0) {
        errors = source.name + ": error: there is no function '" + source.entryPoint + "'";
        return false;
    }
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(kMessages)) {
        errors = program.getInfoLog();
        return false;
    }
    spv::SpvBuildLogger logger;
    glslang::SpvOptions options;
    options.validate = false;
    glslang::GlslangToSpv(*program.getIntermediate(stage), spirv, &logger, &options);
    if (spirv.empty()) {
        errors = source.name + ": error: no code was generated. " + logger.getAllMessages();
        return false;
    }
    return true;
}

} // namespace plat::d3dx9
