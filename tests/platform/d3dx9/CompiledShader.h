// Compiles shader text for tests and keeps what came back.
#pragma once

#include "platform/d3dx9/Shader.h"

#include <string>

struct CompiledShader {
    CompiledShader(const std::string& text, const char* entry, const char* profile) {
        ID3DXBuffer* messages = nullptr;
        result = D3DXCompileShader(text.c_str(), static_cast<UINT>(text.size()), nullptr, nullptr,
                                   entry, profile, 0, &code, &messages, &table);
        if (messages) {
            errors = static_cast<const char*>(messages->GetBufferPointer());
            messages->Release();
        }
    }
    ~CompiledShader() {
        if (code) {
            code->Release();
        }
        if (table) {
            table->Release();
        }
    }
    CompiledShader(const CompiledShader&) = delete;
    CompiledShader& operator=(const CompiledShader&) = delete;

    const DWORD* Function() const {
        return code ? static_cast<const DWORD*>(code->GetBufferPointer()) : nullptr;
    }

    HRESULT result = E_FAIL;
    ID3DXBuffer* code = nullptr;
    ID3DXConstantTable* table = nullptr;
    std::string errors;
};
