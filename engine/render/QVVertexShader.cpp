// Compiling a vertex shader and sending its constants.
#include "engine/render/QVVertexShader.h"

#include "engine/core/QVEngine.h"
#include "engine/render/QVShaderSources.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Quorvane {
namespace {

// Indexed by the shader's profile value, so the order must not change; 0 and 2 both give vs_1_1.
constexpr const char* kProfiles[] = {"vs_1_1", "vs_2_0", "vs_1_1", "vs_2_sw", "vs_3_0", "vs_3_sw"};

} // namespace

const char* QVVertexShader::ProfileText(int32_t value) {
    return value >= 0 && value < static_cast<int32_t>(std::size(kProfiles)) ? kProfiles[value]
                                                                            : kProfiles[0];
}

// The texts go back through QV.free, so the engine object must still exist when a shader is
// destroyed.
QVVertexShader::~QVVertexShader() {
    Release();
    QV.free(declarationText);
    QV.free(extraText);
}

// Clears each pointer after giving up its reference, so it can run repeatedly: at the start of
// every Initialize and again in the destructor.
void QVVertexShader::Release() {
    if (shader) {
        shader->Release();
        shader = nullptr;
    }
    if (declaration) {
        declaration->Release();
        declaration = nullptr;
    }
    ReleaseTable();
}

// Takes over the code buffer and releases it whether or not the shader could be made; the device
// keeps its own copy of the program. The old shader and declaration must be gone already, since
// both pointers are overwritten.
void QVVertexShader::Create(ID3DXBuffer* code, const D3DVERTEXELEMENT9* elements) {
    QV.SetVertexProcessing(1, 0);
    HRESULT result =
        QV.device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader);
    code->Release();
    if (FAILED(result)) {
        shader = nullptr;
        ShowRefusal("Invalid Shader!", result);
    }
    // The declaration is attempted even after the shader was refused, so either one can be null on
    // its own. The device reads the elements up to the end marker, so they must have one.
    result = QV.device->CreateVertexDeclaration(elements, &declaration);
    if (FAILED(result)) {
        declaration = nullptr;
        ShowRefusal("Invalid Shader Declaration!", result);
    }
}

void QVVertexShader::Initialize(const D3DVERTEXELEMENT9* elements) {
    // Comes before the checks, so a call that builds nothing also leaves no earlier shader behind.
    Release();
    if (!elements || !QV.device || !Supported(profile, QV.capabilities.GetVertexShaderProfile()) ||
        kind == QV_SHADER_NONE) {
        return;
    }
    if (kind == QV_SHADER_HLSL) {
        InitializeHLSL(elements);
        return;
    }
    if (ID3DXBuffer* code = Assemble("Vertex Shader Compiler Error")) {
        Create(code, elements);
    }
}

void QVVertexShader::InitializeHLSL(const D3DVERTEXELEMENT9* elements) {
    if (ID3DXBuffer* code =
            CompileHLSL(ProfileText(profile), "HLSL Vertex Shader Compiler Error")) {
        Create(code, elements);
    }
}

void QVVertexShader::InitializeConstant(long index) {
    world = QV.worldTransform;
    view = QV.viewTransform;
    projection = QV.projectionTransform;
    const QV_VERTEX_SHADER_CONSTANT* constant = Constant(index);
    if (!constant) {
        return;
    }
    const long floats = SourceFloats(constant->source);
    if (floats == 0) {
        return;
    }
    // The register check comes before the staging array is indexed, because a value can run over
    // several registers: a matrix takes 16 / 4 = 4, the palette rows 12 / 4 = 3.
    if (!RegistersFit(constant->reg, floats / 4)) {
        return;
    }
    // The staging registers belong to the engine and are shared between shaders, so floats that a
    // source does not write are sent as the last writer left them. A light source, for instance,
    // leaves the fourth float alone.
    float* staged = QV.vertexShaderConstants[constant->reg];
    // Shader registers take a matrix by columns, hence the transposing for values sent by
    // register. A named HLSL constant goes through the constant table, whose SetMatrix does that
    // arranging itself.
    const bool transpose = kind != QV_SHADER_HLSL || constant->name[0] == '\0';
    ComputeSource(*constant, staged, transpose);
    SetConstant(constant, staged, floats);
}

// The order of the tests matters: SourceMatrix returns false for an id that is not a matrix, and
// only then is SourceVector asked. The palette rows are left out of both, so what is already
// staged goes out.
void QVVertexShader::ComputeSource(const QV_VERTEX_SHADER_CONSTANT& constant, float* out,
                                   bool transpose) {
    const int32_t source = constant.source;
    if (source >= 1 && source < kSourceRecordValue) {
        SourceLight(source, out);
    } else if (source == kSourceRecordValue) {
        std::copy(constant.value, constant.value + 4, out);
    } else if (source != kSourcePaletteRows &&
               !SourceMatrix(source, {world, view, projection, scratch}, transpose, out)) {
        SourceVector(source, timeCyclePeriod, out);
    }
}

// The count is in floats and should be a multiple of 4 when sending by register, since the
// division drops any remainder. With a name in an HLSL program the register number is not used for
// sending.
void QVVertexShader::SetConstant(const QV_VERTEX_SHADER_CONSTANT* constant, const float* data,
                                 long count) {
    if (!QV.device || kind == QV_SHADER_NONE) {
        return;
    }
    if (kind == QV_SHADER_HLSL && constant->name[0] != '\0') {
        SetHLSLConstant(ConstantName(*constant).c_str(), data, count);
        return;
    }
    QV.device->SetVertexShaderConstantF(static_cast<UINT>(constant->reg), data,
                                        static_cast<UINT>(count / 4));
}

void QVVertexShader::SetHLSLConstant(const char* parameter, const float* data, long count) {
    if (!constantTable || !data || !QV.device) {
        return;
    }
    // The compiler leaves constants the program does not use out of the table, so a missing name
    // is normal and passes silently.
    D3DXHANDLE handle = constantTable->GetConstantByName(nullptr, parameter);
    if (!handle) {
        return;
    }
    // The number of floats alone picks the setter: 16 is taken as a matrix, 4 as a vector, 1 as a
    // scalar, and other counts, such as the 12 of the palette rows, go as a float array.
    switch (count) {
    case 16: {
        D3DXMATRIX matrix;
        std::memcpy(&matrix.m[0][0], data, sizeof matrix.m);
        constantTable->SetMatrix(QV.device, handle, &matrix);
        break;
    }
    case 4: {
        const D3DXVECTOR4 vector(data[0], data[1], data[2], data[3]);
        constantTable->SetVector(QV.device, handle, &vector);
        break;
    }
    case 1:
        constantTable->SetFloat(QV.device, handle, data[0]);
        break;
    default:
        constantTable->SetFloatArray(QV.device, handle, data, static_cast<UINT>(count));
        break;
    }
}

} // namespace Quorvane
