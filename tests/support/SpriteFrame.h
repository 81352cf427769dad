// What the sprite pixel tests share: reading the device's back buffer as
// 0xRRGGBB pixels, rows top first, and putting the engine back after a test
// that drew sprites (graphics freed, camera and viewport cleared, resources
// deleted, the pipeline reset).
#pragma once

#include "engine/core/QVEngine.h"
#include "game/map/SpriteTables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

inline std::vector<uint32_t> BackBufferPixels(int32_t size) {
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    QV.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    QV.device->CreateOffscreenPlainSurface(size, size, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                           nullptr);
    EXPECT_EQ(QV.device->GetRenderTargetData(back, copy), D3D_OK);
    D3DLOCKED_RECT locked{};
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    std::vector<uint32_t> out(static_cast<size_t>(size * size));
    for (int32_t y = 0; y < size; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (int32_t x = 0; x < size; ++x)
            out[static_cast<size_t>(y * size + x)] = row[x] & 0xFFFFFF;
    }
    copy->UnlockRect();
    copy->Release();
    back->Release();
    return out;
}

inline void ReleaseSpriteEngine() {
    FreeGraphics();
    QV.gameEngine.camera = nullptr;
    QV.activeCamera = nullptr;
    QV.activeViewport = nullptr;
    QV.spriteEffectOn = 0;
    QV.DeleteAllResource(Quorvane::QV_RESOURCE_ENTITY);
    QV.DeleteAllResource(Quorvane::QV_RESOURCE_OBJECT);
    QV.DeleteAllResource(Quorvane::QV_RESOURCE_MATERIAL);
    QV.DeleteAllResource(Quorvane::QV_RESOURCE_TEXTURE);
    QV.alphaElementCount = 0;
    QV.gameEngine.RegisterRenderStagingFunction(nullptr);
    QV.settings.pipelineMode = 1;
}
