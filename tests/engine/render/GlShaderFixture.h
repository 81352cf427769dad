// Shader drawing on the OpenGL device: the hub told of a device with vertex
// shaders 2.0 and pixel shaders, identity view and projection, and helpers
// that fill a vertex and index buffer pair (two triangles per four vertices)
// and compile a high-level vertex shader with its declaration.
#pragma once

#include "GlPipelineFixture.h"
#include "ShaderFixture.h"

#include <cstring>
#include <vector>

// A white two-bone palette shader: each vertex placed by the palette rows of
// its first bone index, from register 12 on; and its declaration.
constexpr const char* kTwoBonePalette = R"(
float4x3 Bones[2] : register(c12);
float4 main(float3 p : POSITION, float4 bone : BLENDINDICES, out float4 colour : COLOR0) : POSITION {
    colour = float4(1, 1, 1, 1);
    return float4(mul(float4(p, 1.0), Bones[(int)bone.x]), 1.0);
}
)";
constexpr const char* kTwoBoneDeclaration = "DX_STREAM 0\n"
                                            "TYPE_FLOAT3 METHOD_DEFAULT USAGE_POSITION 0\n"
                                            "TYPE_UBYTE4 METHOD_DEFAULT USAGE_BLENDINDICES 0\nEND";

// A position and the bone it follows.
struct BoneVertex {
    float x, y, z;
    uint8_t bone[4];
};

class GlShaderTest : public GlHubPipelineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GlHubPipelineTest::SetUp());
        QV.capabilities.hardwareTransform = 1;
        QV.capabilities.vertexShaderVersion = static_cast<int32_t>(D3DVS_VERSION(2, 0));
        QV.capabilities.vertexShaderProfile = 1;
        QV.capabilities.pixelShaderProfile = 4;
        QV.softwareVertexProcessing = -1;
        QV.InitializeStreams();
        D3DXMatrixIdentity(&QV.viewTransform);
        D3DXMatrixIdentity(&QV.projectionTransform);
    }
    void TearDown() override {
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        QV.InitializeStreams();
        QV.deformedMesh = nullptr;
        QV.skinningBones = nullptr;
        GlHubPipelineTest::TearDown();
    }

    template <class Vertex>
    void FillBuffer(Quorvane::QVVertexBuffer* buffer, const std::vector<Vertex>& vertices) {
        buffer->vertexStride = sizeof(Vertex);
        buffer->vertexCount = static_cast<int32_t>(vertices.size());
        buffer->indexCount = buffer->vertexCount / 4 * 6;
        buffer->fvf = 1; // described by the shader's declaration
        ASSERT_EQ(device->CreateVertexBuffer(static_cast<UINT>(sizeof(Vertex) * vertices.size()), 0,
                                             0, D3DPOOL_MANAGED, &buffer->vertexBuffer, nullptr),
                  D3D_OK);
        ASSERT_EQ(device->CreateIndexBuffer(static_cast<UINT>(buffer->indexCount * 2), 0,
                                            D3DFMT_INDEX16, D3DPOOL_MANAGED, &buffer->indexBuffer,
                                            nullptr),
                  D3D_OK);
        std::memcpy(QV.LockVertexBuffer(buffer->vertexBuffer), vertices.data(),
                    sizeof(Vertex) * vertices.size());
        QV.UnlockVertexBuffer(buffer->vertexBuffer);
        auto* index = static_cast<uint16_t*>(QV.LockIndexBuffer(buffer->indexBuffer, 0));
        const uint16_t order[6] = {0, 1, 2, 2, 1, 3};
        for (int32_t quad = 0; quad < buffer->vertexCount / 4; ++quad) {
            for (int k = 0; k < 6; ++k) {
                index[6 * quad + k] = static_cast<uint16_t>(4 * quad + order[k]);
            }
        }
        QV.UnlockIndexBuffer(buffer->indexBuffer);
    }

    // The high-level vertex shader of the text with a declaration of the
    // text's form.
    void Compile(Quorvane::QVVertexShader& shader, const char* text, const char* declaration) {
        shader.kind = Quorvane::QV_SHADER_HLSL;
        SetShaderSource(shader, text);
        shader.profile = 1;
        D3DVERTEXELEMENT9 elements[Quorvane::kMaxDeclElements];
        ASSERT_TRUE(QV.ParseVertexDecl(declaration, elements));
        shader.Initialize(elements);
        ASSERT_NE(shader.shader, nullptr);
        ASSERT_NE(shader.declaration, nullptr);
    }
};
