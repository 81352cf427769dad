/*
 * Takes the engine hub through its whole life on the memory device: initialising, setting a mode,
 * running frames, losing and resetting the device, and shutting down. The tests mostly call Start,
 * drive QV, and then compare the device's call log and state with the hub's own caches and
 * counters. Probes placed in the resource lists write to one shared record, which gives the order
 * of the lists across a loss and a reset. QV is one global object, so a test relies on the fixture
 * to put it back and must itself restore what the fixture does not touch.
 */
#include "HubFixture.h"

#include <algorithm>

namespace {

using Quorvane::QVEngineResource;
using Texts = std::vector<std::string>;

// Records the order in which resources are told of a lost and a reset device.
struct Probe : QVEngineResource {
    explicit Probe(int32_t list) : list(list) {}
    void OnLostDevice() override { Calls().push_back("lost " + std::to_string(list)); }
    void OnResetDevice() override { Calls().push_back("reset " + std::to_string(list)); }
    // One record serves all probes, because the order between lists is what gets compared. It
    // outlives a test, so AddProbes empties it first.
    static Texts& Calls() {
        static Texts calls;
        return calls;
    }
    int32_t list;
};

// Kinds 4 and 22 have no class; their lists get a probe of another kind so
// that the list can destroy it.
Quorvane::QV_RESOURCE_TYPE KindOfList(int32_t list) {
    // The index is the list number and the value the resource kind: list 0 holds kind 1, list 13
    // holds kind 24, and lists 14 to 22 hold the kind one below their number. Lists 5 and 23
    // belong to the two kinds without a class.
    static constexpr int32_t kKinds[27] = {1,  0,  7,  3,  2,  0,  9,  5,  6,  8, 10, 11, 12, 24,
                                           13, 14, 15, 16, 17, 18, 19, 20, 21, 0, 23, 25, 26};
    return static_cast<Quorvane::QV_RESOURCE_TYPE>(kKinds[list]);
}

// Puts one probe on the heap for each list; the list then owns it and destroys it, so tests must
// not delete probes.
void AddProbes() {
    Probe::Calls().clear();
    for (int32_t list = 0; list < Quorvane::kResourceKinds; ++list) {
        auto* probe = new Probe(list);
        probe->type = KindOfList(list);
        QV.resourceLists[list].Add(probe);
    }
}

// Builds the expected record: Told("lost", {1, 0}) gives "lost 1", "lost 0", the same text the
// probes write.
Texts Told(const char* what, std::initializer_list<int32_t> lists) {
    Texts told;
    for (const int32_t list : lists) {
        told.push_back(std::string(what) + " " + std::to_string(list));
    }
    return told;
}

std::string SpriteEffectFolder() {
    return std::string(VUX_FIXTURES_DIR) + "/../../content";
}

TEST_F(HubTest, InitializeNormalisesTheActiveFlagAndPreparesTheTables) {
    // Defaults are read from fresh objects, since SetUp has already changed QV.config.windowed to
    // 1.
    const Quorvane::QVConfig config;
    EXPECT_EQ(config.color32, 1);
    EXPECT_EQ(config.windowed, 0);
    const Quorvane::QVFog fog;
    EXPECT_EQ(fog.fogEnd, 65535.0f);
    EXPECT_EQ(fog.fogStart, 10.0f);
    EXPECT_EQ(fog.rangeScale, 1.0f);
    // A nonzero flag other than 1 shows that Initialize reduces it to 1.
    QV.appActive = 5;
    QV.Initialize();
    EXPECT_EQ(QV.appActive, 1);
    EXPECT_EQ(QV.constantZ, 1.0f);
    EXPECT_EQ(QV.renderMethodCache[1], -1);
    EXPECT_EQ(QV.sceneMatrix._11, 1.0f);
    EXPECT_EQ(QV.attachmentMatrix._44, 1.0f);
    EXPECT_EQ(QV.alphaCapacity, 100);
    EXPECT_NE(QV.alphaOrder, nullptr);
    EXPECT_NE(QV.d3d, nullptr);
    // Initialize makes the Direct3D object and the adapter table only; the device comes with
    // SetMode.
    EXPECT_EQ(QV.device, nullptr);
    EXPECT_EQ(QV.adapterCount, 1);
    EXPECT_STREQ(QV.adapters[0].identifier.Description, "Memory device");
    EXPECT_EQ(QV.selectionValue, 1);
    // The fixture does not set this flag, so the test puts it back itself.
    QV.appActive = 0;
}

TEST_F(HubTest, StartsAWindowedDeviceOfTheClientSize) {
    auto& memory = Start();
    const D3DPRESENT_PARAMETERS& params = memory.PresentParameters();
    EXPECT_EQ(params.BackBufferWidth, 800u);
    EXPECT_EQ(params.BackBufferHeight, 600u);
    EXPECT_EQ(params.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(params.Flags, D3DPRESENTFLAG_LOCKABLE_BACKBUFFER);
    EXPECT_EQ(params.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_EQ(params.AutoDepthStencilFormat, D3DFMT_D24X8);
    EXPECT_EQ(QV.currentMode.screenWidth, 800);
    // A windowed device uses no entry of the mode table, hence -1; the full-screen test expects a
    // real index.
    EXPECT_EQ(QV.currentMode.modeIndex, -1);
    EXPECT_EQ(QV.renderTarget, &QV.backBuffer.surface);
    EXPECT_NE(QV.backBuffer.surface.surface, nullptr);
    EXPECT_EQ(QV.occlusionQueries, 1);
    // The engine's defaults are on the device and in the caches alike.
    for (const auto& [state, value] : {std::pair{D3DRS_CULLMODE, DWORD{D3DCULL_NONE}},
                                       {D3DRS_LIGHTING, DWORD{0}},
                                       {D3DRS_ZFUNC, DWORD{D3DCMP_LESSEQUAL}},
                                       {D3DRS_AMBIENT, DWORD{0xFF000000}}}) {
        EXPECT_EQ(memory.State().render[state], value) << state;
        EXPECT_EQ(QV.renderStateCache[state], value) << state;
    }
    EXPECT_EQ(memory.State().sampler[3][D3DSAMP_MINFILTER], DWORD{D3DTEXF_LINEAR});
    EXPECT_EQ(memory.State().sampler[3][D3DSAMP_MIPFILTER], DWORD{D3DTEXF_POINT});
    EXPECT_TRUE(fatal.errors().empty());
}

TEST_F(HubTest, SetModeInWindowedModeTakesTheClientSizeNotItsArguments) {
    QV.Initialize();
    // The client area must change before SetMode, which reads it there: 640x480 wins over the
    // 1024x768 passed in.
    StandInWindow::Get().client = RECT{0, 0, 640, 480};
    EXPECT_EQ(QV.SetMode(1024, 768), 1);
    EXPECT_EQ(Memory().PresentParameters().BackBufferWidth, 640u);
    EXPECT_EQ(QV.presentDestRect.bottom, 480);
}

TEST_F(HubTest, FullScreenSetModeNeedsTheModeAtTheCurrentDepth) {
    QV.config.windowed = 0;
    QV.Initialize();
    // No listed mode is 700 high, so the call returns -1 and raises a fatal error, captured as
    // message and title joined by a bar. The hub stays usable, as the next SetMode shows.
    EXPECT_EQ(QV.SetMode(1024, 700), -1);
    EXPECT_EQ(fatal.errors(), Texts{"Could not find the video mode you requested.|QV_SetMode"});
    EXPECT_EQ(QV.SetMode(1024, 768), 1);
    EXPECT_FALSE(Memory().PresentParameters().Windowed);
    EXPECT_GE(QV.currentMode.modeIndex, 0);
    EXPECT_EQ(QV.modeTable[QV.currentMode.modeIndex].width, 1024);
}

TEST_F(HubTest, MultisamplingTakesTheBestTypeAndDropsTheLockableBackBuffer) {
    QV.config.multiSampleType = 8;
    Start();
    // The request for 8 samples is lowered to 4 and written back to the configuration, so later
    // readers see what the device really uses.
    EXPECT_EQ(QV.config.multiSampleType, 4);
    EXPECT_EQ(QV.config.multiSampleQuality, 1);
    const D3DPRESENT_PARAMETERS& params = Memory().PresentParameters();
    EXPECT_EQ(params.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    // Direct3D 9 does not allow a lockable back buffer together with multisampling, so the flag
    // seen in the plain windowed case has to go.
    EXPECT_EQ(params.Flags, 0u);
    EXPECT_EQ(QV.renderStateCache[D3DRS_MULTISAMPLEANTIALIAS], 1u);
}

TEST_F(HubTest, FramesBeginAndEndScenesAndPresentTheClientRectangle) {
    auto& memory = Start();
    for (int i = 0; i < 3; ++i) {
        Frame();
    }
    EXPECT_EQ(memory.Log().Count("BeginScene"), 3u);
    EXPECT_EQ(memory.Log().Count("EndScene"), 3u);
    EXPECT_EQ(memory.Log().Texts("Present"), Texts(3, "Present({0,0,800,600},{0,0,800,600})"));
    // Three frames with eight stream calls each make 24. Start emptied the log, so nothing from
    // device creation is counted.
    EXPECT_EQ(memory.Log().Count("SetStreamSource"), 24u);
    // The stamp starts from the 0 set by SetUp and goes up by one per frame.
    EXPECT_EQ(QV.frameStamp, 3);
    EXPECT_EQ(QV.settings.pipelineMode, 1);
    EXPECT_FALSE(memory.InScene());
}

TEST_F(HubTest, AMinimisedWindowPresentsNothingAndNeverEntersDeviceLoss) {
    auto& memory = Start();
    memory.LoseDevice(0);
    // A client height of 0 keeps Flip from presenting. Present is where a loss would be noticed,
    // so the hub does not learn of it even though the device is already lost. The height is
    // changed after Start because the windowed back buffer takes its size from the same rectangle.
    StandInWindow::Get().client = RECT{0, 0, 800, 0};
    QV.Flip();
    QV.Flip();
    EXPECT_EQ(memory.Log().Count("Present"), 0u);
    EXPECT_FALSE(Quorvane::deviceLost);
}

TEST_F(HubTest, FrameStampWrapsToZeroAndClearsTheTextureStamps) {
    Start();
    auto* texture = static_cast<Quorvane::QVTexture*>(
        QV.CreateResource("stamped", Quorvane::QV_RESOURCE_TEXTURE));
    // The 99 is a mark: it must survive an ordinary frame and disappear at the wrap.
    texture->frameStamp = 99;
    // One below the limit, so the first NewFrame reaches INT32_MAX without wrapping and the second
    // goes to 0 instead of overflowing. Texture stamps are cleared in the same step, so none is
    // left over from before the wrap.
    QV.frameStamp = INT32_MAX - 1;
    QV.NewFrame();
    EXPECT_EQ(QV.frameStamp, INT32_MAX);
    EXPECT_EQ(texture->frameStamp, 99);
    // RenderFrame pairs with each NewFrame as in Frame; Flip is left out because the stamp already
    // moves in NewFrame.
    QV.RenderFrame();
    QV.NewFrame();
    EXPECT_EQ(QV.frameStamp, 0);
    EXPECT_EQ(texture->frameStamp, 0);
    QV.RenderFrame();
}

TEST_F(HubTest, ALostDeviceReleasesEveryResourceAndTheNextFlipResetsIt) {
    // The sprite effect is read from this folder, so the path has to be set before ResetSpriteFX.
    QV.fileSystem.InitPath(SpriteEffectFolder() + "/");
    auto& memory = Start();
    QV.ResetSpriteFX();
    ASSERT_NE(QV.spriteEffect, nullptr);
    ASSERT_NE(QV.spriteEffect->effect, nullptr);
    // The old effect stays in its list after the reset, so its address cannot be reused and
    // comparing pointers later is meaningful.
    Quorvane::QVMaterialEffect* firstEffect = QV.spriteEffect;
    AddProbes();
    for (int i = 0; i < 3; ++i) {
        Frame();
    }
    memory.LoseDevice(0);
    // The frame itself runs as usual; the loss shows up when Flip presents, and the hub then lets
    // go of its device objects.
    Frame();
    EXPECT_TRUE(Quorvane::deviceLost);
    EXPECT_EQ(QV.backBuffer.surface.surface, nullptr);
    // The order is not numeric: list 1 comes before 0, and list 2 waits until after 8. List 15 is
    // not told of the loss, though it is told of the reset.
    EXPECT_EQ(Probe::Calls(), Told("lost", {1,  0,  3,  4,  5,  6,  7,  8,  2,  9,  10, 11, 12,
                                            13, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26}));
    EXPECT_EQ(LogLines("Device Lost"), Texts{"QV: (WARNING) Device Lost\n"});

    Probe::Calls().clear();
    // Set to 0 so that the 1 expected after the reset must come from the reset itself.
    QV.settings.pipelineMode = 0;
    memory.Log().Clear();
    Frame();
    EXPECT_FALSE(Quorvane::deviceLost);
    EXPECT_EQ(memory.Log().Count("Reset"), 1u);
    // Same order as for the loss, but with list 15 included and list 25 left out.
    EXPECT_EQ(Probe::Calls(), Told("reset", {1,  0,  3,  4,  5,  6,  7,  8,  2,  9,  10, 11, 12,
                                             13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26}));
    EXPECT_EQ(LogLines("Device Reset").size(), 1u);
    // The sprite effect is made again as a new resource.
    ASSERT_NE(QV.spriteEffect, nullptr);
    EXPECT_NE(QV.spriteEffect, firstEffect);
    EXPECT_NE(QV.spriteEffect->effect, nullptr);
    EXPECT_NE(QV.spriteEffectHandles[14], nullptr);
    EXPECT_EQ(QV.resourceLists[2].GetNumResources(), 3); // two sprite effects and a probe
    // The caches were refilled from the reset device, and the engine's
    // defaults reached it.
    EXPECT_GT(memory.Log().Count("GetRenderState"), 0u);
    EXPECT_NE(QV.backBuffer.surface.surface, nullptr);
    EXPECT_EQ(QV.settings.pipelineMode, 1);
    for (const D3DRENDERSTATETYPE state : {D3DRS_CULLMODE, D3DRS_LIGHTING, D3DRS_ZFUNC}) {
        EXPECT_EQ(QV.renderStateCache[state], memory.State().render[state]) << state;
    }
    // Device creation leaves culling at NONE, while here it is CCW: with the mode set to 0 above,
    // going back to pipeline 1 is a real change, and that switch sets CCW.
    EXPECT_EQ(memory.State().render[D3DRS_CULLMODE], DWORD{D3DCULL_CCW});
    EXPECT_EQ(memory.State().render[D3DRS_LIGHTING], 0u);
    Frame();
    EXPECT_EQ(memory.Log().Count("Present"), 2u); // the lost one and the one after the reset
    EXPECT_TRUE(fatal.errors().empty());
}

TEST_F(HubTest, AResetThatKeepsFailingLeavesTheDeviceLostForTheNextFlip) {
    auto& memory = Start();
    memory.LoseDevice(0);
    // This flip finds the loss; only the following one tries to reset.
    QV.Flip();
    // Three failures are queued and a single Flip uses them all up: it tries Reset three times,
    // then gives up and leaves the loss flag set. The last Flip finds no queued failure and
    // succeeds.
    for (int i = 0; i < 3; ++i) {
        memory.ScriptReset(D3DERR_DEVICELOST);
    }
    QV.Flip();
    EXPECT_EQ(memory.Log().Count("Reset"), 3u);
    EXPECT_TRUE(Quorvane::deviceLost);
    QV.Flip();
    EXPECT_FALSE(Quorvane::deviceLost);
}

TEST_F(HubTest, AFailedSpriteEffectCompileLeavesTheResourceWithoutAnEffect) {
    QV.fileSystem.InitPath(std::string(VUX_FIXTURES_DIR) + "/hub/broken/");
    Start();
    QV.ResetSpriteFX();
    ASSERT_NE(QV.spriteEffect, nullptr);
    // The resource exists and can be found by name, but holds no compiled effect, so a check of
    // spriteEffect alone does not prove that there is something to draw with.
    EXPECT_EQ(QV.spriteEffect->effect, nullptr);
    EXPECT_EQ(QV.spriteEffect->name, "SpriteEffect");
    EXPECT_EQ(QV.FindResource("spriteeffect", Quorvane::QV_RESOURCE_MATERIALEFFECT),
              QV.spriteEffect);
}

// Streams are bound on every call: a draw from caller memory unbinds stream 0
// without the hub knowing.
TEST_F(HubTest, StateCachesReachTheDeviceOncePerChangeAndStreamsEveryTime) {
    auto& memory = Start();
    IDirect3DVertexBuffer9* buffer = QV.MakeVertexBuffer(D3DFVF_XYZ, 12, 3, 0);
    memory.Log().Clear();
    // Two equal rounds: the first passes the caches and the second is stopped by them, except for
    // the stream. Setting a null texture still reaches the device once, because the cache starts
    // with a marker and not with null.
    for (int i = 0; i < 2; ++i) {
        QV.SetRenderState(D3DRS_FOGENABLE, 1);
        QV.SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_MODULATE);
        QV.SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        QV.SetTexture(0, nullptr);
        QV.SetStreamSource(0, buffer, 12);
    }
    QV.SetRenderState(D3DRS_FOGENABLE, 0);
    // The log names objects by id, which is known only at run time, so the expected text is put
    // together here.
    const std::string stream =
        "SetStreamSource(0,#" + std::to_string(plat::memd3d::ObjectId(buffer)) + ",0,12)";
    EXPECT_EQ(memory.Log().Texts(), (Texts{"SetRenderState(28,1)", "SetTextureStageState(2,1,4)",
                                           "SetSamplerState(1,1,3)", "SetTexture(0,null)", stream,
                                           stream, "SetRenderState(28,0)"}));
    // The buffer belongs to the caller and is released while the device still exists.
    buffer->Release();
}

TEST_F(HubTest, ShutdownUnbindsTexturesAndReleasesTheDeviceAndObject) {
    auto& memory = Start();
    QV.SetTexture(1, nullptr);
    QV.CreateResource("left", Quorvane::QV_RESOURCE_TEXTURE);
    // The extra reference keeps the device alive past Shutdown so that its log can still be read.
    // The final Release returning 0 proves that the hub dropped all of its own references; memory
    // must not be used after it.
    memory.AddRef();
    // TearDown calls Shutdown again, so it has to cope with a hub that is already shut down.
    QV.Shutdown();
    EXPECT_EQ(QV.device, nullptr);
    EXPECT_EQ(QV.d3d, nullptr);
    EXPECT_EQ(QV.resourceLists[0].GetNumResources(), 0);
    EXPECT_EQ(QV.alphaOrder, nullptr);
    // Stage 1 was bound by the engine and stage 0 still carried the marker.
    EXPECT_EQ(memory.Log().Texts("SetTexture").size(), 8u);
    EXPECT_EQ(memory.Release(), 0u);
}

} // namespace
