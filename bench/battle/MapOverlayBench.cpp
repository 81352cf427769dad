// The map widget's overlays of 2,000 units (the whole pass: icon kinds,
// filters, positions, markers) against drawing the same icons at the same
// rectangles straight through GfxSprite::DrawOverlay, on the memory device
// with its call log off; the ratio compares the times per frame.
#include "bench/PairedTiming.h"
#include "bench/engine/BenchPipeline.h"
#include "engine/scene/QVSceneMath.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/battle/MapIcons.h"
#include "game/battle/MapWidgetRect.h"
#include "game/battle/OrderOverlays.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "tests/engine/core/HubDevice.h"
#include "tests/support/TempDir.h"
#include "tools/vuxsprite/DdsPage.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using namespace Quorvane;

constexpr int32_t kOverlayUnits = 2000;
constexpr int32_t kExtent = 20000;
constexpr float kDepth = 20.0f;

class OverlayHub {
public:
    // The order of setup matters: the pipeline and viewport are ready before the sheet loads, the
    // icon file is on disk before ScanContentSources looks for it, and the sheet is set up before
    // its frames are loaded. If the device was not created, everything after it is skipped, and
    // the destructor leaves early on the same test.
    OverlayHub() {
        // The variable is set only while HubDevice is being constructed and removed straight
        // after, so nothing created later in the process sees it.
        setenv("VUX_DEVICE", "memory", 1);
        device_ = std::make_unique<HubDevice>(D3DCREATE_HARDWARE_VERTEXPROCESSING);
        unsetenv("VUX_DEVICE");
        if (!device_->Created())
            return;
        PrepareBenchPipeline();
        QV.InitializeDefaultRenderStyle();
        QV.AllocateAlphaBuffers();
        QV.attachmentMatrix = scene::Identity();
        QV.sceneMatrix = scene::Identity();
        viewport_.Open(0, 0, 63, 63);
        QV.activeViewport = &viewport_;
        const std::vector<uint32_t> pixels(128 * 128, 0xFFC02020);
        // The file goes below Game/ in the temporary folder, and GameFolder is that same folder
        // with its trailing slash, so the scan that follows runs over a tree holding just this one
        // file.
        dir_.Write("Game/Base/Graphics/Misc/MapIcons.dds", vuxsprite::DdsBytes(128, 128, pixels));
        GameFolder = dir_.path() + "/Game/";
        ScanContentSources(false, true);
        GfxSprite::InitScreenSprite(&sheet_, "MapIcons.dds", 16, 16, kMapIconsPerSide, 2);
        loaded_ = GfxSprite::Load(&sheet_, "Graphics\\Misc\\");
        // MakeUnits draws its coordinates from 0 to kExtent, both ends included, so every unit
        // lies within the map size set here.
        MapSize = kExtent;
        MakeUnits();
        request_.icons = &sheet_;
        request_.widget = {0, 0, 64, 64};
        request_.depth = kDepth;
        // This point is far outside the 64 by 64 widget, so the mouse is never over it during a
        // frame.
        request_.mouse = {-1000, -1000};
        // The scene opened here stays open until the destructor ends it, so neither timed frame
        // includes the cost of beginning or ending one.
        QV.device->BeginScene();
    }
    // Undoes the constructor's changes to the globals. It also runs in full when the device was
    // created but the sheet failed to load, because it tests only the device.
    ~OverlayHub() {
        if (!device_->Created())
            return;
        QV.device->EndScene();
        TheUnitList.DeleteAllUnits();
        // The player pointer refers to a unit of the roster just deleted, so it must not outlive
        // that call.
        TheUnitList.playerUnit = nullptr;
        GfxSprite::FreeFrames(&sheet_);
        MapSize = 0;
        for (const QV_RESOURCE_TYPE kind :
             {QV_RESOURCE_ENTITY, QV_RESOURCE_OBJECT, QV_RESOURCE_MATERIAL, QV_RESOURCE_TEXTURE})
            QV.DeleteAllResource(kind);
        // The global points at the viewport_ member, which is destroyed as soon as this body ends.
        QV.activeViewport = nullptr;
        ContentSources.clear();
        GameFolder.clear();
        QV.log.logSwitch = 1;
    }
    // A copy would end the scene and clear the globals a second time, and its request_.icons would
    // still point at the first object's sheet.
    OverlayHub(const OverlayHub&) = delete;
    OverlayHub& operator=(const OverlayHub&) = delete;

    bool Ready() const { return device_->Created() && loaded_; }

    // The tip text and rectangle are outputs nobody reads; they are made anew on each call, so
    // their construction counts towards the overlay time.
    void OverlayFrame() {
        std::string tip;
        SpriteRect tipRect;
        TheUnitList.DrawOrderOverlays(request_, tip, tipRect);
    }
    // rects_ and frames_ run in parallel: Keep appends one entry to each, so index i describes one
    // icon in both.
    void StraightFrame() {
        for (size_t i = 0; i < rects_.size(); ++i)
            GfxSprite::DrawOverlay(&sheet_, rects_[i], frames_[i], kDepth);
    }

private:
    // Units of both sides scattered over the map, the player commanding the
    // first; the same icons are kept for the straight drawing, in the
    // pass's order.
    void MakeUnits() {
        // The fixed seed repeats the same scatter on every run, which keeps results comparable.
        std::mt19937 random(11);
        std::uniform_int_distribution<int32_t> coordinate(0, kExtent);
        for (int32_t i = 0; i < kOverlayUnits; ++i) {
            auto unit = std::make_unique<CUnit>();
            // The second and third levels together make each key unique and fit in a byte: unit 0
            // gets 1,1,1, unit 251 gets 2,2,2 and unit 1999 gets 2,8,250.
            unit->m_key.levels[0] = static_cast<uint8_t>(1 + i % 2);
            unit->m_key.levels[1] = static_cast<uint8_t>(1 + i / 250);
            unit->m_key.levels[2] = static_cast<uint8_t>(1 + i % 250);
            unit->m_attrLevel.assign(10, 5);
            unit->m_men.resize(1);
            unit->m_men[0].pose.position = {FixedPos::FromInt(coordinate(random)),
                                            FixedPos::FromInt(coordinate(random))};
            unit->m_seen = true;
            TheUnitList.AddUnit(std::move(unit));
        }
        App.playerKey = TheUnitList.roster.front()->m_key;
        TheUnitList.playerUnit = TheUnitList.roster.front();
        // Icons are kept from the back of the roster to the front, then the player's unit once
        // more so that it is drawn last. The straight drawing therefore holds one icon more than
        // the roster has units.
        for (auto it = TheUnitList.roster.rbegin(); it != TheUnitList.roster.rend(); ++it)
            Keep(**it);
        Keep(*TheUnitList.playerUnit);
    }
    void Keep(const CUnit& unit) {
        SpriteRect rect;
        MapPosToWidgetRect(rect, request_.widget, unit.Location(), &sheet_);
        rects_.push_back(rect);
        frames_.push_back(MapIconFrame(sheet_, unit.m_key.levels[0], UnitMapIconKind(unit, false)));
    }

    // Members are destroyed in reverse order, so the device outlives the sheet and the viewport,
    // and the temporary folder outlives them all.
    TempDir dir_;
    // Held by pointer because it must be constructed inside the constructor body, between setting
    // and removing the environment variable.
    std::unique_ptr<HubDevice> device_;
    QVViewport viewport_;
    GfxSprite sheet_;
    bool loaded_ = false;
    OrderOverlayRequest request_;
    std::vector<SpriteRect> rects_;
    std::vector<int32_t> frames_;
};

void BM_MapOverlaysMemoryDevice(benchmark::State& state) {
    OverlayHub hub;
    if (!hub.Ready()) {
        state.SkipWithError("the icon sheet did not load");
        return;
    }
    TimeAgainstBaseline(
        state, "overlays", "straight", [&] { hub.OverlayFrame(); }, [&] { hub.StraightFrame(); });
    // Counts the units of one overlay pass per iteration; the icons of the straight drawing are
    // not added.
    state.SetItemsProcessed(state.iterations() * kOverlayUnits);
}
BENCHMARK(BM_MapOverlaysMemoryDevice)->Unit(benchmark::kMillisecond);

} // namespace
