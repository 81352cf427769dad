// Sprite tables, packed pages and textures written as text and DDS files
// into a temporary content tree, loaded on a memory device, with a camera
// looking along +z from the map's origin.
#pragma once

#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVSceneMath.h"
#include "game/app/shared/MapSettings.h"
#include "game/map/PackedSprite.h"
#include "game/map/SpriteDraw.h"
#include "game/map/SpriteTables.h"
#include "tests/engine/core/HubDevice.h"
#include "tests/support/MapFixture.h"
#include "tests/support/SpriteFrame.h"
#include "tools/vuxsprite/DdsPage.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace spritetest {

using Pixel = std::function<uint32_t(int32_t x, int32_t y)>;

// Stores the pixels row by row, so (x, y) lands at index y x w + x. A width or height of 0 gives
// an empty list.
inline std::vector<uint32_t> Pixels(int32_t w, int32_t h, const Pixel& colour) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            out.push_back(colour(x, y));
        }
    }
    return out;
}

inline uint32_t Solid(int32_t, int32_t) {
    return 0xFFFFFFFF;
}

class SpriteFixture : public maptest::MapFixture {
protected:
    // The device comes first because the later steps work on it. The capabilities are cleared,
    // queried and only then partly overwritten, so the query cannot undo the fixed values, and the
    // render methods are set up after that.
    void SetUp() override {
        MapFixture::SetUp();
        QV.log.logSwitch = 0;
        hub.emplace(D3DCREATE_HARDWARE_VERTEXPROCESSING);
        ASSERT_TRUE(hub->Created());
        QV.capabilities = Quorvane::QVCapabilities{};
        QV.GetDeviceStates(QV.device);
        QV.capabilities.alphaBlend = 1;
        QV.capabilities.maxBlendStages = 8;
        QV.capabilities.maxSimultaneousTextures = 8;
        QV.settings.pipelineMode = 0;
        QV.InitializeRenderMethods();
        QV.InitializeDefaultRenderStyle();
        ASSERT_TRUE(QV.AllocateAlphaBuffers());
        QV.gameEngine.RegisterRenderStagingFunction(StageSpriteEffect);
        // Has to exist before a test calls LoadGraphics. Tests of the effect layers rely on its
        // size of 128.
        WriteDds("Graphics\\Misc\\spritefx.dds", 128, 128, Solid);
        QV.attachmentMatrix = Quorvane::scene::Identity();
        QV.sceneMatrix = Quorvane::scene::Identity();
        // The bounds are inclusive, so this is 64 x 64 pixels, which fits the aspect ratio of 1
        // below.
        viewport.Open(0, 0, 63, 63);
        QV.activeViewport = &viewport;
        camera.SetPosition(D3DXVECTOR3(0.0f, 100.0f, -5000.0f));
        camera.SetTarget(D3DXVECTOR3(0.0f, 100.0f, 0.0f));
        camera.SetAspectRatio(1.0f);
        camera.SetNearClip(10.0f);
        camera.SetFarClip(100000.0f);
        camera.SetActive();
        // The engine keeps the addresses of the fixture's viewport and camera, so both must live
        // as long as anything is drawn.
        QV.gameEngine.camera = &camera;
        // Set by hand because this fixture loads no map; TearDown puts it back to 0.
        MapSize = 1 << 20;
    }
    // Sprites go before the device, since their textures were created on it, and the base fixture
    // is torn down last.
    void TearDown() override {
        ReleaseSpriteEngine();
        hub.reset();
        MapSize = 0;
        MapFixture::TearDown();
    }

    void WriteDds(const std::string& relative, int32_t w, int32_t h, const Pixel& colour) const {
        Write(relative, vuxsprite::DdsBytes(w, h, Pixels(w, h, colour)));
    }
    // A table of Logistics\ with its header line.
    void WriteTable(const std::string& name, const std::vector<std::string>& rows) const {
        // The first line stands for the column names and is not a sprite. With no rows the table
        // holds only this line and adds no sprites.
        std::string text = "header\n";
        for (const std::string& row : rows) {
            text += row + "\n";
        }
        Write("Logistics\\" + name, text);
    }
    void WritePlist(const std::string& relative,
                    const std::vector<vuxsprite::PlistFrame>& frames) const {
        Write(relative, vuxsprite::PlistText(frames));
    }
    // A square frame of `size` at (x, y) in its page, untrimmed.
    static vuxsprite::PlistFrame Frame(const std::string& key, int32_t x, int32_t y, int32_t size) {
        return {key, x, y, size, size, 0, 0, size, size};
    }
    // Looks straight into the table without loading anything, unlike FindSprite. Keys are stored
    // in upper case, so "OAK" is found and "Oak" is not. The table keeps ownership of the result.
    static GfxSprite* Table(const std::string& key) {
        const auto found = SpriteTable.find(key);
        return found == SpriteTable.end() ? nullptr : found->second.get();
    }
    // Counts every texture the engine holds, so tests compare the number before and after a step.
    static int32_t TextureCount() {
        return QV.ResourceList(Quorvane::QV_RESOURCE_TEXTURE).GetNumResources();
    }

    std::optional<HubDevice> hub;
    Quorvane::QVCamera camera;
    Quorvane::QVViewport viewport;
};

} // namespace spritetest
