// A memory Direct3D object and a windowed 800x600 device made from a script
// the test may change first; the default script is put back afterwards.
#pragma once

#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/memory/MemoryDevice.h"
#include "platform/d3d9/memory/MemoryScript.h"

#include <gtest/gtest.h>

// Holds what the tests share: Script() edits the pending script, Open() or Create() then builds
// the Direct3D object and the device, and TearDown() releases both. Script changes belong before
// that creation, which is when the script is used. The pointers d3d and device each own one
// reference, while resources made by a test are its own to release.
class MemoryDeviceTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Either pointer is still null if the test never got as far as creating it.
        if (device) {
            device->Release();
        }
        if (d3d) {
            d3d->Release();
        }
        // The script outlives the fixture object, so a change left in place would reach the next
        // test.
        plat::memd3d::NextDirect3DScript() = plat::memd3d::Direct3DScript::Default();
    }

    plat::memd3d::Direct3DScript& Script() { return plat::memd3d::NextDirect3DScript(); }

    static D3DPRESENT_PARAMETERS Windowed(UINT width, UINT height) {
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = width;
        params.BackBufferHeight = height;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.Windowed = TRUE;
        params.EnableAutoDepthStencil = TRUE;
        params.AutoDepthStencilFormat = D3DFMT_D24S8;
        // Lets tests lock the back buffer and read its pixels directly.
        params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        return params;
    }

    HRESULT Create(D3DPRESENT_PARAMETERS params) {
        if (!d3d) {
            d3d = Direct3DCreate9(D3D_SDK_VERSION);
        }
        // CreateDevice takes a writable pointer and may fill in fields, so it gets the fixture's
        // own copy.
        presented = params;
        return d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING,
                                 &presented, &device);
    }

    // Creates the standard device and clears its log.
    plat::memd3d::MemoryDevice& Open() {
        EXPECT_EQ(Create(Windowed(800, 600)), D3D_OK);
        auto* memory = plat::memd3d::AsMemoryDevice(device);
        memory->Log().Clear();
        return *memory;
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS presented{};
};
