/*
 * Holds the shared base of the shaders: the list of constants, the turning of source text into
 * device code through D3DX, and the message boxes and log lines for failures. Assemble and
 * CompileHLSL both check HasSource first and return a code buffer that the caller must release, or
 * null. CompileHLSL also leaves the constant table in the object, which keeps it until
 * ReleaseTable.
 */
#include "engine/render/QVShader.h"

#include "engine/core/QVEngine.h"

#include <cstring>

namespace Quorvane {
QVShader::~QVShader() {
    ClearConstants();
    ReleaseTable();
    QV.free(source);
}

// Each record has its own allocation, so the returned pointer stays valid when the vector grows;
// ClearConstants ends its life.
QV_VERTEX_SHADER_CONSTANT* QVShader::AddConstant() {
    constants.push_back(std::make_unique<QV_VERTEX_SHADER_CONSTANT>());
    return constants.back().get();
}

QV_VERTEX_SHADER_CONSTANT* QVShader::Constant(long index) const {
    return index >= 0 && index < GetNumConstants() ? constants[static_cast<size_t>(index)].get()
                                                   : nullptr;
}

// The first test matters for a device without shaders (-1): a negative wanted profile would
// otherwise pass.
bool QVShader::Supported(int32_t wanted, int32_t deviceProfile) {
    return deviceProfile >= 0 && wanted <= deviceProfile;
}

// An empty source is logged and compiles to nothing.
bool QVShader::HasSource() const {
    if (source && sourceSize > 0 && source[0] != '\0') {
        return true;
    }
    QV.LogMessage(QV_LOG_ERROR, "Shader code size is 0! (%s)", name.c_str());
    return false;
}

ID3DXBuffer* QVShader::Assemble(const char* caption) {
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    if (!HasSource()) {
        return nullptr;
    }
    // The assembler gets the length without the terminating zero: "abc" has a sourceSize of 4 and
    // passes 3.
    if (FAILED(D3DXAssembleShader(source, static_cast<UINT>(sourceSize - 1), nullptr, nullptr, 0,
                                  &code, &errors))) {
        ShowMessages(errors, caption);
        return nullptr;
    }
    // A successful run can still return a buffer of warnings, which would leak if not released.
    if (errors) {
        errors->Release();
    }
    return code;
}

ID3DXBuffer* QVShader::CompileHLSL(const char* profileText, const char* caption) {
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    if (!HasSource()) {
        return nullptr;
    }
    const UINT length = static_cast<UINT>(strnlen(source, static_cast<size_t>(sourceSize)));
    D3DXCompileShader(source, length + 1, nullptr, nullptr, "main", profileText, 0, &code, &errors,
                      &constantTable);
    // The call's result is not kept; a missing code buffer is the sign of failure.
    if (!code) {
        ShowMessages(errors, caption);
        return nullptr;
    }
    if (errors) {
        errors->Release();
    }
    return code;
}

void QVShader::ShowMessages(ID3DXBuffer* messages, const char* caption) {
    const char* text = messages ? static_cast<const char*>(messages->GetBufferPointer()) : "";
    QV.MessageBoxA(QV.hWnd, text, caption, kCompilerBoxStyle);
    if (messages) {
        messages->Release();
    }
}

void QVShader::ShowRefusal(const char* text, HRESULT result) {
    QV.MessageBoxA(QV.hWnd, text, QV.GetErrorString(result), kCompilerBoxStyle);
}

bool QVShader::RegistersFit(int32_t reg, long count) const {
    // The end is exclusive: 4 registers from 252 reach 256 and fit, 4 from 253 do not.
    if (reg >= 0 && reg + count <= kShaderRegisters) {
        return true;
    }
    QV.LogMessage(QV_LOG_WARNING, "Register %d out of range: %s", reg, name.c_str());
    return false;
}

void QVShader::ReleaseTable() {
    if (constantTable) {
        constantTable->Release();
        constantTable = nullptr;
    }
}

} // namespace Quorvane
