// Showing the float shadow map on screen, a debugging aid of the split
// engine: a pre-transformed quad over the top-left quarter of the viewport,
// drawn with a pixel shader that spreads the map's red over every channel.
#include "engine/core/QVEngine.h"
#include "engine/render/QVPixelShader.h"
#include "engine/scene/QVShadowMapEngine.h"

#include <cstring>

namespace Quorvane {
namespace {

// Puts the shadow map on screen so that its contents can be looked at directly. Initialize makes
// the quad and the shader once, and only when the map is a float texture; DisplayEndResult then
// binds both together with the map from GetDepthTexture and draws a two-triangle strip. The quad's
// corners are worked out from the viewport active at creation, so a later change of viewport size
// does not reach them. ReleaseDisplay, called from Close, gives both objects back.
constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;
// Six floats per vertex: x, y, z and rhw, then u and v. 6 x 4 is 24 bytes, so the four vertices
// take 96; the rows in CreateFullVB must keep this layout.
constexpr UINT kQuadStride = 24;
constexpr UINT kQuadBytes = 4 * kQuadStride;
constexpr char kShowMapProgram[] = "ps_2_0\n"
                                   "dcl t0.xy\n"
                                   "dcl_2d s0\n"
                                   "texld r0, t0, s0\n"
                                   "mov r0, r0.xxxx\n"
                                   "mov oC0, r0\n";

void Filter(DWORD filter) {
    QV.SetSamplerState(0, D3DSAMP_MINFILTER, filter);
    QV.SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
}

} // namespace

void QVShadowMapEngine::MakeVertexBuffers() {
    if (!QV.device) {
        return;
    }
    // The managed pool lets Direct3D restore the buffer after a device reset, so the quad need not
    // be filled again.
    const HRESULT hr = QV.device->CreateVertexBuffer(kQuadBytes, D3DUSAGE_WRITEONLY, kQuadFvf,
                                                     D3DPOOL_MANAGED, &displayQuad, nullptr);
    if (FAILED(hr)) {
        QV.LogMessage(QV_LOG_ERROR, "Shadow map display quad: %s", QV.GetErrorString(hr));
        displayQuad = nullptr;
        return;
    }
    CreateFullVB();
}

void QVShadowMapEngine::CreateFullVB() {
    void* data = nullptr;
    if (!displayQuad || !QV.activeViewport || FAILED(displayQuad->Lock(0, kQuadBytes, &data, 0))) {
        return;
    }
    const float w = QV.activeViewport->width;
    const float h = QV.activeViewport->height;
    // Strip order is bottom left, top left, bottom right, top right, which makes the first
    // triangle clockwise on screen. An 800 x 600 viewport gives x from 0 to 400 and y from 0 to
    // 300. Screen y grows downwards, so v = 1 belongs to the bottom row.
    const float quad[4][6] = {{0.0f, h / 2.0f, 0.5f, 1.0f, 0.0f, 1.0f},
                              {0.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f},
                              {w / 2.0f, h / 2.0f, 0.5f, 1.0f, 1.0f, 1.0f},
                              {w / 2.0f, 0.0f, 0.5f, 1.0f, 1.0f, 0.0f}};
    std::memcpy(data, quad, sizeof quad);
    displayQuad->Unlock();
}

void QVShadowMapEngine::Make_ShowShadowMapPS() {
    displayShader =
        static_cast<QVPixelShader*>(QV.CreateResource("PS_SHOWSHADOWMAP", QV_RESOURCE_PIXELSHADER));
    if (!displayShader) {
        return;
    }
    // The allocator logs a failure itself.
    auto* text = static_cast<char*>(QV.malloc(static_cast<int32_t>(sizeof kShowMapProgram)));
    if (!text) {
        return;
    }
    // sizeof counts the terminating zero, so the copy is a complete C string and sourceSize
    // includes that byte.
    std::memcpy(text, kShowMapProgram, sizeof kShowMapProgram);
    displayShader->source = text;
    displayShader->sourceSize = static_cast<int32_t>(sizeof kShowMapProgram);
    displayShader->Initialize();
}

// Works for a half-made or absent display too, as each pointer is checked and then cleared; with
// hardware shadow maps both are null here.
void QVShadowMapEngine::ReleaseDisplay() {
    if (displayShader) {
        QV.DeleteResource(displayShader);
        displayShader = nullptr;
    }
    if (displayQuad) {
        displayQuad->Release();
        displayQuad = nullptr;
    }
}

void QVShadowMapEngine::DisplayEndResult() {
    if (!QV.device || !displayQuad) {
        return;
    }
    QV.SetTexture(0, GetDepthTexture());
    // With no shader object the fixed-function stages set up below draw the texture's own colours
    // instead.
    QV.device->SetPixelShader(displayShader ? displayShader->shader : nullptr);
    QV.SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    QV.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    QV.SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    for (const D3DRENDERSTATETYPE off :
         {D3DRS_ALPHATESTENABLE, D3DRS_LIGHTING, D3DRS_COLORVERTEX, D3DRS_ALPHABLENDENABLE}) {
        QV.SetRenderState(off, 0);
    }
    QV.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    QV.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    QV.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    // Point sampling shows stored texels rather than blends of neighbouring depths.
    Filter(D3DTEXF_POINT);
    QV.SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    QV.SetRenderState(D3DRS_COLORWRITEENABLE, 15);
    QV.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    QV.SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    QV.device->SetVertexShader(nullptr);
    QV.device->SetFVF(kQuadFvf);
    QV.SetStreamSource(0, displayQuad, kQuadStride);
    QV.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    // These are fixed values, not the ones found on entry, so a caller that relies on other filter
    // or depth states has to set them again.
    Filter(D3DTEXF_LINEAR);
    QV.SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    QV.SetRenderState(D3DRS_ZWRITEENABLE, 1);
    QV.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    QV.device->SetSoftwareVertexProcessing(FALSE);
    // Direct3D 9 does not allow a texture to be sampled while it is the render target, so the map
    // is unbound before it is drawn into again.
    QV.SetTexture(0, nullptr);
}

} // namespace Quorvane
