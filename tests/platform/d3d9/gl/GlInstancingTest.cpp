// Stream frequencies on the OpenGL device: an indexed draw repeated once per
// instance, the instance stream read once per instance.
#include "tests/platform/d3d9/gl/GlDeviceFixture.h"
#include "tests/platform/d3dx9/CompiledShader.h"

#include <cstring>
#include <tuple>

namespace {

// The quad is 0.2 wide in clip space and lives in stream 0, while stream 1 holds one offset for
// each instance. A single indexed draw must show the quad at three centres, with the clear colour
// left between them.
TEST_F(GlDeviceTest, ThreeInstancesOfAQuadStandInThreePlaces) {
    const char* text = R"(
struct VS_IN { float3 pos : POSITION; float4 offset : TEXCOORD1; };
struct VS_OUT { float4 pos : POSITION; float4 colour : COLOR0; };
VS_OUT main(VS_IN i) {
    VS_OUT o;
    o.pos = float4(i.pos.xy + i.offset.xy, 0.5, 1.0);
    o.colour = float4(1.0, 0.0, 0.0, 1.0);
    return o;
}
)";
    CompiledShader vs(text, "main", "vs_2_0");
    ASSERT_EQ(vs.result, D3D_OK) << vs.errors;
    IDirect3DVertexShader9* vertex = nullptr;
    ASSERT_EQ(device->CreateVertexShader(vs.Function(), &vertex), D3D_OK);
    // Stream 0 supplies the corner and stream 1 the offset. The usage index 1 on the second
    // element is what ties it to TEXCOORD1 in the shader.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {1, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
        D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    const float quad[4][3] = {
        {-0.1f, 0.1f, 0.5f}, {0.1f, 0.1f, 0.5f}, {-0.1f, -0.1f, 0.5f}, {0.1f, -0.1f, 0.5f}};
    const float offsets[3][4] = {{-0.5f, 0, 0, 0}, {0, 0, 0, 0}, {0.5f, 0, 0, 0}};
    // Two triangles share the edge between corners 1 and 2, and both wind clockwise on screen,
    // Direct3D's front face.
    const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    IDirect3DVertexBuffer9* corners = nullptr;
    IDirect3DVertexBuffer9* instances = nullptr;
    IDirect3DIndexBuffer9* index = nullptr;
    device->CreateVertexBuffer(sizeof quad, 0, 0, D3DPOOL_MANAGED, &corners, nullptr);
    device->CreateVertexBuffer(sizeof offsets, 0, 0, D3DPOOL_MANAGED, &instances, nullptr);
    device->CreateIndexBuffer(sizeof indices, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &index, nullptr);
    // The casts give both tuples one type, since the two arrays differ in shape and an initializer
    // list needs equal elements.
    for (const auto& [buffer, bytes, size] :
         {std::tuple{static_cast<IUnknown*>(corners), static_cast<const void*>(quad), sizeof quad},
          std::tuple{static_cast<IUnknown*>(instances), static_cast<const void*>(offsets),
                     sizeof offsets}}) {
        void* out = nullptr;
        auto* vb = static_cast<IDirect3DVertexBuffer9*>(buffer);
        vb->Lock(0, 0, &out, 0);
        std::memcpy(out, bytes, size);
        vb->Unlock();
    }
    void* out = nullptr;
    index->Lock(0, 0, &out, 0);
    std::memcpy(out, indices, sizeof indices);
    index->Unlock();
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetVertexDeclaration(declaration);
    device->SetVertexShader(vertex);
    device->SetStreamSource(0, corners, 0, 12);
    device->SetStreamSource(1, instances, 0, 16);
    // The low bits of the indexed stream give the instance count, here 3. On stream 1 the 1 means
    // the offset advances after each instance, not after each vertex.
    device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 3u);
    device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1u);
    device->SetIndices(index);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    device->BeginScene();
    // The counts describe one instance, 4 vertices and 2 triangles; the repetition comes from the
    // stream frequencies alone.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    device->EndScene();
    const std::vector<uint32_t> pixels = Pixels();
    // An offset of -0.5 puts the centre at (-0.5 + 1) / 2 * 64 = 16, and the others land on 32 and
    // 48. Each quad reaches about 3 pixels to either side, so the columns checked next lie in the
    // gaps.
    for (const UINT x : {16u, 32u, 48u}) {
        EXPECT_EQ(pixels[32 * kSize + x], 0xFF0000u) << x;
    }
    for (const UINT x : {8u, 24u, 40u, 56u}) {
        EXPECT_EQ(pixels[32 * kSize + x], 0x0000FFu) << x;
    }
    // Frequencies go back to 1, the ordinary draw, and the buffers, shader and declaration are
    // unbound before their references are released.
    device->SetStreamSourceFreq(0, 1);
    device->SetStreamSourceFreq(1, 1);
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetStreamSource(1, nullptr, 0, 0);
    device->SetIndices(nullptr);
    device->SetVertexShader(nullptr);
    device->SetVertexDeclaration(nullptr);
    for (IUnknown* held :
         std::initializer_list<IUnknown*>{index, instances, corners, declaration, vertex}) {
        held->Release();
    }
}

} // namespace
