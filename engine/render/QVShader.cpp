#include "engine/render/QVShader.h"

#include "engine/core/QVEngine.h"

#include <cstring>

namespace Quorvane {
QVShader::~QVShader() {
    ClearConstants();
    ReleaseTable();
    QV.free(source);
}

QV_VERTEX_SHADER_CONSTANT* QVShader::AddConstant() {
    constants.push_back(std::make_unique<QV_VERTEX_SHADER_CONSTANT>());
    return constants.back().get();
}

QV_VERTEX_SHADER_CONSTANT* QVShader::Constant(long index) const {
    return index >= 0 && index < GetNumConstants() ? constants[static_cast<size_t>(index)].get()
                                                   : nullptr;
}

bool QVShader::Supported(int32_t wanted, int32_t deviceProfile) {
    return deviceProfile >= 0 && wanted <= deviceProfile;
}

bool QVShader::HasSource(const char* caption) const {
    if (source && sourceSize > 0 && source[0] != '\0') {
        return true;
    }
    QV.LogMessage(QV_LOG_ERROR, "%s: Shader code size is 0! (%s)", caption, name.c_str());
    return false;
}

UINT QVShader::SourceLength() const {
    return static_cast<UINT>(strnlen(source, static_cast<size_t>(sourceSize)));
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

void QVShader::ReleaseTable() {
    if (constantTable) {
        constantTable->Release();
        constantTable = nullptr;
    }
}

} // namespace Quorvane
