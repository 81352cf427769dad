// The hub of the scene fuzz targets: a 64x64 memory device, fatal errors
// ignored, the log quiet, the hardware pipeline chosen and texture names
// pointed at nothing that could be read.
#pragma once

#include "engine/core/QVEngine.h"

inline void IgnoreFatal(const char*, const char*) {}

inline bool StartFuzzDevice() {
    static IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = params.BackBufferHeight = 64;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    QV.log.logSwitch = 0;
    QV.RegisterErrorHandler(IgnoreFatal);
    QV.texturePath = "/nonexistent-vuxfuzz/";
    QV.settings.pipelineMode = 1;
    return d3d && d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING,
                                    &params, &QV.device) == D3D_OK;
}
