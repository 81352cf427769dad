// The reflection pass, the wash overlay and the character node on the memory
// device: the mirror set for the camera's side of the water, the target bound
// and cleared and the back buffer, viewport and aspect ratio given back; the
// queued objects and the host's figures drawn under the mirror; the clip
// plane around the alpha polygons; the wash drawn in its colour; a
// character drawn in range with its pipeline left at 1; and the world frame
// running each of them where it belongs.
#include "WorldFixture.h"
#include "engine/core/QVRenderTarget.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVCharacterEntity.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/world/entities/QVGameEntity.h"
#include "tests/engine/core/LogLines.h"

#include <algorithm>

namespace {

using namespace Quorvane;

// Counted in a global because the draw handler is a lambda without captures.
int gDrawHandlerCalls = 0;
// The scene matrices under which the pass offered its queued objects and
// ran the host's reflection function.
std::vector<D3DXMATRIX> gObjectScenes;
std::vector<D3DXMATRIX> gHostScenes;

// A draw-object callback that accepts the entity it is offered. AQueuedCharacterIsDrawnByItsNode
// shows that without a callback the frame leaves the entity undrawn.
bool DrawEveryEntity(QVGameEntity*) {
    return true;
}

class ReflectionTest : public WorldTest {
protected:
    // A failed ASSERT can leave a test between StartReflection and EndReflection, so the mirror is
    // put back here to its neutral state: scale 1, offset 0, not mirrored. These settings are
    // global and would otherwise reach the next test.
    void TearDown() override {
        QV.gameEngine.reflectionTarget.reset();
        QV.settings.mirrored = 0;
        QV.settings.mirrorScale = 1.0f;
        QV.settings.mirrorOffset = 0.0f;
        WorldTest::TearDown();
    }
    // The hub with the game camera at `eye` above water at 100, and the
    // reflection target when asked for.
    plat::memd3d::MemoryDevice& StartReflecting(float eyeHeight, bool target = true) {
        auto& device = StartWorld();
        auto& engine = QV.gameEngine;
        engine.camera = static_cast<QVCamera*>(QV.CreateResource("game", QV_RESOURCE_CAMERA));
        engine.camera->SetPosition(D3DXVECTOR3(0.0f, eyeHeight, 0.0f));
        engine.camera->SetTarget(D3DXVECTOR3(0.0f, 0.0f, 100.0f));
        // StartReflection saves this ratio in reflectionValue and EndReflection gives it back.
        engine.camera->SetAspectRatio(0.75f);
        engine.camera->SetActive();
        engine.projectSettings.settings.waterHeight = 100.0f;
        if (target) {
            engine.reflectionTarget =
                std::make_unique<QVRenderTarget>(0, 512, 512, "RTBuffer", D3DFMT_A8R8G8B8, 0);
        }
        // Cleared last, so that the log holds nothing from starting the world or making the
        // target, and the tests can compare exact counts.
        device.Log().Clear();
        return device;
    }
    // The wash overlay's material and entity, as a level with "wash.tga"
    // makes them.
    static void MakeWash() {
        auto& engine = QV.gameEngine;
        // The material is looked up by name before it is made, so a level that already has one is
        // not given a second under the same name.
        engine.washMaterial =
            static_cast<QVMaterial*>(QV.FindResource("water overlay sprite", QV_RESOURCE_MATERIAL));
        if (!engine.washMaterial) {
            engine.washMaterial = static_cast<QVMaterial*>(
                QV.CreateResource("water overlay sprite", QV_RESOURCE_MATERIAL));
        }
        engine.washMaterial->SetRenderMethod(70);
        engine.washMaterial->SetAlpha(255);
        QVObject* sprite = QV.AllocSprite(engine.washMaterial);
        engine.washSprite = sprite;
        engine.washEntity = QV.CreateEntity(sprite, "overlay");
    }
    // Returns the logged SetRenderState calls for one state, in call order. The comma in the
    // prefix keeps a shorter number from matching a longer one: "SetRenderState(15," does not
    // match a call for state 152.
    static std::vector<std::string> States(plat::memd3d::MemoryDevice& device, uint32_t state) {
        std::vector<std::string> found;
        const std::string prefix = "SetRenderState(" + std::to_string(state) + ",";
        for (const std::string& call : device.Log().Texts("SetRenderState")) {
            if (call.rfind(prefix, 0) == 0) {
                found.push_back(call);
            }
        }
        return found;
    }
};

TEST_F(ReflectionTest, AboveTheWaterTheWorldIsMirroredIntoTheTarget) {
    auto& device = StartReflecting(500.0f);
    ASSERT_NE(QV.gameEngine.reflectionTarget->texture, nullptr);
    ASSERT_TRUE(QV.gameEngine.StartReflection());
    EXPECT_EQ(QV.settings.mirrorScale, -1.0f);
    EXPECT_EQ(QV.settings.mirrored, 1);
    // Mirroring maps y to -y + 200, twice the water height, so points at 100 stay where they are
    // and one at 150 goes to 50.
    EXPECT_EQ(QV.settings.mirrorOffset, 200.0f);
    EXPECT_EQ(QV.gameEngine.reflectionValue, 0.75f);
    EXPECT_EQ(QV.activeViewport, &QV.gameEngine.reflectionTarget->viewport);
    const std::vector<std::string> clears = device.Log().Texts("Clear");
    ASSERT_EQ(clears.size(), 1u);
    // The text sought is ",3,0,": target (1) plus depth (2). A clear that also took the stencil
    // (4) would show 7 and not match.
    const std::string black = "," + std::to_string(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER) + ",0,";
    EXPECT_NE(clears[0].find(black), std::string::npos) << "opaque black, no stencil";
    // Changed between start and end, so that finding 0.75 afterwards proves the saved ratio was
    // written back and not just left alone.
    QV.gameEngine.camera->SetAspectRatio(2.0f);
    QV.gameEngine.EndReflection();
    EXPECT_EQ(QV.settings.mirrorScale, 1.0f);
    EXPECT_EQ(QV.settings.mirrored, 0);
    EXPECT_EQ(QV.settings.mirrorOffset, 0.0f);
    EXPECT_EQ(QV.gameEngine.camera->aspectRatio, 0.75f);
    EXPECT_EQ(QV.activeViewport, &QV.gameEngine.viewport);
    const std::vector<std::string> targets = device.Log().Texts("SetRenderTarget");
    // Calls for target index 0 alone are counted.
    EXPECT_EQ(
        std::count_if(targets.begin(), targets.end(),
                      [](const std::string& t) { return t.starts_with("SetRenderTarget(0,"); }),
        2)
        << "the target, then the back buffer";
}

TEST_F(ReflectionTest, BelowTheWaterNothingIsMirrored) {
    StartReflecting(50.0f);
    // Being under water is not a failure: the pass still starts, without a mirror, and so still
    // has to be ended.
    ASSERT_TRUE(QV.gameEngine.StartReflection());
    EXPECT_EQ(QV.settings.mirrorScale, 1.0f);
    EXPECT_EQ(QV.settings.mirrored, 0);
    EXPECT_EQ(QV.settings.mirrorOffset, 0.0f);
    QV.gameEngine.EndReflection();
}

TEST_F(ReflectionTest, ObjectsAndTheHostsFiguresAreMirroredOnlyFromAboveTheWater) {
    auto& engine = QV.gameEngine;
    // Records the scene matrix in force when the object is offered. It returns false because these
    // checks need the offer, not a drawn object.
    engine.RegisterDrawObjCallback([](QVGameEntity*) {
        gObjectScenes.push_back(QV.sceneMatrix);
        return false;
    });
    engine.RegisterReflectionFunction([] { gHostScenes.push_back(QV.sceneMatrix); });
    // Each round starts the world anew and shuts it down at its end, while the two functions
    // registered above serve both rounds.
    for (const float eye : {500.0f, 50.0f}) {
        StartReflecting(eye);
        CZelkRend::Init();
        QVGameObject* object = engine.AddObject();
        object->lodObjects[0] = QV.shapeBuilder.BuildCube("box", nullptr, 10.0f, 10.0f, 10.0f);
        // Above the water at 100 and straight ahead of the camera, which looks along +z.
        D3DXVECTOR3 at(0.0f, 150.0f, 100.0f);
        QVGameEntity* entity = engine.AddInstance(object, &at);
        ASSERT_NE(entity->sceneEntity, nullptr);
        entity->visibility = 1;
        engine.outdoorMode = 1;
        // The pass works on objects already queued, so the queues are emptied and filled first, in
        // that order.
        engine.ClearRenderQueues();
        engine.QueueEntities();
        // Emptied after queueing, so that what is recorded comes from RenderReflection alone.
        gObjectScenes.clear();
        gHostScenes.clear();
        engine.RenderReflection();
        if (eye < 100.0f) {
            EXPECT_TRUE(gObjectScenes.empty()) << "below the water";
            EXPECT_TRUE(gHostScenes.empty());
        } else {
            ASSERT_EQ(gObjectScenes.size(), 1u);
            ASSERT_EQ(gHostScenes.size(), 1u);
            for (const D3DXMATRIX& m : {gObjectScenes[0], gHostScenes[0]}) {
                EXPECT_EQ(m._22, -1.0f);
                // With row vectors the new height is y * _22 + _42, so the cube at 150 is seen at
                // -150 + 200 = 50. The 1s in _11 and _33 show that x and z are not flipped.
                EXPECT_EQ(m._42, 200.0f) << "mirrored in the water at 100";
                EXPECT_EQ(m._11, 1.0f);
                EXPECT_EQ(m._33, 1.0f);
            }
        }
        EXPECT_EQ(QV.sceneMatrix._22, 1.0f) << "the scene matrix is given back";
        // The level is freed while the engine still runs; Shutdown comes last, before the next
        // round's StartWorld.
        engine.FreeLevel();
        CZelkRend::Free();
        QV.Shutdown();
    }
    // The engine outlives the test, so the function is taken off again and later passes do not go
    // on filling gHostScenes.
    engine.RegisterReflectionFunction(nullptr);
}

TEST_F(ReflectionTest, ThePassClipsItsAlphaPolygonsAndKeepsTheStencilSwitch) {
    auto& device = StartReflecting(500.0f);
    // With the stencil wanted, a clear inside the pass would include it unless the pass switches
    // it off. The switch must read 1 again afterwards.
    QV.config.stencilWanted = 1;
    QV.gameEngine.RenderReflection();
    // The whole list is compared, so the plane must go on once and off once, in that order. The
    // value is a bit mask: 1 enables plane 0.
    EXPECT_EQ(States(device, D3DRS_CLIPPLANEENABLE),
              (std::vector<std::string>{"SetRenderState(152,1)", "SetRenderState(152,0)"}));
    EXPECT_EQ(QV.config.stencilWanted, 1);
    for (const std::string& clear : device.Log().Texts("Clear")) {
        EXPECT_EQ(clear.find("," +
                             std::to_string(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL) +
                             ","),
                  std::string::npos)
            << "no stencil cleared inside the pass: " << clear;
    }
    EXPECT_EQ(QV.settings.mirrorScale, 1.0f);
    QV.config.stencilWanted = 0;
}

TEST_F(ReflectionTest, WithoutATargetThePassDoesNothing) {
    // No target is made here, so the pass has to stop before it touches the device or the mirror
    // settings, and log one line.
    auto& device = StartReflecting(500.0f, false);
    QV.gameEngine.RenderReflection();
    EXPECT_EQ(device.Log().Count("SetRenderTarget"), 0u);
    EXPECT_EQ(device.Log().Count("Clear"), 0u);
    EXPECT_EQ(QV.settings.mirrored, 0);
    EXPECT_EQ(LogLines("no reflection target").size(), 1u);
}

TEST_F(ReflectionTest, TheWashIsDrawnInItsColour) {
    auto& device = StartReflecting(500.0f, false);
    auto& engine = QV.gameEngine;
    MakeWash();
    ASSERT_NE(engine.washEntity, nullptr);
    engine.projectSettings.settings.washColour[0] = 10;
    engine.projectSettings.settings.washColour[1] = 20;
    engine.projectSettings.settings.washColour[2] = 30;
    // Set before DrawWash, so the check for 1 below shows that the wash leaves the pipeline mode
    // as it found it.
    QV.SetD3DPipeline(1);
    QV.NewFrame();
    engine.DrawWash();
    // The material keeps its colour as blue, green, red: the first byte is
    // its third component.
    EXPECT_EQ(engine.washMaterial->diffuse[2], 10.0f);
    EXPECT_EQ(engine.washMaterial->diffuse[1], 20.0f);
    EXPECT_EQ(engine.washMaterial->diffuse[0], 30.0f);
    EXPECT_EQ(QV.settings.pipelineMode, 1);
    // The draw calls are looked for after RenderFrame, which closes the frame opened by NewFrame.
    QV.RenderFrame();
    EXPECT_GT(device.Log().Count("DrawPrimitiveUP"), 0u);
    // The entity goes before the sprite it shows. The engine's pointers are then nulled, since
    // TearDown still runs on the same engine and must not meet deleted resources.
    QV.DeleteResource(engine.washEntity);
    QV.DeleteResource(engine.washSprite);
    engine.washEntity = nullptr;
    engine.washSprite = nullptr;
    engine.washMaterial = nullptr;
}

TEST_F(ReflectionTest, ACharacterInRangeIsDrawnAndLeavesPipelineOne) {
    StartReflecting(500.0f, false);
    auto& engine = QV.gameEngine;
    engine.drawMode = 1;
    auto* object = static_cast<QVGameObject*>(QV.CreateResource("knight", QV_RESOURCE_GAMEOBJECT));
    object->drawHandler = [](QVGameEntity*) { ++gDrawHandlerCalls; };
    object->handlerFlags = QV_HANDLER_DRAW;
    QVGameEntity entity;
    entity.object = object;
    gDrawHandlerCalls = 0;
    // Starts from 0, so the 1 found afterwards is the node's own doing, even when there is no
    // character to draw.
    QV.SetD3DPipeline(0);
    engine.RenderCharacterNode(&entity);
    EXPECT_EQ(gDrawHandlerCalls, 1) << "the object's draw handler runs first";
    EXPECT_FALSE(entity.flags & QV_GE_DRAWN) << "no character, nothing drawn";
    EXPECT_EQ(QV.settings.pipelineMode, 1);

    auto* character =
        static_cast<QVCharacterEntity*>(QV.CreateResource("one", QV_RESOURCE_CHARACTERENTITY));
    QVEntity layer;
    layer.visible = 1;
    // The character points at a layer on this test's stack, so the list is emptied before the
    // character is deleted.
    character->meshEntities = {&layer};
    character->layerActive = {0};
    entity.characterEntity = character;
    QV.SetD3DPipeline(0);
    engine.RenderCharacterNode(&entity);
    EXPECT_TRUE(entity.flags & QV_GE_IN_RANGE) << "without a terrain every entity is in range";
    EXPECT_TRUE(entity.flags & QV_GE_DRAWN);
    EXPECT_EQ(QV.settings.pipelineMode, 1);
    character->meshEntities.clear();
    // Both pointers are cleared before the resources go, so the local entity is not destroyed
    // holding dangling ones.
    entity.characterEntity = nullptr;
    entity.object = nullptr;
    QV.DeleteResource(character);
    QV.DeleteResource(object);
}

TEST_F(ReflectionTest, TheFrameMirrorsIntoTheTargetOnlyWhileEffectWaterShowsIt) {
    auto& device = LoadDemo();
    auto& engine = QV.gameEngine;
    engine.reflectionTarget =
        std::make_unique<QVRenderTarget>(0, 512, 512, "RTBuffer", D3DFMT_A8R8G8B8, 0);
    // The capability is forced on, so that bumpWater and entitiesOnly alone decide between the
    // cases, and is put back at the end because it belongs to the global engine.
    const uint8_t projects = QV.capabilities.projectedTextures;
    QV.capabilities.projectedTextures = 1;
    struct Case {
        int32_t bumpWater;
        bool entitiesOnly;
        long targets; // the reflection target, then the back buffer
    };
    // A full frame with bumpWater binds the target and then the back buffer, 2 calls. Entities
    // only, or bumpWater off, must give 0.
    for (const Case c : {Case{1, false, 2}, Case{1, true, 0}, Case{0, false, 0}}) {
        engine.projectSettings.settings.bumpWater = c.bumpWater;
        device.Log().Clear();
        engine.DrawWorld(1.0f, c.entitiesOnly);
        const std::vector<std::string> targets = device.Log().Texts("SetRenderTarget");
        EXPECT_EQ(
            std::count_if(targets.begin(), targets.end(),
                          [](const std::string& t) { return t.starts_with("SetRenderTarget(0,"); }),
            c.targets)
            << c.bumpWater << " " << c.entitiesOnly;
        EXPECT_EQ(QV.settings.mirrored, 0);
        EXPECT_EQ(QV.activeViewport, &engine.viewport);
    }
    QV.capabilities.projectedTextures = projects;
}

TEST_F(ReflectionTest, BelowTheWaterTheFrameLaysTheWashOverItsScene) {
    LoadDemo();
    auto& engine = QV.gameEngine;
    MakeWash();
    ASSERT_NE(engine.washEntity, nullptr);
    ASSERT_NE(engine.projectSettings.settings.waterEntity, nullptr);
    uint8_t* wash = engine.projectSettings.settings.washColour;
    wash[0] = 10;
    wash[1] = 20;
    wash[2] = 30;
    // Starts from black, so a colour found in the material later must have been written by a
    // frame.
    engine.washMaterial->SetColor(0.0f, 0.0f, 0.0f);
    // The water is moved instead of the camera: 100 below the eye here, 100 above it further down.
    engine.projectSettings.settings.waterHeight = engine.camera->position.y - 100.0f;
    engine.DrawWorld(1.0f, false);
    EXPECT_EQ(engine.washMaterial->diffuse[0], 0.0f) << "above the water no wash";
    engine.projectSettings.settings.waterHeight = engine.camera->position.y + 100.0f;
    // This frame has to come before the full one: once the wash has written its colour, a missing
    // write could no longer be told.
    engine.DrawWorld(1.0f, true);
    EXPECT_EQ(engine.washMaterial->diffuse[0], 0.0f) << "nor in a frame of entities only";
    engine.DrawWorld(1.0f, false);
    EXPECT_EQ(engine.washMaterial->diffuse[2], 10.0f);
    EXPECT_EQ(engine.washMaterial->diffuse[0], 30.0f);
}

TEST_F(ReflectionTest, AQueuedCharacterIsDrawnByItsNode) {
    LoadDemo();
    auto& engine = QV.gameEngine;
    // The tests take the demo's entities by position in the list; the name check stops the test if
    // that order changes.
    QVGameEntity* flag = GameEntities()[0];
    ASSERT_EQ(flag->objectName, "Flag");
    auto* character =
        static_cast<QVCharacterEntity*>(QV.CreateResource("flag", QV_RESOURCE_CHARACTERENTITY));
    QVEntity layer;
    layer.visible = 1;
    layer.transform.position = flag->position;
    character->meshEntities = {&layer};
    character->layerActive = {0};
    flag->characterEntity = character;
    // Cleared so that the flag, when found set, comes from the frames drawn below.
    flag->flags &= static_cast<uint16_t>(~QV_GE_DRAWN);
    // Behind and above the flag, looking at it, so that it lies in view.
    engine.camera->SetPosition(flag->position + D3DXVECTOR3(0.0f, 300.0f, -600.0f));
    engine.camera->SetTarget(flag->position);
    engine.DrawWorld(1.0f, true);
    EXPECT_FALSE(flag->flags & QV_GE_DRAWN) << "without a draw-object callback";
    engine.RegisterDrawObjCallback(DrawEveryEntity);
    // RenderCharacterNode leaves pipeline 1 behind, so the frame itself must bring back this 0.
    QV.SetD3DPipeline(0);
    engine.DrawWorld(1.0f, true);
    EXPECT_TRUE(flag->flags & QV_GE_DRAWN);
    EXPECT_EQ(QV.settings.pipelineMode, 0) << "the frame's pipeline comes back";
    character->meshEntities.clear();
    flag->characterEntity = nullptr;
    QV.DeleteResource(character);
}

TEST_F(ReflectionTest, AMovedMeshLooksAgainForTheWater) {
    LoadDemo();
    auto& engine = QV.gameEngine;
    QVGameEntity* house = GameEntities()[1];
    ASSERT_EQ(house->objectName, "House");
    engine.camera->SetPosition(house->position + D3DXVECTOR3(0.0f, 300.0f, -600.0f));
    engine.camera->SetTarget(house->position);
    engine.DrawWorld(1.0f, true);
    QVEntity* mesh = house->sceneEntity;
    ASSERT_NE(mesh, nullptr);
    constexpr uint8_t kWaterBits = 0x70;
    // The order matters: the first round moves the mesh and its node uses that up, so the second,
    // without a move, must find nothing to do and leave the bits set.
    for (const bool moved : {true, false}) {
        if (moved) {
            // The position does not change; the call to SetPosition alone counts as a move.
            mesh->SetPosition(mesh->transform.position);
        }
        house->visibility |= kWaterBits;
        engine.RenderMeshNode(house);
        ASSERT_TRUE(house->flags & QV_GE_IN_RANGE);
        EXPECT_EQ((house->visibility & kWaterBits) == 0, moved);
    }
}

} // namespace
