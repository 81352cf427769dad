/*
 * Checks how an open memory device behaves call by call: the call log, draw checks, state
 * defaults, loss and reset, scripted results and render targets. Open gives the memory device
 * behind the fixture's device, so a test can drive the public interface and then inspect or steer
 * the other side. Loss follows a fixed path: lost, then ready for reset, then usable once a reset
 * succeeds. Draws need a scene and bound buffers large enough for them. References matter
 * throughout, because a held default-pool object blocks a reset.
 */
#include "platform/d3d9/memory/MemoryObject.h"
#include "tests/platform/d3d9/MemoryDeviceFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// Buffers, surfaces and null alike: each memory object has its own number.
TEST_F(MemoryDeviceTest, ObjectIdsNameEachMemoryObject) {
    Open();
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(96, 0, D3DFVF_XYZ, D3DPOOL_MANAGED, &vertices, nullptr),
              D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr),
              D3D_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                  &surface, nullptr),
              D3D_OK);
    const uint32_t ids[] = {plat::memd3d::ObjectId(vertices), plat::memd3d::ObjectId(indices),
                            plat::memd3d::ObjectId(surface)};
    // Null has the number 0, so real objects must have other numbers.
    EXPECT_EQ(plat::memd3d::ObjectId(nullptr), 0u);
    EXPECT_NE(ids[0], 0u);
    EXPECT_NE(ids[1], 0u);
    EXPECT_NE(ids[2], 0u);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    // Both buffers are still bound when the test releases them below, so the device cannot rely on
    // the caller's references.
    EXPECT_EQ(device->SetIndices(indices), D3D_OK);
    EXPECT_EQ(device->SetStreamSource(0, vertices, 0, 12), D3D_OK);
    surface->Release();
    indices->Release();
    vertices->Release();
}

TEST_F(MemoryDeviceTest, TheCallLogRecordsStatesAndDrawsInOrder) {
    auto& memory = Open();
    IDirect3DVertexBuffer9* buffer = nullptr;
    device->CreateVertexBuffer(3 * 32, 0, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, D3DPOOL_MANAGED, &buffer,
                               nullptr);
    // Object numbers depend on what was created before, so the expected text is built from the
    // real one.
    const std::string id = std::to_string(plat::memd3d::ObjectId(buffer));
    // Drops the entries from opening the device and creating the buffer; the list below then
    // starts with the first state call.
    memory.Log().Clear();

    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    device->SetSamplerState(2, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->BeginScene();
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->SetStreamSource(0, buffer, 0, 32);
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
    // Eight floats make one vertex of 32 bytes, so the fourth vertex starts at float 24.
    float quad[4 * 8] = {};
    quad[3 * 8] = 42.0f; // the fourth vertex's x
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, 32);
    device->EndScene();

    // The log writes enum values as plain numbers: D3DRS_CULLMODE is 22 and D3DCULL_NONE is 1. The
    // vertex format is 0x004 | 0x040, which is 68. Vertex data from caller memory is not part of
    // the text.
    EXPECT_EQ(
        memory.Log().Texts(),
        (Texts{"SetRenderState(22,1)", "SetTextureStageState(1,11,1)", "SetSamplerState(2,6,2)",
               "BeginScene()", "SetFVF(68)", "SetStreamSource(0,#" + id + ",0,32)",
               "DrawPrimitive(4,0,1)", "DrawPrimitiveUP(6,2,32)", "EndScene()"}));
    EXPECT_EQ(memory.Log().Count("SetRenderState"), 1u);
    // The fan is the eighth call, index 7. Its vertices are copied into the log, so they can be
    // examined after the draw: two fan triangles use 2 + 2 vertices, or 128 bytes.
    const auto& fan = memory.Log().Calls()[7];
    ASSERT_EQ(fan.vertices.size(), sizeof quad); // four vertices of a two-triangle fan
    float x = 0.0f;
    std::memcpy(&x, fan.vertices.data() + 3 * 32, sizeof x);
    EXPECT_EQ(x, 42.0f);
    DWORD cull = 0;
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_NONE));
    // Drawing from caller memory leaves stream 0 unbound.
    IDirect3DVertexBuffer9* stream = buffer;
    // The outputs start with values other than the expected ones, so the call has to write them.
    UINT offset = 1, stride = 1;
    device->GetStreamSource(0, &stream, &offset, &stride);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(stride, 0u);
    buffer->Release();
}

TEST_F(MemoryDeviceTest, DrawsAreCheckedAgainstTheSceneAndTheBoundBuffers) {
    Open();
    IDirect3DVertexBuffer9* vertices = nullptr;
    // Room for exactly four vertices of 12 bytes; the index buffer below holds exactly six 16-bit
    // indices. The draws that follow either just fit or run over.
    device->CreateVertexBuffer(4 * 12, 0, D3DFVF_XYZ, D3DPOOL_MANAGED, &vertices, nullptr);
    IDirect3DIndexBuffer9* indices = nullptr;
    device->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr);
    const float one[12] = {};
    // No scene has begun, so even a draw that needs no buffers is refused.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, one, 12), D3DERR_INVALIDCALL);
    device->BeginScene();
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL); // no stream
    device->SetStreamSource(0, vertices, 0, 12);
    // Two strip triangles take 2 + 2 vertices and fill the buffer. Starting at vertex 1 would need
    // a fifth, so the next draw fails.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2),
              D3DERR_INVALIDCALL); // no indices
    device->SetIndices(indices);
    // Two listed triangles read 2 * 3 indices, the whole buffer.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    const uint16_t list[] = {0, 0, 0};
    EXPECT_EQ(
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 1, 1, list, D3DFMT_INDEX16, one, 12),
        D3D_OK);
    // Three 16-bit indices are logged as 6 bytes.
    EXPECT_EQ(plat::memd3d::AsMemoryDevice(device)->Log().Calls().back().indices.size(), 6u);
    // The draw from memory also unbound the stream. Binding it again leaves the missing indices as
    // the only reason for the next failure.
    device->SetStreamSource(0, vertices, 0, 12);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2),
              D3DERR_INVALIDCALL); // the draw from memory unbound the indices
    device->SetIndices(indices);
    // Starting at index 3 and reading six would end at 9, beyond the six available.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 3, 2), D3DERR_INVALIDCALL);
    // Scenes do not nest, and a frame cannot be presented before EndScene.
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    device->EndScene();
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    vertices->Release();
    indices->Release();
}

TEST_F(MemoryDeviceTest, StatesStartAtTheirDefaultsAndReadBack) {
    Open();
    struct Case {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } const defaults[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},     {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_LIGHTING, TRUE},          {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_COLORWRITEENABLE, 0xF},   {D3DRS_FOGEND, 0x3F800000},
        {D3DRS_STENCILMASK, 0xFFFFFFFF}, {D3DRS_ALPHABLENDENABLE, FALSE},
    };
    for (const Case& c : defaults) {
        // A filler value makes the check fail if the call succeeds without writing anything.
        DWORD value = 0xDEADBEEF;
        ASSERT_EQ(device->GetRenderState(c.state, &value), D3D_OK);
        EXPECT_EQ(value, c.value) << "render state " << c.state;
    }
    DWORD value = 0;
    device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_MODULATE));
    // The default texture coordinate set of a stage is the stage's own number.
    device->GetTextureStageState(3, D3DTSS_TEXCOORDINDEX, &value);
    EXPECT_EQ(value, 3u);
    device->GetSamplerState(5, D3DSAMP_ADDRESSU, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTADDRESS_WRAP));
    // Stages run from 0 to 7, so 8 is the first one refused.
    EXPECT_EQ(device->GetTextureStageState(8, D3DTSS_COLOROP, &value), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(D3DRS_STATE_LIMIT), 1),
              D3DERR_INVALIDCALL);

    D3DMATRIX world{};
    world._41 = 5.0f;
    device->SetTransform(D3DTS_WORLD, &world);
    D3DMATRIX read{};
    device->GetTransform(D3DTS_WORLD, &read);
    EXPECT_EQ(read._41, 5.0f);
    device->GetTransform(D3DTS_VIEW, &read);
    EXPECT_EQ(read._11, 1.0f); // never set: identity
    const float constants[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Each register takes four floats: register 10 gets 1 to 4 and register 11 gets 5 to 8, so the
    // last float read from 11 is 8.
    EXPECT_EQ(device->SetVertexShaderConstantF(10, constants, 2), D3D_OK);
    float back[4] = {};
    device->GetVertexShaderConstantF(11, back, 1);
    EXPECT_EQ(back[3], 8.0f);
    // Two registers from 223 would also write 224. The whole range is checked, not just its start.
    EXPECT_EQ(device->SetPixelShaderConstantF(223, constants, 2), D3DERR_INVALIDCALL);
    BOOL enabled = FALSE;
    // A light can be switched on without having been given any properties first.
    device->LightEnable(3, TRUE);
    device->GetLightEnable(3, &enabled);
    EXPECT_TRUE(enabled);
}

// SetFVF and SetVertexDeclaration are two ways to describe the same vertices, and the later call
// wins. If the declaration stayed bound, a draw could read vertices by the old layout.
TEST_F(MemoryDeviceTest, AVertexFormatTakesThePlaceOfTheDeclaration) {
    Open();
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    ASSERT_EQ(device->SetVertexDeclaration(declaration), D3D_OK);
    IDirect3DVertexDeclaration9* bound = nullptr;
    device->GetVertexDeclaration(&bound);
    EXPECT_EQ(bound, declaration);
    // GetVertexDeclaration adds a reference, which is released before the pointer is used again.
    bound->Release();
    ASSERT_EQ(device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), D3D_OK);
    device->GetVertexDeclaration(&bound);
    EXPECT_EQ(bound, nullptr);
    DWORD fvf = 0;
    device->GetFVF(&fvf);
    EXPECT_EQ(fvf, static_cast<DWORD>(D3DFVF_XYZRHW | D3DFVF_DIFFUSE));
    declaration->Release();
}

TEST_F(MemoryDeviceTest, ALostDeviceResetsOnlyOnceDefaultPoolResourcesAreReleased) {
    auto& memory = Open();
    IDirect3DTexture9* renderTexture = nullptr;
    ASSERT_EQ(device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &renderTexture, nullptr),
              D3D_OK);
    IDirect3DTexture9* managed = nullptr;
    device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr);
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    device->SetTexture(0, renderTexture);
    // The count covers the render texture and the held back buffer. The managed texture does not
    // count, as managed resources survive a reset.
    EXPECT_EQ(memory.LiveDefaultObjects(), 2u);

    // The argument is how many cooperative level checks still report the loss. The first check
    // answers lost and the second says the device can be reset; the Present in between does not
    // use one up.
    memory.LoseDevice(1);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS params = Windowed(800, 600);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL); // texture and back buffer held
    // A refused reset leaves the device waiting, so the caller may release more and try again.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    renderTexture->Release(); // still bound, but no longer the caller's
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL); // the back buffer is held
    back->Release();
    // The texture is still bound, but a reference held by the device alone does not count against
    // the reset.
    EXPECT_EQ(memory.LiveDefaultObjects(), 0u);
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    // The reset put the states back and unbound the texture; managed ones survive.
    IDirect3DBaseTexture9* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(managed->LockRect(0, &locked, nullptr, 0), D3D_OK);
    managed->UnlockRect(0);
    managed->Release();
    // Refused resets are logged as well, so all three attempts appear.
    EXPECT_EQ(memory.Log().Texts("Reset"),
              (Texts{"Reset(800,600,22,1)", "Reset(800,600,22,1)", "Reset(800,600,22,1)"}));
}

TEST_F(MemoryDeviceTest, ResetWhileStillLostReportsTheLoss) {
    auto& memory = Open();
    memory.LoseDevice(2);
    D3DPRESENT_PARAMETERS params = Windowed(640, 480);
    // A reset during the loss fails and does not use up one of the two lost answers, which still
    // follow below.
    EXPECT_EQ(device->Reset(&params), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    IDirect3DSurface9* back = nullptr;
    // The back buffer is fetched after the reset because the old one belongs to the former size.
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 640u); // the new size
    back->Release();
}

// Scripted results wait in a separate queue for each call and are returned in order. They replace
// the answer without losing the device: after two scripted failures, Present works normally.
TEST_F(MemoryDeviceTest, ScriptedResultsComeFirstInOrder) {
    auto& memory = Open();
    memory.ScriptPresent(D3DERR_DEVICELOST);
    memory.ScriptPresent(D3DERR_DRIVERINTERNALERROR);
    memory.ScriptCooperativeLevel(D3DERR_DEVICENOTRESET);
    memory.ScriptReset(D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DRIVERINTERNALERROR);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    D3DPRESENT_PARAMETERS params = Windowed(800, 600);
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    // The scripted level was used up above, so this answer comes from the device itself. A failed
    // reset puts it into the waiting state even though it was never really lost, and only a
    // successful reset ends that.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET); // a failed reset
    EXPECT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(MemoryDeviceTest, RenderTargetsAndDepthSurfacesSwapAndComeBack) {
    Open();
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(128, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                          &texture, nullptr);
    IDirect3DSurface9* level = nullptr;
    texture->GetSurfaceLevel(0, &level);
    IDirect3DSurface9* savedDepth = nullptr;
    // The current depth surface is saved with its own reference, so it stays alive while nothing
    // is bound.
    ASSERT_EQ(device->GetDepthStencilSurface(&savedDepth), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, level), D3D_OK);
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 128u); // the viewport follows a new target
    // Target 0 must be a surface, while null simply switches off a further target.
    EXPECT_EQ(device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetRenderTarget(1, nullptr), D3D_OK);
    device->SetDepthStencilSurface(nullptr);
    // Clearing depth needs a depth surface, so the call is refused rather than ignored.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    device->SetDepthStencilSurface(savedDepth);
    // The device has the surface bound again, so the saved reference can go.
    savedDepth->Release();
    IDirect3DSurface9* current = nullptr;
    device->GetRenderTarget(0, &current);
    // GetRenderTarget must return the very surface that was set, with a reference that is released
    // next.
    EXPECT_EQ(current, level);
    current->Release();
    level->Release();
    texture->Release();
}

} // namespace
