/*
 * Compiles HLSL to SPIR-V with glslang inside a child process and unpacks what the child sends
 * back. CompileHlslToSpirv prepares the compiler, lets RunIsolated call CompileInChild, and reads
 * the first byte of the answer to tell code from messages. Only that byte string crosses between
 * the processes, so whatever else Compile changes in memory is lost with the child.
 */
#include "platform/d3dx9/HlslToSpirv.h"

#include "platform/d3dx9/IsolatedRun.h"

#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <cstring>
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

// HLSL for OpenGL, each interface variable's semantic kept.
bool Compile(const HlslSource& source, std::vector<uint32_t>& spirv, std::string& errors) {
    const char* text = source.text.data();
    const int length = static_cast<int>(source.text.size());
    const char* name = source.name.c_str();
    const EShLanguage stage = source.pixel ? EShLangFragment : EShLangVertex;
    glslang::TShader shader(stage);
    // The text is a view with no promised terminator, so its length goes along with the pointer.
    shader.setStringsWithLengthsAndNames(&text, &length, &name, 1);
    shader.setEntryPoint(source.entryPoint.c_str());
    shader.setSourceEntryPoint(source.entryPoint.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientOpenGL, 100);
    shader.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setEnvTargetHlslFunctionality1();
    if (!shader.parse(GetDefaultResources(), 100, false, kMessages)) {
        errors = shader.getInfoLog();
        return false;
    }
    // A text can parse without containing the requested function, so this is checked apart and
    // gets a message of its own.
    if (shader.getIntermediate()->getNumEntryPoints() == 0) {
        errors = source.name + ": error: there is no function '" + source.entryPoint + "'";
        return false;
    }
    // glslang requires a linked program to be destroyed before its shaders, which this order of
    // declaration ensures.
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

// What the child hands back: 'S' and the SPIR-V words, or 'E' and the
// messages.
std::string CompileInChild(const HlslSource& source) {
    std::vector<uint32_t> spirv;
    std::string errors;
    if (!Compile(source, spirv, errors)) {
        return "E" + errors;
    }
    // Raw words can be sent because both processes share one byte order: three words make a
    // 13-byte answer, the tag and 12 bytes.
    return "S" + std::string(reinterpret_cast<const char*>(spirv.data()), spirv.size() * 4);
}

} // namespace

bool CompileHlslToSpirv(const HlslSource& source, std::vector<uint32_t>& spirv,
                        std::string& errors) {
    // Compile passes the length as an int, so a longer text has to be refused before that cast.
    if (source.text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        errors = source.name + ": error: the shader text is too long";
        return false;
    }
    // This must run before the fork: the child inherits the finished tables, whereas tables made
    // in the child would vanish with it and be rebuilt for each shader.
    StartCompiler();
    std::string result;
    // A child that died, an empty answer and a payload that is not whole words all end in the same
    // general message.
    if (!RunIsolated([&] { return CompileInChild(source); }, result) || result.empty() ||
        (result[0] == 'S' && (result.size() - 1) % 4 != 0)) {
        errors = source.name + ": error: the shader compiler failed on this text";
        return false;
    }
    if (result[0] != 'S') {
        errors = result.substr(1);
        return false;
    }
    spirv.resize((result.size() - 1) / 4);
    // The payload starts at an odd offset, so it is copied as bytes, not read through a word
    // pointer.
    std::memcpy(spirv.data(), result.data() + 1, result.size() - 1);
    return true;
}

} // namespace plat::d3dx9
