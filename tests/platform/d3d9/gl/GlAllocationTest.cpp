// A frame of a few thousand small draws allocates nothing in the device layer
// once its program and texture exist (the OpenGL driver's own allocations are
// left out): draws from caller memory, draws from buffers filled once, and
// draws that change the texture or a render state in between. Counted
// through the address sanitizer's allocation hooks, so other builds skip it.
#include "tests/platform/d3d9/gl/GlDeviceFixture.h"
#include "tests/support/AllocationCount.h"

TEST_F(GlDeviceTest, AFrameOfSmallDrawsDoesNotAllocate) {
    if (!allocation_count::Available()) {
        GTEST_SKIP() << "allocations are counted in address-sanitizer builds";
    }
    IDirect3DTexture9* textures[2] = {};
    for (IDirect3DTexture9*& texture : textures) {
        device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    }
    IDirect3DVertexBuffer9* corners = nullptr;
    device->CreateVertexBuffer(4 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY, kScreenFvf,
                               D3DPOOL_MANAGED, &corners, nullptr);
    IDirect3DIndexBuffer9* indices = nullptr;
    device->CreateIndexBuffer(6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices,
                              nullptr);
    void* bytes = nullptr;
    corners->Lock(0, 0, &bytes, 0);
    const ScreenVertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                  {2, 0, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                  {2, 2, 0.5f, 1, 0xFFFFFFFF, 1, 1},
                                  {0, 2, 0.5f, 1, 0xFFFFFFFF, 0, 1}};
    std::memcpy(bytes, quad, sizeof quad);
    corners->Unlock();
    indices->Lock(0, 0, &bytes, 0);
    const uint16_t order[6] = {0, 1, 3, 1, 2, 3};
    std::memcpy(bytes, order, sizeof order);
    indices->Unlock();
    const auto frame = [&] {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->BeginScene();
        device->SetFVF(kScreenFvf);
        for (int i = 0; i < 3000; ++i) {
            device->SetTexture(0, textures[i % 100 == 0 ? 1 : 0]);
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, i % 7 == 0);
            const float x = static_cast<float>(i % 60);
            Quad(x, 0, x + 2, 2, 0xFFFFFFFF);
        }
        device->SetStreamSource(0, corners, 0, sizeof(ScreenVertex));
        device->SetIndices(indices);
        for (int i = 0; i < 1000; ++i) {
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    };
    frame();
    frame(); // buffers drawn unchanged are copied on their second frame
    ASSERT_TRUE(allocation_count::Start());
    frame();
    EXPECT_EQ(allocation_count::Stop(), 0u);
    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    for (IUnknown* object :
         {static_cast<IUnknown*>(textures[0]), static_cast<IUnknown*>(textures[1]),
          static_cast<IUnknown*>(corners), static_cast<IUnknown*>(indices)}) {
        object->Release();
    }
}
