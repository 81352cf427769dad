// What vertex and pixel shaders share: the constant records that model files
// store byte for byte, the program text with its kind and profile, the D3DX
// constant table of a high-level program and the staging registers bound.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "platform/d3dx9/Shader.h"
#include "platform/win32/MessageBox.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane {

// One shader constant: the register it goes to, where its value comes from
// (a source id for vertex shaders, 1 = the value below for pixel shaders),
// its own value and, in a high-level program, the parameter's name (empty =
// by register).
struct QV_VERTEX_SHADER_CONSTANT {
    int32_t reg;
    int32_t source;
    float value[4];
    char name[32];
};
using QV_PIXEL_SHADER_CONSTANT = QV_VERTEX_SHADER_CONSTANT;
static_assert(sizeof(QV_VERTEX_SHADER_CONSTANT) == 56);

// The parameter name, which a model file need not have ended with a zero.
inline std::string ConstantName(const QV_VERTEX_SHADER_CONSTANT& constant) {
    return std::string(constant.name, strnlen(constant.name, sizeof constant.name));
}

// How compiler and declaration messages are shown.
inline constexpr unsigned kCompilerBoxStyle = MB_SYSTEMMODAL | MB_SETFOREGROUND | MB_OK;

// The staging arrays' size in float4 registers.
inline constexpr int32_t kShaderRegisters = 256;

// Program kinds.
enum QVShaderKind : int32_t {
    QV_SHADER_ASSEMBLY = 0,
    QV_SHADER_NONE = 1,
    QV_SHADER_HLSL = 2,
};

class QVShader : public QVEngineResource {
public:
    QVShader() = default;
    QVShader(const QVShader&) = delete;
    QVShader& operator=(const QVShader&) = delete;
    // Clears the constants and frees the source text and the constant table.
    ~QVShader() override;

    // A zero record appended to the list, for the caller to fill.
    QV_VERTEX_SHADER_CONSTANT* AddConstant();
    void ClearConstants() { constants.clear(); }
    long GetNumConstants() const { return static_cast<long>(constants.size()); }
    // The record at index, or null outside the list.
    QV_VERTEX_SHADER_CONSTANT* Constant(long index) const;

    std::vector<std::unique_ptr<QV_VERTEX_SHADER_CONSTANT>> constants;
    ID3DXConstantTable* constantTable = nullptr;
    int32_t kind = QV_SHADER_ASSEMBLY;
    int32_t profile = 0;
    // Handed over by the creator (QVEngine::malloc); sourceSize counts the
    // terminating zero.
    char* source = nullptr;
    int32_t sourceSize = 0;

protected:
    // Whether the profile is within the device's (-1 = no shaders); a
    // high-level or assembly program of `kind` that has a source.
    static bool Supported(int32_t profile, int32_t deviceProfile);
    // The assembled code of the source, or null after the assembler's
    // messages were shown under the caption.
    ID3DXBuffer* Assemble(const char* caption);
    // The compiled code of the high-level source from "main" for the
    // profile, keeping its constant table; null after the compiler's
    // messages were shown under the caption.
    ID3DXBuffer* CompileHLSL(const char* profileText, const char* caption);
    bool HasSource() const;
    // The compiler's messages in a message box, the buffer released.
    static void ShowMessages(ID3DXBuffer* messages, const char* caption);
    // "Invalid Shader!"-style box captioned with the device's error name.
    static void ShowRefusal(const char* text, HRESULT result);
    void ReleaseTable();
    // Whether `count` registers from `reg` lie in the staging arrays; logged
    // when not.
    bool RegistersFit(int32_t reg, long count) const;
};

} // namespace Quorvane
