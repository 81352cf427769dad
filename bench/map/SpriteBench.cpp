// Frames of 10,000 packed figures, each with a layered extra, drawn through
// GfxSprite::DrawAtFrame and the alpha pass's batches with the sprite effect,
// against the same 10,000 quads drawn as one plain draw of ready
// pre-transformed vertices, on the memory device (its call log off) and on
// the OpenGL device (needs a display or SDL_VIDEODRIVER=offscreen); the ratio
// compares the times per frame.
#include "bench/PairedTiming.h"
#include "bench/engine/BenchPipeline.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVSceneMath.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/GfxSprite.h"
#include "game/map/SpriteDraw.h"
#include "game/map/SpriteTables.h"
#include "platform/d3d9/gl/GlApi.h"
#include "tests/engine/core/HubDevice.h"
#include "tests/support/TempDir.h"
#include "tools/vuxsprite/DdsPage.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace Quorvane;

// Draws a crowd of layered sprites through the game's sprite path and compares it with one draw
// call of the same number of ready quads. SpriteHub owns the device and scene: it writes a small
// sprite sheet to a temporary folder, loads it through the normal content scan, and places the
// figures. SpriteFrame and PlainFrame are then timed in turn inside one open scene. Much of the
// state is global, so the destructor puts it back before the next hub is made.
constexpr int32_t kFigures = 10000;
constexpr int32_t kSpriteSide = 100;

class SpriteHub {
public:
    explicit SpriteHub(const char* backend) : gl_(std::string(backend) == "gl") {
        // The variable is set only while the device is being made, so the choice of backend does
        // not leak into later code.
        setenv("VUX_DEVICE", backend, 1);
        device_ = std::make_unique<HubDevice>(D3DCREATE_HARDWARE_VERTEXPROCESSING);
        unsetenv("VUX_DEVICE");
        if (!device_->Created()) {
            // Leaves both sprite pointers null, so Ready() is false, and the destructor makes the
            // same check and skips its teardown.
            return;
        }
        PrepareBenchPipeline();
        QV.InitializeDefaultRenderStyle();
        QV.AllocateAlphaBuffers();
        QV.attachmentMatrix = scene::Identity();
        QV.sceneMatrix = scene::Identity();
        viewport_.Open(0, 0, 63, 63);
        QV.activeViewport = &viewport_;
        camera_.SetPosition(D3DXVECTOR3(0.0f, 0.0f, -4000.0f));
        camera_.SetTarget(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        camera_.SetFarClip(100000.0f);
        camera_.SetActive();
        QV.gameEngine.camera = &camera_;
        QV.gameEngine.RegisterRenderStagingFunction(StageSpriteEffect);
        // Must come before LoadGraphics, since it writes the files, sets GameFolder and scans the
        // content sources.
        WriteContent();
        OptionLimits.spriteNearSq = FixedPos::FromInt(1000000);
        OptionLimits.spriteFarSq = FixedPos::FromInt(2000000);
        LoadGraphics();
        figure_ = FindSprite("Graphics\\Units\\", "Foot", true);
        hat_ = FindSprite("Graphics\\Units\\", "Hat", true);
        ReadyQuads();
        // The scene stays open for the hub's whole life and is closed in the destructor, so
        // neither timed frame includes beginning or ending it.
        QV.device->BeginScene();
        // The alpha list grows to its size once, in the first frame.
        SpriteFrame();
    }
    ~SpriteHub() {
        if (!device_->Created()) {
            return;
        }
        QV.device->EndScene();
        FreeGraphics();
        QV.gameEngine.RegisterRenderStagingFunction(nullptr);
        // The camera and viewport are members of this hub, so the global pointers to them must be
        // cleared before they are destroyed.
        QV.gameEngine.camera = nullptr;
        QV.activeCamera = nullptr;
        QV.activeViewport = nullptr;
        QV.currentMaterial = nullptr;
        QV.spriteEffectOn = 0;
        for (const QV_RESOURCE_TYPE kind :
             {QV_RESOURCE_ENTITY, QV_RESOURCE_OBJECT, QV_RESOURCE_MATERIAL, QV_RESOURCE_TEXTURE}) {
            QV.DeleteAllResource(kind);
        }
        // These refer to this hub's temporary folder, which goes away with it.
        ContentSources.clear();
        GameFolder.clear();
        QV.settings = QVSettings{};
        QV.log.logSwitch = 1;
    }
    SpriteHub(const SpriteHub&) = delete;
    SpriteHub& operator=(const SpriteHub&) = delete;

    bool Ready() const { return device_->Created() && figure_ && hat_; }

    // Queues each figure with its hat, then flushes the alpha pass, so the time covers both the
    // per-sprite work and the batched drawing.
    void SpriteFrame() {
        App.spritesDrawn = 0;
        QV.spriteEffectOn = 1;
        GfxSprite* const extras[2] = {hat_, nullptr};
        for (int32_t i = 0; i < kFigures; ++i) {
            // The sheet holds eight frames per sprite, so i % 8 uses them all in turn and
            // neighbouring figures differ.
            GfxSprite::DrawAtFrame(figure_, extras, i % 8, placements_[static_cast<size_t>(i)]);
        }
        // Taken before the alpha pass, so it holds the count from the DrawAtFrame calls alone.
        lastDrawn_ = App.spritesDrawn;
        QV.RenderAlphaPolys(1);
        Finish();
    }
    int32_t LastDrawn() const { return lastDrawn_; }
    void PlainFrame() {
        QV.device->SetStreamSource(0, nullptr, 0, 0);
        // The line above changes stream 0 directly on the device, so the engine's record of it is
        // reset too; otherwise the next sprite frame could trust a stale entry.
        QV.streamCache[0] = {};
        QV.device->SetFVF(kTLVertexFormat);
        // The count is in triangles: 10,000 quads give 20,000 triangles, read from 60,000
        // vertices.
        QV.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, kFigures * 2, ready_.data(),
                                   kTLVertexStride);
        Finish();
    }

private:
    void Finish() {
        if (gl_) {
            // OpenGL may return before the work is done; waiting here charges each frame with its
            // own drawing.
            glFinish();
        }
    }
    void WriteContent() {
        std::vector<vuxsprite::PlistFrame> frames;
        for (int32_t i = 0; i < 8; ++i) {
            const std::string n = "000" + std::to_string(i + 1) + ".png";
            // Figures sit in a row at y = 0 and hats in a row at y = 32, each 16 wide, so frame 8
            // starts at x = 112. The hat is 8 high but keeps the figure's 16 by 24 full size.
            frames.push_back({"Foot_" + n, i * 16, 0, 16, 24, 0, 0, 16, 24});
            frames.push_back({"Hat__" + n, i * 16, 32, 16, 8, 0, 0, 16, 24});
        }
        const std::vector<uint32_t> page(256 * 256, 0xFF8080FF);
        const std::vector<uint32_t> effect(64 * 64, 0xFFFFFFFF);
        dir_.Write("Game/Base/Graphics/Packed/Men.plist", vuxsprite::PlistText(frames));
        dir_.Write("Game/Base/Graphics/Packed/Men.dds", vuxsprite::DdsBytes(256, 256, page));
        dir_.Write("Game/Base/Graphics/Misc/spritefx.dds", vuxsprite::DdsBytes(64, 64, effect));
        // The second column must match the frame name prefix used above, including the double
        // underscore of Hat__.
        dir_.Write("Game/Base/Logistics/unitpack.csv",
                   "header\nFoot,Foot_,1,0,4,2,60,0,1\nHat,Hat__,1,0,4,2,60,0,1\n");
        GameFolder = dir_.path() + "/Game/";
        ScanContentSources(false, true);
        for (int32_t i = 0; i < kFigures; ++i) {
            SpritePlacement at;
            // Lays out 100 figures per row, 20 apart. Figure 257 is in column 57 of row 2, which
            // gives x = 140 and z = 40.
            at.x = FixedPos::FromInt((i % kSpriteSide) * 20 - 1000);
            at.z = FixedPos::FromInt((i / kSpriteSide) * 20);
            at.height = 0.0f;
            placements_.push_back(at);
        }
    }
    // The same quads, made once as screen-space vertices.
    void ReadyQuads() {
        for (int32_t i = 0; i < kFigures; ++i) {
            // With a step of 0.6 the last quad ends at 61.4 across and 62.4 down, so all of them
            // stay inside the 0 to 63 viewport.
            const auto x = static_cast<float>(i % kSpriteSide) * 0.6f;
            const auto y = static_cast<float>(i / kSpriteSide) * 0.6f;
            const D3DTLVERTEX_1 a{x, y, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0.0f, 0.0f};
            const D3DTLVERTEX_1 b{x + 2, y, 0.5f, 1.0f, 0xFFFFFFFF, 0, 1.0f, 0.0f};
            const D3DTLVERTEX_1 c{x, y + 3, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0.0f, 1.0f};
            const D3DTLVERTEX_1 d{x + 2, y + 3, 0.5f, 1.0f, 0xFFFFFFFF, 0, 1.0f, 1.0f};
            // Two triangles, a b c and c b d, share the edge between b and c.
            ready_.insert(ready_.end(), {a, b, c, c, b, d});
        }
    }

    bool gl_ = false;
    TempDir dir_;
    // Declared after dir_, so the device is destroyed before the temporary folder.
    std::unique_ptr<HubDevice> device_;
    QVViewport viewport_;
    QVCamera camera_;
    GfxSprite* figure_ = nullptr;
    GfxSprite* hat_ = nullptr;
    std::vector<SpritePlacement> placements_;
    // Six vertices per figure, filled once by ReadyQuads.
    std::vector<D3DTLVERTEX_1> ready_;
    int32_t lastDrawn_ = 0;
};

void FiguresAgainstPlainDraw(benchmark::State& state, const char* backend) {
    SpriteHub hub(backend);
    // Also catches a sprite that was not found, not just a missing device.
    if (!hub.Ready()) {
        state.SkipWithError("the sprites did not load");
        return;
    }
    TimeAgainstBaseline(
        state, "sprites", "plain", [&] { hub.SpriteFrame(); }, [&] { hub.PlainFrame(); });
    // Shows how many sprites the last frame really drew, so a fast time caused by culling can be
    // told from real speed.
    state.counters["drawn_per_frame"] = hub.LastDrawn();
    state.SetItemsProcessed(state.iterations() * kFigures);
}
void BM_SpriteFiguresMemoryDevice(benchmark::State& state) {
    FiguresAgainstPlainDraw(state, "memory");
}
BENCHMARK(BM_SpriteFiguresMemoryDevice)->Unit(benchmark::kMillisecond);

void BM_SpriteFiguresGlDevice(benchmark::State& state) {
    FiguresAgainstPlainDraw(state, "gl");
}
BENCHMARK(BM_SpriteFiguresGlDevice)->Unit(benchmark::kMillisecond);

} // namespace
