// The small battle drawn on a 64 x 64 device through the sprite effect: a
// regiment in line, its brigade commander and an unseen enemy side by side on
// flat ground under a fixed camera looking along +z. The device is the one
// named (the memory device when none).
#pragma once

#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVSceneMath.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/SpriteDraw.h"
#include "tests/engine/core/HubDevice.h"
#include "tests/game/units/UnitDrawFixture.h"
#include "tests/support/GlLeaks.h"
#include "tests/support/SpriteFrame.h"
#include "tools/vuxsprite/DdsPage.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace unittest {

inline constexpr int32_t kSize = 64;
inline constexpr uint32_t kGround = 0x808080;
inline constexpr uint32_t kRed = 0xFF0000;
inline constexpr uint32_t kBlue = 0x0000FF;
inline constexpr uint32_t kGreen = 0x00FF00;

class DrawnUnitsFixture : public UnitDrawFixture {
protected:
    explicit DrawnUnitsFixture(const char* device) : device_(device) {}
    void SetUp() override {
        VUX_GL_LEAKS_PAUSE();
        if (device_)
            setenv("VUX_DEVICE", device_, 1);
        else
            unsetenv("VUX_DEVICE");
        UnitDrawFixture::SetUp();
        OpenDevice();
        WriteSprites();
        LoadGraphics();
        ResetUnitDrawHooks();
        Place();
    }
    void TearDown() override {
        QV.DeleteAllResource(Quorvane::QV_RESOURCE_MATERIALEFFECT);
        QV.spriteEffect = nullptr;
        ReleaseSpriteEngine();
        hub.reset();
        UnitDrawFixture::TearDown();
        unsetenv("VUX_DEVICE");
        VUX_GL_LEAKS_RESUME();
    }
    // A 64 x 64 device with the sprite effect of the content folder and the
    // camera 300 units south of the units, a little above the ground.
    void OpenDevice() {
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
        QV.attachmentMatrix = Quorvane::scene::Identity();
        QV.sceneMatrix = Quorvane::scene::Identity();
        viewport.Open(0, 0, kSize - 1, kSize - 1);
        QV.activeViewport = &viewport;
        camera.SetPosition(D3DXVECTOR3(kCentre, kEye, 2000.0f - kDistance));
        camera.SetTarget(D3DXVECTOR3(kCentre, kEye, 2000.0f));
        camera.SetAspectRatio(1.0f);
        camera.SetNearClip(10.0f);
        camera.SetFarClip(100000.0f);
        camera.SetActive();
        QV.gameEngine.camera = &camera;
        QV.SetD3DPipeline(1);
        QV.defaultRenderStyle.SetActive();
        QV.fileSystem.InitPath(std::string(VUX_CONTENT_DIR) + "/");
        QV.world.dataPath.clear();
        QV.ResetSpriteFX();
        ASSERT_NE(QV.spriteEffect, nullptr);
        OptionLimits.spriteNearSq = FixedPos::FromInt(1000 * 1000);
        OptionLimits.spriteFarSq = FixedPos::FromInt(2000 * 2000);
        TheMap.cameraGround = FixedVec2::FromInts(static_cast<int32_t>(kCentre),
                                                  2000 - static_cast<int32_t>(kDistance));
    }
    void WriteDds(const std::string& path, int32_t w, int32_t h,
                  uint32_t (*colour)(int32_t, int32_t)) {
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                pixels.push_back(colour(x, y));
        dir.Write("Game/Base/" + path, vuxsprite::DdsBytes(w, h, pixels));
    }
    // The soldier's frame (left) is red, the commander's (right) blue; the
    // flag is green.
    void WriteSprites() {
        WriteDds("Graphics/Misc/spritefx.dds", 128, 128,
                 [](int32_t, int32_t) { return 0xFFFFFFFFu; });
        WriteDds("Graphics/Packed/Men.dds", 64, 32, [](int32_t x, int32_t) {
            return x < 32 ? 0xFF000000u | kRed : 0xFF000000u | kBlue;
        });
        dir.Write("Game/Base/Graphics/Packed/Men.plist",
                  vuxsprite::PlistText({{"Foot_0001.png", 0, 0, 32, 32, 0, 0, 32, 32},
                                        {"Cmdr_0001.png", 32, 0, 32, 32, 0, 0, 32, 32}}));
        dir.Write("Game/Base/Logistics/unitpack.csv",
                  "header\nFoot,Foot_,1,0,1,1,60,0,1\nCmdr,Cmdr_,1,0,1,1,60,0,1\n");
        WriteDds("Graphics/Misc/Flag.dds", 32, 32,
                 [](int32_t, int32_t) { return 0xFF000000u | kGreen; });
        dir.Write("Game/Base/Logistics/gfx.csv", "header\nFlag,Flag.dds,32,32,0,0,0,1,1,0,0\n");
    }
    // The brigade commander stands west of the regiment's line, the enemy
    // east of it; all wear the loaded sprites.
    void Place() {
        footModel.sprites.fill(FindSprite("Graphics\\Units\\", "Foot", true));
        commanderModel.sprites.fill(FindSprite("Graphics\\Units\\", "Cmdr", true));
        ASSERT_NE(footModel.sprites[0], nullptr);
        ASSERT_NE(commanderModel.sprites[0], nullptr);
        GfxSprite* const flagSprite = FindSprite("Graphics\\Misc\\", "Flag", false);
        ASSERT_NE(flagSprite, nullptr);
        const std::pair<int, int32_t> spots[] = {{1, kWest}, {2, 2000}, {4, kEast}};
        for (const auto& [id, x] : spots) {
            CUnit& unit = *Unit(id);
            UnitClassType& type = types[static_cast<size_t>(id)];
            UnitModel* dress = id == 1 ? &commanderModel : &footModel;
            type.spriteSets.fill(dress);
            type.flagBearerModel = dress;
            // The loaded flag has one picture: the frame drawn at load for the
            // fixture's own flag would show nothing.
            unit.m_flagSprite = flagSprite;
            unit.m_flagFrame = 0;
            unit.m_flagEffectSprite = nullptr;
            for (size_t i = 0; i < unit.m_men.size(); ++i)
                unit.m_men[i].pose.position =
                    FixedVec2::FromInts(x + static_cast<int32_t>(i), 2000);
        }
        UnitDisplay.flagsOn = true;
        UnitDisplay.marksHidden = true;
        Unit(4)->m_seen = false;
    }
    // The three units drawn over a screen cleared to the colour of the flat
    // ground.
    std::vector<uint32_t> Drawn() {
        QV.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000 | kGround, 1.0f, 0);
        QV.device->BeginScene();
        QV.spriteEffectOn = 1;
        for (int id : {1, 2, 4})
            Unit(id)->Render(0);
        QV.RenderAlphaPolys(1);
        QV.device->EndScene();
        return Pixels();
    }
    std::vector<uint32_t> Pixels() { return BackBufferPixels(kSize); }
    // One frame of the battle tick over the screen cleared to the ground
    // colour; no time passes, so nothing moves before it is drawn.
    std::vector<uint32_t> TickDrawn() {
        QV.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000 | kGround, 1.0f, 0);
        QV.device->BeginScene();
        QV.spriteEffectOn = 1;
        BattleMapLoaded = true;
        TheUnitList.Update(0, false);
        BattleMapLoaded = false;
        QV.RenderAlphaPolys(1);
        QV.device->EndScene();
        return Pixels();
    }
    static uint32_t At(const std::vector<uint32_t>& pixels, int32_t x, int32_t y) {
        return pixels[static_cast<size_t>(y * kSize + x)];
    }
    // The screen as letters, shown when a check fails.
    static std::string Picture(const std::vector<uint32_t>& pixels) {
        std::string text;
        for (int32_t y = 0; y < kSize; ++y) {
            for (int32_t x = 0; x < kSize; ++x) {
                const uint32_t p = pixels[static_cast<size_t>(y * kSize + x)];
                text += p == kRed      ? 'R'
                        : p == kBlue   ? 'B'
                        : p == kGreen  ? 'G'
                        : p == kGround ? '.'
                                       : '?';
            }
            text += '\n';
        }
        return text;
    }

    static constexpr float kEye = 20.0f;
    static constexpr float kCentre = 2100.0f;
    static constexpr float kDistance = 600.0f;
    static constexpr int32_t kWest = 1930;
    static constexpr int32_t kEast = 2200;
    std::optional<HubDevice> hub;
    Quorvane::QVCamera camera;
    Quorvane::QVViewport viewport;
    UnitModel footModel;
    UnitModel commanderModel;

private:
    const char* device_;
};

} // namespace unittest
