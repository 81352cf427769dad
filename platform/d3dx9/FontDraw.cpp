/*
 * Draws batches of textured, alpha-blended triangles in screen space through the fixed-function
 * pipeline. A guard object reads the device's settings when it is constructed and writes them back
 * when it goes out of scope, with the drawing in between. The state tables drive both the reading
 * and the restoring, so a state newly set by the drawing code has to be added to them as well.
 */
#include "platform/d3dx9/FontDraw.h"

namespace plat::d3dx {
namespace {

// Must match the layout of TextVertex: four position floats, a colour and one pair of texture
// coordinates, 28 bytes in all. XYZRHW marks positions already in screen space, which skip the
// transforms.
constexpr DWORD kTextFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The saved values are held in arrays sized from these tables and paired with them by index, so an
// entry added here is both saved and restored.
const D3DRENDERSTATETYPE kRenderStates[] = {
    D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND,     D3DRS_DESTBLEND,       D3DRS_BLENDOP,
    D3DRS_ZENABLE,          D3DRS_ZWRITEENABLE, D3DRS_ALPHATESTENABLE, D3DRS_CULLMODE,
    D3DRS_LIGHTING,         D3DRS_FOGENABLE,    D3DRS_SPECULARENABLE};
const D3DTEXTURESTAGESTATETYPE kStageStates[] = {
    D3DTSS_COLOROP,   D3DTSS_COLORARG1, D3DTSS_COLORARG2,     D3DTSS_ALPHAOP,
    D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, D3DTSS_TEXCOORDINDEX, D3DTSS_TEXTURETRANSFORMFLAGS};
const D3DSAMPLERSTATETYPE kSamplerStates[] = {
    D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER, D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV};

// What the text drawing changes, read before it draws.
struct SavedState {
    explicit SavedState(IDirect3DDevice9* d) : device(d) {
        for (size_t i = 0; i < std::size(kRenderStates); ++i) {
            device->GetRenderState(kRenderStates[i], &render[i]);
        }
        for (size_t i = 0; i < std::size(kStageStates); ++i) {
            device->GetTextureStageState(0, kStageStates[i], &stage[i]);
        }
        // Only the colour operation of stage 1 is changed, to end the stage chain, so it is saved
        // apart from the stage 0 table.
        device->GetTextureStageState(1, D3DTSS_COLOROP, &stage1);
        for (size_t i = 0; i < std::size(kSamplerStates); ++i) {
            device->GetSamplerState(0, kSamplerStates[i], &sampler[i]);
        }
        // The getters for the texture, the shaders and the stream add a reference to what they
        // return, which the destructor has to release.
        device->GetTexture(0, &texture);
        device->GetFVF(&fvf);
        device->GetVertexShader(&vertexShader);
        device->GetPixelShader(&pixelShader);
        // DrawPrimitiveUP leaves stream 0 unset, so the caller's vertex buffer must be remembered
        // although the drawing code sets no stream itself.
        device->GetStreamSource(0, &stream, &offset, &stride);
    }
    ~SavedState() {
        for (size_t i = 0; i < std::size(kRenderStates); ++i) {
            device->SetRenderState(kRenderStates[i], render[i]);
        }
        for (size_t i = 0; i < std::size(kStageStates); ++i) {
            device->SetTextureStageState(0, kStageStates[i], stage[i]);
        }
        device->SetTextureStageState(1, D3DTSS_COLOROP, stage1);
        for (size_t i = 0; i < std::size(kSamplerStates); ++i) {
            device->SetSamplerState(0, kSamplerStates[i], sampler[i]);
        }
        device->SetTexture(0, texture);
        device->SetFVF(fvf);
        device->SetVertexShader(vertexShader);
        device->SetPixelShader(pixelShader);
        device->SetStreamSource(0, stream, offset, stride);
        // Released only after being set again, so the objects stay alive until the device holds
        // them once more. Null entries are slots that had nothing bound.
        for (IUnknown* held :
             std::initializer_list<IUnknown*>{texture, vertexShader, pixelShader, stream}) {
            if (held) {
                held->Release();
            }
        }
    }
    // A copy would restore the state and release the references a second time.
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

    IDirect3DDevice9* device;
    DWORD render[std::size(kRenderStates)] = {};
    DWORD stage[std::size(kStageStates)] = {};
    DWORD stage1 = D3DTOP_DISABLE;
    DWORD sampler[std::size(kSamplerStates)] = {};
    IDirect3DBaseTexture9* texture = nullptr;
    DWORD fvf = 0;
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    IDirect3DVertexBuffer9* stream = nullptr;
    UINT offset = 0;
    UINT stride = 0;
};

} // namespace

void DrawTextQuads(IDirect3DDevice9* device, IDirect3DTexture9* texture,
                   const std::vector<TextVertex>& vertices) {
    // Returns before the guard is made, so text without visible glyphs costs no device calls.
    if (vertices.empty()) {
        return;
    }
    // Must come before the first state change; its destructor runs after the draw call below.
    SavedState saved(device);
    // Glyph pixels are mixed over the target by alpha: with an alpha of about one half, text and
    // background count equally.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    // The text is drawn over what is there, whatever its depth, and leaves the depth buffer
    // unchanged.
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    // Texture times vertex colour, for colour and alpha alike. The atlas is white, so the colour
    // is that of the text, and coverage scales its alpha.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    // Quads map texels to pixels one to one, so point sampling keeps the glyphs sharp and does not
    // mix in neighbours from the atlas.
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetTexture(0, texture);
    // Without shaders the device uses the stage states above and the vertex format below.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetFVF(kTextFvf);
    // Three vertices a triangle: two quads are 12 vertices and give 4 triangles.
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(vertices.size() / 3),
                            vertices.data(), sizeof(TextVertex));
}

} // namespace plat::d3dx
