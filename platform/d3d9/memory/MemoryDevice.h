// The memory backend's device. Resources live in memory and lock for real,
// every call is recorded in order in the device's call log, and the results of
// Present, TestCooperativeLevel and Reset can be scripted; a lost device
// behaves as on the real platform: Present reports it, TestCooperativeLevel
// answers DEVICELOST and then DEVICENOTRESET, and Reset fails while the caller
// still holds default-pool resources or the back buffer.
#pragma once

#include "platform/d3d9/memory/Binding.h"
#include "platform/d3d9/memory/CallLog.h"
#include "platform/d3d9/memory/DeviceState.h"
#include "platform/d3d9/memory/MemoryScript.h"
#include "platform/d3d9/memory/PooledObject.h"

#include <array>
#include <deque>
#include <memory>

namespace plat::memd3d {

class MemoryDirect3D;
class MemorySurface;

// Keeps its own picture of a Direct3D 9 device: a DeviceState for plain values, Binding slots for
// objects and a CallLog for the calls made. BuildSwapChain sets up surfaces, state and bindings
// together, for the constructor and for a successful Reset. health_ decides whether Present and
// Reset can succeed at all. A drawing backend reads State and the Bound accessors between calls;
// these lend pointers and leave reference counts and log as they were.
class MemoryDevice : public ComObject<IDirect3DDevice9> {
public:
    MemoryDevice(MemoryDirect3D* d3d, UINT adapter, D3DDEVTYPE type, DWORD behavior,
                 const D3DPRESENT_PARAMETERS& params);
    ~MemoryDevice() override;

    // --- What tests use beside the Direct3D interface ---
    CallLog& Log() { return log_; }
    // The device is lost: Present fails with DEVICELOST, TestCooperativeLevel
    // answers DEVICELOST `lostPolls` times, then DEVICENOTRESET until a Reset
    // succeeds.
    void LoseDevice(UINT lostPolls = 1);
    // Off for a backend that keeps render targets elsewhere and reads them
    // back into memory when they are locked: clears then leave memory alone.
    void SetClearsMemoryTargets(bool on) { clearsMemoryTargets_ = on; }
    // Results for the next calls, used in order before the device's own answer.
    void ScriptPresent(HRESULT result) { presentScript_.push_back(result); }
    // Answers whatever the health is: D3D_OK queued here does not make a lost device operational.
    void ScriptCooperativeLevel(HRESULT result) { cooperativeScript_.push_back(result); }
    void ScriptReset(HRESULT result) { resetScript_.push_back(result); }
    // Reset fails while this is above zero, so it tells a test whether the caller has let go of
    // enough.
    UINT LiveDefaultObjects() const { return core_->liveDefaultObjects; }
    // As normalised by the last successful Reset; before that, as given to the constructor.
    const D3DPRESENT_PARAMETERS& PresentParameters() const { return params_; }
    bool InScene() const { return inScene_; }
    // Refers to the live state, so a caller comparing before and after a call needs its own copy.
    const DeviceState& State() const { return state_; }
    // What a drawing backend reads of the bindings, without taking a
    // reference or recording a call; `id` is the object's serial number.
    IDirect3DBaseTexture9* BoundTexture(UINT stage, uint32_t& id) const {
        // stage is a slot of textures_ and is not checked: it must be below
        // DeviceState::kSamplers. A vertex sampler number has to go through SamplerSlot first,
        // which turns D3DVERTEXTEXTURESAMPLER0 + 1 into 17.
        id = textures_[stage].Id();
        return textures_[stage].Get();
    }
    IDirect3DVertexDeclaration9* BoundDeclaration(uint32_t& id) const {
        id = declaration_.Id();
        return declaration_.Get();
    }
    // stream indexes the array directly and must be below DeviceState::kStreams. Offset and stride
    // are filled in even when the result is null.
    IDirect3DVertexBuffer9* BoundStream(UINT stream, UINT& offset, UINT& stride,
                                        uint32_t& id) const {
        offset = streams_[stream].offset;
        stride = streams_[stream].stride;
        id = streams_[stream].buffer.Id();
        return streams_[stream].buffer.Get();
    }
    // The pointer is borrowed: it stays good while the buffer is bound, and a caller that keeps it
    // longer takes its own reference.
    IDirect3DIndexBuffer9* BoundIndices(uint32_t& id) const {
        id = indices_.Id();
        return indices_.Get();
    }
    // Null when no shader is bound. Like BoundPixelShader, it gives no serial number.
    IDirect3DVertexShader9* BoundVertexShader() const { return vertexShader_.Get(); }
    IDirect3DPixelShader9* BoundPixelShader() const { return pixelShader_.Get(); }

    // --- Device and presentation ---
    HRESULT TestCooperativeLevel() override;
    HRESULT GetDirect3D(IDirect3D9** d3d) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    // A windowed device reports the adapter's scripted desktop mode; a full-screen one builds the
    // mode from the back buffer size, refresh rate and format in its parameters. Only swap chain 0
    // is accepted.
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
    // Null and objects of another backend are refused, and the earlier picture and hot spot stay.
    // So a picture can be replaced but not removed.
    HRESULT SetCursorProperties(UINT hotX, UINT hotY, IDirect3DSurface9* image) override;
    // Returns the value from before the call, FALSE the first time.
    BOOL ShowCursor(BOOL show) override;
    // The cursor picture and hot spot of the last accepted
    // SetCursorProperties, and whether the cursor is shown.
    IDirect3DSurface9* CursorImage() const { return cursorImage_.Get(); }
    POINT CursorHotSpot() const { return cursorHotSpot_; }
    BOOL CursorShown() const { return cursorShown_; }
    // Refuses a lost device until TestCooperativeLevel has moved it to NotReset. On success the
    // normalised parameters are written back to *params, and state and bindings start over, so
    // callers bind and set again what they need.
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    // Window and dirty region are neither used nor logged.
    HRESULT Present(const RECT* source, const RECT* dest, HWND window,
                    const void* dirtyRegion) override;
    // There is one back buffer, so swapChain and index must both be 0. The reference handed out
    // has to be released before a Reset.
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** surface) override;

    // --- Resources ---
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) override;
    HRESULT CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** texture,
                                HANDLE* shared) override;
    HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture, HANDLE* shared) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, HANDLE* shared) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, HANDLE* shared) override;
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                               D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL lockable,
                               IDirect3DSurface9** surface, HANDLE* shared) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL discard,
                                      IDirect3DSurface9** surface, HANDLE* shared) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* shared) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget,
                                IDirect3DSurface9* destination) override;
    HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) override;

    // --- Render targets and scenes ---
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    // Writes null and returns D3DERR_NOTFOUND for an empty slot, so the pointer is set on that
    // failure too.
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
    // Scenes do not nest: a second BeginScene fails and the first stays open.
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;

    // --- Fixed-function state ---
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT GetMaterial(D3DMATERIAL9* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetClipPlane(DWORD index, const float* plane) override;
    HRESULT GetClipPlane(DWORD index, float* plane) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT GetScissorRect(RECT* rect) override;
    HRESULT SetSoftwareVertexProcessing(BOOL software) override;
    BOOL GetSoftwareVertexProcessing() override;
    HRESULT SetNPatchMode(float segments) override;

    // --- Drawing ---
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex,
                                 UINT vertexCount, UINT startIndex, UINT count) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices,
                            UINT stride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                   UINT count, const void* indices, D3DFORMAT indexFormat,
                                   const void* vertices, UINT stride) override;

    // --- Vertex input and shaders ---
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT GetVertexShader(IDirect3DVertexShader9** shader) override;
    // start and count are in registers of four floats: start 10 with count 2 means floats 40 to 47
    // of the state's array.
    HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) override;
    HRESULT GetVertexShaderConstantF(UINT start, float* data, UINT count) override;
    HRESULT SetVertexShaderConstantI(UINT start, const int* data, UINT count) override;
    HRESULT GetVertexShaderConstantI(UINT start, int* data, UINT count) override;
    // A boolean register is a single BOOL, so start 3 means element 3, not 12.
    HRESULT SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) override;
    HRESULT GetVertexShaderConstantB(UINT start, BOOL* data, UINT count) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                            UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                            UINT* stride) override;
    HRESULT SetStreamSourceFreq(UINT stream, UINT setting) override;
    HRESULT GetStreamSourceFreq(UINT stream, UINT* setting) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** buffer) override;
    HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT GetPixelShader(IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override;
    HRESULT GetPixelShaderConstantF(UINT start, float* data, UINT count) override;
    HRESULT SetPixelShaderConstantI(UINT start, const int* data, UINT count) override;
    HRESULT GetPixelShaderConstantI(UINT start, int* data, UINT count) override;
    HRESULT SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) override;
    HRESULT GetPixelShaderConstantB(UINT start, BOOL* data, UINT count) override;

private:
    // LoseDevice leads to Lost, TestCooperativeLevel from there to NotReset once the lost polls
    // are used up, and a successful Reset back to Operational. A Reset that fails after its first
    // checks leads to NotReset from Operational as well.
    enum class Health { Operational, Lost, NotReset };
    // Offset and stride are in bytes and belong to the binding, not the buffer, so one buffer can
    // feed several streams at different offsets.
    struct Stream {
        Binding<IDirect3DVertexBuffer9> buffer;
        UINT offset = 0;
        UINT stride = 0;
    };

    // Makes the back buffer and the automatic depth surface for params_ and
    // puts every state and binding back to its default.
    void BuildSwapChain();
    void UnbindAll();
    static HRESULT NextScripted(std::deque<HRESULT>& script, HRESULT otherwise);
    HRESULT CheckSurfaceSize(UINT width, UINT height) const;
    bool Supports(D3DFORMAT format, D3DRESOURCETYPE type, DWORD usage) const;
    void ClearTarget(const D3DRECT& rect, D3DCOLOR color);

    // Declared first, so destroyed last: the bindings below let go of their objects while this
    // hold on the shared core still exists.
    std::shared_ptr<DeviceCore> core_ = std::make_shared<DeviceCore>();
    // Keeps the creating object alive for as long as the device lives.
    Binding<IDirect3D9> d3d_;
    // Held by value from construction on, so replacing the creator's script later does not reach
    // this device.
    Direct3DScript script_;
    // Must be a valid index into script_.adapters, as GetDisplayMode reads that entry directly.
    UINT adapter_;
    D3DDEVTYPE type_;
    DWORD behavior_;
    D3DPRESENT_PARAMETERS params_;
    CallLog log_;
    DeviceState state_;
    Health health_ = Health::Operational;
    UINT lostPolls_ = 0;
    // Used up by Present only when the device is operational and no scene is open.
    std::deque<HRESULT> presentScript_;
    std::deque<HRESULT> cooperativeScript_;
    std::deque<HRESULT> resetScript_;
    bool inScene_ = false;
    bool clearsMemoryTargets_ = true;
    BOOL cursorShown_ = FALSE;
    Binding<IDirect3DSurface9> cursorImage_;
    POINT cursorHotSpot_{};

    // Held apart from target 0, so GetBackBuffer still finds it after the caller binds another
    // target there.
    Binding<IDirect3DSurface9> backBuffer_;
    // Empty without EnableAutoDepthStencil. The separate hold lets it outlive the caller binding
    // another depth surface.
    Binding<IDirect3DSurface9> autoDepth_;
    std::array<Binding<IDirect3DSurface9>, DeviceState::kRenderTargets> renderTargets_;
    Binding<IDirect3DSurface9> depthStencil_;
    // Slots 0 to 15 are the pixel samplers and 16 to 19 the vertex ones, numbered by SamplerSlot.
    std::array<Binding<IDirect3DBaseTexture9>, DeviceState::kSamplers> textures_;
    std::array<Stream, DeviceState::kStreams> streams_;
    Binding<IDirect3DIndexBuffer9> indices_;
    Binding<IDirect3DVertexDeclaration9> declaration_;
    Binding<IDirect3DVertexShader9> vertexShader_;
    Binding<IDirect3DPixelShader9> pixelShader_;
};

// The memory device behind the interface, or null for another backend's.
MemoryDevice* AsMemoryDevice(IDirect3DDevice9* device);

} // namespace plat::memd3d
