// Start-up and device creation: the Direct3D object and its tables, then the
// device with the engine's default state.
#include "engine/core/QVEngine.h"
#include "engine/core/QVWindowLink.h"
#include "platform/win32/MessageBox.h"

#include <cstdlib>

namespace Quorvane {
namespace {

constexpr int32_t kAlphaGrowth = 100;
constexpr int32_t kSelectionCapacity = 100;

D3DXMATRIX Identity() {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

} // namespace

// Start-up stops short of making a device, which is left to SetMode. DetectD3D dereferences d3d,
// so it runs only when InitD3D has created that object.
void QVEngine::Initialize() {
    appActive = appActive ? 1 : 0;
    renderMethodCache[1] = -1;
    textureFormat = 0;
    constantZ = 1.0f;
    uint32_t version = 0;
    char versionText[90];
    GetDXVersion(&version, versionText, sizeof(versionText));
    if (settings.verboseLog) {
        LogMessage(QV_LOG_INFO, "DirectX version %s", versionText);
    }
    // The major version sits in the upper 16 bits: GetDXVersion stores 9 << 16, which is 0x90000
    // and so not below this limit.
    if (version < 0x90000) {
        MessageBoxA(hWnd,
                    "You need to install the DirectX 9 or later runtimes from "
                    "the platform vendor's download site before running this program.",
                    "DirectX 9 not installed",
                    MB_OK | MB_ICONHAND | MB_SYSTEMMODAL | MB_SETFOREGROUND);
        std::exit(-1);
    }
    AllocateAlphaBuffers();
    selection.SetMaxEntities(kSelectionCapacity);
    sceneMatrix = Identity();
    attachmentMatrix = Identity();
    if (InitD3D()) {
        DetectD3D();
    }
}

// The platform's Direct3D 9 layer is part of the program, so the version is
// always 9.0.
int32_t QVEngine::GetDXVersion(uint32_t* version, char* text, int32_t size) {
    *version = 9u << 16;
    string.Format(text, size, "%d.%d", 9, 0);
    return 0;
}

// Gives the four alpha arrays 100 zeroed entries each, so that one index can serve them all. Old
// blocks are freed first, which means the pointers must be null or come from an earlier call. The
// result is true only if all four allocations succeeded; each failure is logged as it happens.
bool QVEngine::AllocateAlphaBuffers() {
    auto allocate = [&](int32_t bytes) -> void* {
        void* block = std::calloc(static_cast<size_t>(kAlphaGrowth), static_cast<size_t>(bytes));
        if (!block) {
            LogMessage(QV_LOG_FATAL, "%s", kAllocationFailureText);
        }
        return block;
    };
    FreeAlphaBuffers();
    alphaElements = static_cast<D3DRENDERSTRUCT*>(allocate(sizeof(D3DRENDERSTRUCT)));
    alphaOrder = static_cast<int32_t*>(allocate(sizeof(int32_t)));
    alphaDepth = static_cast<float*>(allocate(sizeof(float)));
    alphaPass = static_cast<uint8_t*>(allocate(sizeof(uint8_t)));
    alphaCapacity = kAlphaGrowth;
    alphaElementCount = 0;
    return alphaElements && alphaOrder && alphaDepth && alphaPass;
}

// Nulling the pointers makes a repeated call harmless, since free accepts null. Capacity and count
// drop to zero with them, so neither describes memory that is gone.
void QVEngine::FreeAlphaBuffers() {
    std::free(alphaElements);
    std::free(alphaPass);
    std::free(alphaOrder);
    std::free(alphaDepth);
    alphaElements = nullptr;
    alphaPass = nullptr;
    alphaOrder = nullptr;
    alphaDepth = nullptr;
    alphaCapacity = 0;
    alphaElementCount = 0;
}

// Returns 0 if Direct3D cannot be created, leaving d3d and the adapter records as they were.
// Adapters are enumerated before the selection callback runs, and the callback receives the
// addresses of deviceIndex, selectionValue and selectedDevice so that it can change the choice in
// place. DetectD3D and the device creation code later index their tables with these values.
int32_t QVEngine::InitD3D() {
    IDirect3D9* created = Direct3DCreate9(D3D_SDK_VERSION);
    if (!created) {
        return 0;
    }
    d3d = created;
    // Both records copy the pointer without AddRef, so d3d and the two copies share a single
    // reference that may be released only once.
    adapters[0].d3d = adapters[1].d3d = created;
    adapters[0].device = adapters[1].device = nullptr;
    EnumerateAdapters();
    deviceSelectionCallback(&deviceIndex, &selectionValue, &selectedDevice);
    SetMonitor(0);
    return 1;
}

void QVEngine::DetectD3D() {
    QVDevice& entry = devices[deviceIndex];
    const HRESULT result =
        d3d->GetDeviceCaps(static_cast<UINT>(monitorIndex), entry.type, &entry.caps);
    if (FAILED(result)) {
        LogDeviceError(__FILE__, __LINE__, result);
    }
    capabilities.nonLocalTextureMemory =
        (entry.caps.DevCaps & D3DDEVCAPS_TEXTURENONLOCALVIDMEM) != 0 ? 1 : 0;
    // An id of -1 ends the mode table. Writing it to the first entry empties the table, and
    // finding it still there after EnumerateDisplayModes shows that no mode was added.
    modeTable[0].id = -1;
    deviceCount = 0;
    EnumerateDevices(deviceIndex);
    if (settings.verboseLog) {
        LogMessage(QV_LOG_INFO, "%i suitable device(s) found", deviceCount);
    }
    // Leaving here keeps the mode table empty, so a later full-screen SetMode finds no match and
    // returns -1.
    if (deviceCount < 1) {
        return;
    }
    EnumerateDisplayModes();
    if (modeTable[0].id == -1) {
        FatalError("No video modes found!  Try a different bit depth or device.",
                   "EnumDisplaymodes");
    }
    SortModes();
}

// Returns 1 on success, -1 when the present parameters cannot be filled in, and 0 when there is no
// Direct3D object or device creation fails. The order matters: CreateDevice reads the parameters
// filled in just before it, and AfterDeviceCreated uses the new device without a null check.
int32_t QVEngine::SetMode(int32_t width, int32_t height) {
    if (!d3d) {
        LogMessage(QV_LOG_ERROR, "SetMode: there is no Direct3D object");
        return 0;
    }
    adapters[monitorIndex].device = nullptr;
    // In a window the client area replaces the requested size: a call for 800x600 on a 1024x768
    // client area goes on with 1024x768. Right and bottom serve as width and height because a
    // client rectangle starts at 0,0.
    if (config.windowed) {
        RECT client{};
        WindowClientRect(hWnd, &client);
        presentSourceRect = presentDestRect = client;
        width = client.right;
        height = client.bottom;
    }
    if (!FillPresentParameters(width, height)) {
        return -1;
    }
    if (!CreateDevice()) {
        return 0;
    }
    AfterDeviceCreated(width, height);
    return 1;
}

// Builds the parameters from zero in the adapter's record, so nothing carries over from an earlier
// mode. A full-screen size must match a table entry exactly, depth included, while a window takes
// the desktop format and keeps modeIndex at -1.
bool QVEngine::FillPresentParameters(int32_t width, int32_t height) {
    const int32_t bits = config.color32 ? 32 : 16;
    D3DPRESENT_PARAMETERS& params = adapters[monitorIndex].presentParameters;
    params = D3DPRESENT_PARAMETERS{};
    params.Windowed = config.windowed ? TRUE : FALSE;
    int32_t modeIndex = -1;
    D3DFORMAT display = adapters[monitorIndex].desktopMode.Format;
    if (!config.windowed) {
        // Stops at the end marker, at the table's limit or at the first match, so the earliest of
        // several equal modes wins in the order SortModes left.
        for (int32_t i = 0; i < kMaxModes && modeTable[i].id != -1 && modeIndex < 0; ++i) {
            const QVVideoMode& mode = modeTable[i];
            if (mode.width == width && mode.height == height && mode.bitsPerPixel == bits) {
                modeIndex = i;
            }
        }
        if (modeIndex < 0) {
            FatalError("Could not find the video mode you requested.", "QV_SetMode");
            return false;
        }
        display = static_cast<D3DFORMAT>(modeTable[modeIndex].format);
    }
    D3DFORMAT backFormat = display;
    // Direct3D 9 display formats carry no alpha, so the display side stays X8R8G8B8 while the back
    // buffer takes the matching format with alpha.
    if (config.alphaBackBuffer) {
        display = D3DFMT_X8R8G8B8;
        backFormat = D3DFMT_A8R8G8B8;
    }
    const D3DDEVTYPE type = devices[selectedDevice].type;
    // Receives the addresses of the config fields and can change them, so it must run before the
    // multisample type, quality and flags are copied below.
    FindMultisampleFormat(monitorIndex, type, backFormat, config.windowed, &config.multiSampleType,
                          &config.multiSampleQuality);
    params.BackBufferWidth = static_cast<UINT>(width);
    params.BackBufferHeight = static_cast<UINT>(height);
    params.BackBufferFormat = backFormat;
    // Direct3D 9 treats a count of 0 as 1.
    params.BackBufferCount = 0;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = hWnd;
    params.EnableAutoDepthStencil = TRUE;
    // A negative quality becomes 0, as casting -1 to DWORD would ask for level 4294967295.
    params.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(config.multiSampleType);
    params.MultiSampleQuality =
        config.multiSampleQuality > 0 ? static_cast<DWORD>(config.multiSampleQuality) : 0;
    // Direct3D 9 does not allow a lockable back buffer together with multisampling, so the flag is
    // set only when the type is 0.
    params.Flags = config.multiSampleType == 0 ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    const int32_t depthAdapter = config.windowed ? 0 : monitorIndex;
    if (!FindDepthStencilFormat(depthAdapter, type, bits, config.stencilWanted, display,
                                &params.AutoDepthStencilFormat)) {
        FatalError("Could find suitable depth buffer format! Please try running in 32 bit "
                   "color mode.",
                   "QV_SetMode");
    }
    currentMode = QVCurrentMode{width, height, bits, static_cast<int32_t>(display), modeIndex};
    return true;
}

// Settles hardwareTransform first, because the behavior flags here and the usage flags of later
// buffers depend on it. On failure the record's device is null.
bool QVEngine::CreateDevice() {
    QVAdapter& record = adapters[monitorIndex];
    capabilities.hardwareTransform =
        (devices[monitorIndex].caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0 ? 1 : 0;
    if (config.multiHead) {
        // Devices spanning an adapter group are not made here: one head only.
        LogMessage(QV_LOG_WARNING, "Multi-head devices are not supported; using one head");
        config.multiHead = 0;
    }
    UINT adapter = 0;
    D3DDEVTYPE type = devices[selectedDevice].type;
    // FPU_PRESERVE keeps the calling thread's floating-point precision, which Direct3D 9 would
    // otherwise lower to single. Mixed processing lets buffers flagged for software processing
    // work beside hardware ones.
    DWORD behavior = D3DCREATE_FPU_PRESERVE | D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    if (capabilities.hardwareTransform) {
        behavior = D3DCREATE_FPU_PRESERVE | D3DCREATE_MIXED_VERTEXPROCESSING;
        // The debug choice takes the last adapter with the reference type: with three adapters,
        // ordinal 2. Without hardware transform it has no effect.
        if (config.debugAdapter) {
            adapter = static_cast<UINT>(adapterCount - 1);
            type = D3DDEVTYPE_REF;
        }
    }
    if (settings.verboseLog) {
        LogMessage(QV_LOG_INFO, capabilities.hardwareTransform ? "Hardware Vertex Processing\n"
                                                               : "Software Vertex Processing\n");
    }
    const HRESULT result =
        d3d->CreateDevice(adapter, type, hWnd, behavior, &record.presentParameters, &record.device);
    if (FAILED(result) || !record.device) {
        LogDeviceError(__FILE__, __LINE__, result);
        FatalError(GetErrorString(result), "CreateDevice Failed");
        record.device = nullptr;
        return false;
    }
    return true;
}

// Needs a live device in the current adapter's record. Capabilities and texture formats are read
// before the default render state and render methods are set up.
void QVEngine::AfterDeviceCreated(int32_t width, int32_t height) {
    QVAdapter& record = adapters[monitorIndex];
    IDirect3DDevice9* created = record.device;
    GetDeviceStates(created);
    if (settings.verboseLog) {
        LogMessage(QV_LOG_INFO, "QV_SetMode: W: %i H: %i BPP:%i\n", width, height,
                   currentMode.bitsPerPixel);
    }
    // GetBackBuffer overwrites the pointer and adds a reference, so the old surface has to be
    // released first.
    backBuffer.surface.Release();
    created->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer.surface.surface);
    capabilities.DetectCardCapabilities();
    textureFormatCount = 0;
    D3D_EnumTextureFormats();
    record.viewport =
        D3DVIEWPORT9{0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0.0f, 1.0f};
    if (FAILED(created->SetViewport(&record.viewport))) {
        FatalError("SetViewport Failed", "QV_SetMode");
    }
    // Points at the engine's own backBuffer member and takes no extra reference.
    renderTarget = &backBuffer.surface;
    SetMonitor(monitorIndex);
    SetDefaultRenderState();
    if (monitorIndex == deviceIndex) {
        InitializeRenderMethods();
    }
    SetAmbientLight(0.0f, 0.0f, 0.0f);
    GetDeviceStates(created);
    // Comes after SetDefaultRenderState so that the defaults cannot override it.
    if (config.multiSampleType > 0) {
        SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, 1);
    }
    SetD3DPipeline(1);
    occlusionQueries = capabilities.IsOcclusionQuerySupported();
}

} // namespace Quorvane
