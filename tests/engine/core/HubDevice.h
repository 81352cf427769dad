// A 64x64 windowed memory device put on the hub for tests that draw without
// starting the hub; released again when the object goes.
#pragma once

#include "engine/core/QVEngine.h"

class HubDevice {
public:
    explicit HubDevice(DWORD vertexProcessing) : d3d_(Direct3DCreate9(D3D_SDK_VERSION)) {
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = 64;
        params.BackBufferHeight = 64;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.Windowed = TRUE;
        created_ = d3d_ && d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, vertexProcessing, &params,
                                              &QV.device) == D3D_OK;
        if (created_) {
            EnumerateTextureFormats();
        }
    }
    ~HubDevice() {
        if (created_) {
            QV.device->Release();
            QV.device = nullptr;
        }
        if (d3d_)
            d3d_->Release();
    }
    HubDevice(const HubDevice&) = delete;
    HubDevice& operator=(const HubDevice&) = delete;

    bool Created() const { return created_; }

private:
    // The hub's texture-format list as a started hub has it, so that textures
    // get the formats the device offers.
    void EnumerateTextureFormats() {
        IDirect3D9* const hubD3D = QV.d3d;
        const Quorvane::QVCurrentMode mode = QV.currentMode;
        const D3DDEVTYPE type = QV.devices[QV.deviceIndex].type;
        QV.d3d = d3d_;
        QV.currentMode.format = D3DFMT_X8R8G8B8;
        QV.devices[QV.deviceIndex].type = D3DDEVTYPE_HAL;
        QV.D3D_EnumTextureFormats();
        QV.d3d = hubD3D;
        QV.currentMode = mode;
        QV.devices[QV.deviceIndex].type = type;
    }

    IDirect3D9* d3d_;
    bool created_ = false;
};

// The hub reads the device's states and takes it for one that transforms in
// hardware and runs 2.0 vertex shaders, with its streams set up afresh.
inline void UseHardwareTransform() {
    QV.GetDeviceStates(QV.device);
    QV.capabilities.hardwareTransform = 1;
    QV.capabilities.vertexShaderVersion = static_cast<int32_t>(D3DVS_VERSION(2, 0));
    QV.softwareVertexProcessing = -1;
    QV.InitializeStreams();
}
