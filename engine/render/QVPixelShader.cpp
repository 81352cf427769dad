/*
 * Turns a pixel program's source into a device shader and sends its constants. Initialize drops
 * the earlier shader, then assembles or compiles by the program's kind, and both routes end in
 * Create. A constant is first copied into the engine's shared staging array and then sent by
 * register or, for high-level programs, by parameter name.
 */
#include "engine/render/QVPixelShader.h"

#include "engine/core/QVEngine.h"

#include <algorithm>

namespace Quorvane {
namespace {

// The profile number is the index, so the order is fixed. Number 5 repeats "ps_1_1".
constexpr const char* kProfiles[] = {"ps_1_1", "ps_1_2",  "ps_1_3", "ps_1_4", "ps_2_0",
                                     "ps_1_1", "ps_2_sw", "ps_3_0", "ps_3_sw"};
constexpr int32_t kValueSource = 1;

} // namespace

const char* QVPixelShader::ProfileText(int32_t value) {
    return value >= 0 && value < static_cast<int32_t>(std::size(kProfiles)) ? kProfiles[value]
                                                                            : kProfiles[0];
}

void QVPixelShader::Release() {
    if (shader) {
        // Clearing the pointer lets Initialize and the destructor both call this without releasing
        // twice.
        shader->Release();
        shader = nullptr;
    }
    ReleaseTable();
}

// Takes over the code buffer and releases it whether or not the device accepts the program.
void QVPixelShader::Create(ID3DXBuffer* code) {
    const HRESULT result =
        QV.device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader);
    if (FAILED(result)) {
        shader = nullptr;
        ShowRefusal("Invalid Shader!", result);
    }
    code->Release();
}

void QVPixelShader::Initialize() {
    // Comes before the checks, so an unsupported profile or a missing device leaves no old shader
    // behind.
    Release();
    if (!QV.device || !Supported(profile, QV.capabilities.GetPixelShaderProfile()) ||
        kind == QV_SHADER_NONE) {
        return;
    }
    if (kind == QV_SHADER_HLSL) {
        InitializeHLSL();
        return;
    }
    if (ID3DXBuffer* code = Assemble("Pixel Shader Compiler Error")) {
        Create(code);
    }
}

void QVPixelShader::InitializeHLSL() {
    if (ID3DXBuffer* code = CompileHLSL(ProfileText(profile), "HLSL Pixel Shader Compiler Error")) {
        Create(code);
    }
}

float* QVPixelShader::Stage(long index) {
    const QV_PIXEL_SHADER_CONSTANT* constant = Constant(index);
    if (!constant || constant->source != kValueSource) {
        return nullptr;
    }
    if (!RegistersFit(constant->reg, 1)) {
        return nullptr;
    }
    // Points into the array shared through QV, so another shader staging the same register
    // overwrites it.
    float* staged = QV.pixelShaderConstants[constant->reg];
    std::copy(constant->value, constant->value + 4, staged);
    return staged;
}

void QVPixelShader::InitializeConstant(long index) {
    if (const float* staged = Stage(index); staged && QV.device) {
        QV.device->SetPixelShaderConstantF(static_cast<UINT>(Constant(index)->reg), staged, 1);
    }
}

void QVPixelShader::InitializeHLSLConstant(long index) {
    if (const float* staged = Stage(index)) {
        SetHLSLConstant(ConstantName(*Constant(index)).c_str(), staged, 4);
    }
}

void QVPixelShader::SetHLSLConstant(const char* parameter, const float* data, long count) {
    if (!constantTable || !data || !QV.device) {
        return;
    }
    // A parameter the table does not list, such as one the compiler dropped as unused, gives a
    // null handle and is skipped.
    if (D3DXHANDLE handle = constantTable->GetConstantByName(nullptr, parameter)) {
        constantTable->SetFloatArray(QV.device, handle, data, static_cast<UINT>(count));
    }
}

} // namespace Quorvane
