// The pixel-shader resource: a program text assembled or compiled for its
// profile into a device pixel shader, and the constants it sets before each
// draw from their own values.
#pragma once

#include "engine/render/QVShader.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>

namespace Quorvane {

// Pixel profiles: "ps_1_1" ... "ps_3_sw" as numbered by the model files.
inline constexpr int32_t kDefaultPixelProfile = 4; // "ps_2_0"

class QVPixelShader : public QVShader {
public:
    QVPixelShader() { profile = kDefaultPixelProfile; }
    ~QVPixelShader() override { Release(); }

    // Makes the device shader from the source: nothing for a profile above
    // the device's or a program of kind 1; a message box on failure.
    void Initialize();
    void InitializeHLSL();
    // Constants of source 1 go to their register (assembly) or parameter
    // (high level); anything else is skipped.
    void InitializeConstant(long index);
    void InitializeHLSLConstant(long index);
    void SetHLSLConstant(const char* parameter, const float* data, long count);
    static const char* ProfileText(int32_t profile);

    // Supplied by the model file and kept.
    int32_t formatCode = 0;
    IDirect3DPixelShader9* shader = nullptr;

private:
    void Release();
    void Create(ID3DXBuffer* code);
    // Stages the record's value; null when it is not of source 1 or its
    // register lies outside the staging array.
    float* Stage(long index);
};

} // namespace Quorvane
