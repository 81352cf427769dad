// The vertex-shader resource: a program text assembled or compiled for its
// profile into a device vertex shader with its vertex declaration, and the
// constants it computes before each draw from the engine's state, chosen by
// each constant's source id (transforms, lights, camera, material, fog,
// viewport, clocks, mouse, random numbers).
#pragma once

#include "engine/render/QVShader.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>

namespace Quorvane {

class QVVertexShader : public QVShader {
public:
    QVVertexShader() = default;
    ~QVVertexShader() override;

    // Makes the device shader and the declaration of the elements: nothing
    // for null elements, a profile above the device's or a program of kind
    // 1; a message box on failure.
    void Initialize(const D3DVERTEXELEMENT9* elements);
    void InitializeHLSL(const D3DVERTEXELEMENT9* elements);
    // Computes the constant's value from its source into the staging
    // registers and sends it; the shader's matrices are refreshed from the
    // device's transforms first, whatever the index.
    void InitializeConstant(long index);
    void SetConstant(const QV_VERTEX_SHADER_CONSTANT* constant, const float* data, long count);
    void SetHLSLConstant(const char* parameter, const float* data, long count);
    static const char* ProfileText(int32_t profile);

    IDirect3DVertexDeclaration9* declaration = nullptr;
    int32_t declarationSize = 0;
    // The low four bits name a built-in declaration (texture sets).
    int32_t declarationId = 0;
    int32_t extraSize = 0;
    IDirect3DVertexShader9* shader = nullptr;
    // Owned texts (QVEngine::malloc): the declaration's text form and a
    // further text of the model file, kept as it came.
    char* declarationText = nullptr;
    char* extraText = nullptr;
    // Seconds after which the time sources start again from 0.
    float timeCyclePeriod = 120.0f;
    D3DXMATRIX world;
    D3DXMATRIX view;
    D3DXMATRIX projection;
    D3DXMATRIX scratch;

private:
    void Release();
    // Shader and declaration from the code (released), with hardware vertex
    // processing.
    void Create(ID3DXBuffer* code, const D3DVERTEXELEMENT9* elements);
    // Writes the source's value over `out`, leaving what it does not compute.
    void ComputeSource(const QV_VERTEX_SHADER_CONSTANT& constant, float* out, bool transpose);
};

} // namespace Quorvane
