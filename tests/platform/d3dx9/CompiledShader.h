// Compiles or assembles shader text for tests and keeps what came back.
#pragma once

#include "platform/d3dx9/Shader.h"

#include <cstring>
#include <string>

// The text of a message buffer, which is released; empty without one.
inline std::string TakeMessages(ID3DXBuffer* messages) {
    if (!messages) {
        return {};
    }
    // Copied up to the terminating null before the release, which may free the buffer.
    std::string text = static_cast<const char*>(messages->GetBufferPointer());
    messages->Release();
    return text;
}

struct CompiledShader {
    CompiledShader(const std::string& text, const char* entry, const char* profile) {
        // The compiler writes straight into the members, whose default initialisers have already
        // run, so anything it leaves unset stays null. Failure does not throw: a test looks at
        // result and errors.
        ID3DXBuffer* messages = nullptr;
        result = D3DXCompileShader(text.c_str(), static_cast<UINT>(text.size()), nullptr, nullptr,
                                   entry, profile, 0, &code, &messages, &table);
        errors = TakeMessages(messages);
    }
    ~CompiledShader() {
        if (code) {
            code->Release();
        }
        if (table) {
            table->Release();
        }
    }
    // The pointers are owned; a copy would release them a second time.
    CompiledShader(const CompiledShader&) = delete;
    CompiledShader& operator=(const CompiledShader&) = delete;

    // Null when compilation produced no code. The pointer is into the code buffer and lasts only
    // as long as this object.
    const DWORD* Function() const {
        return code ? static_cast<const DWORD*>(code->GetBufferPointer()) : nullptr;
    }

    HRESULT result = E_FAIL;
    ID3DXBuffer* code = nullptr;
    ID3DXConstantTable* table = nullptr;
    std::string errors;
};

// The assembler's counterpart, with no entry point, profile or constant table.
struct AssembledShader {
    explicit AssembledShader(const char* text) {
        ID3DXBuffer* messages = nullptr;
        result = D3DXAssembleShader(text, static_cast<UINT>(std::strlen(text)), nullptr, nullptr, 0,
                                    &code, &messages);
        errors = TakeMessages(messages);
    }
    ~AssembledShader() {
        if (code) {
            code->Release();
        }
    }
    AssembledShader(const AssembledShader&) = delete;
    AssembledShader& operator=(const AssembledShader&) = delete;

    // Reads through code without a null check, so result has to be checked first.
    const DWORD* Function() const { return static_cast<const DWORD*>(code->GetBufferPointer()); }

    HRESULT result = E_FAIL;
    ID3DXBuffer* code = nullptr;
    std::string errors;
};
