/*
 * Checks the hub's copies of device state and the calls that keep them in step with the device. A
 * cache entry that was not read from the device holds a marker, which differs from real values and
 * so lets the first set through. The tests clear the memory device's log, make a change through
 * QV, and look at which calls arrived.
 */
#include "HubFixture.h"

#include <algorithm>

namespace {

using Texts = std::vector<std::string>;

TEST_F(HubTest, DeviceStatesAreReadIntoCachesAndUnreadEntriesCarryTheMarker) {
    auto& memory = Start();
    QV.GetDeviceStates(QV.device);
    EXPECT_EQ(QV.renderStateCache[D3DRS_ZENABLE], memory.State().render[D3DRS_ZENABLE]);
    EXPECT_EQ(QV.renderStateCache[10], 0xDEADBEEFu); // not a render state
    // Direct3D's default coordinate index is the stage's own number, so stage 7 reads 7. Only
    // eight stages are read, and stage 8 keeps the marker.
    EXPECT_EQ(QV.textureStageCache[7][D3DTSS_TEXCOORDINDEX], 7u);
    EXPECT_EQ(QV.textureStageCache[8][D3DTSS_TEXCOORDINDEX], 0xDEADBEEFu);
    EXPECT_EQ(QV.samplerStateCache[7][D3DSAMP_ADDRESSU], DWORD{D3DTADDRESS_WRAP});
    EXPECT_EQ(QV.samplerStateCache[8][D3DSAMP_ADDRESSU], 0xDEADBEEFu);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(QV.currentTexture[15]), uintptr_t{0xDEADBEEF});
    EXPECT_EQ(QV.lightEnableCache[7], -1);
    // Eight stages with 18 states each give 144 reads, and eight samplers with 13 states give 104.
    EXPECT_EQ(memory.Log().Count("GetTextureStageState"), 8u * 18u);
    EXPECT_EQ(memory.Log().Count("GetSamplerState"), 8u * 13u);
    // The marker makes the first set of a stage beyond the engine's eight
    // reach the device.
    memory.Log().Clear();
    QV.SetSamplerState(9, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    EXPECT_EQ(memory.Log().Count("SetSamplerState"), 1u);
}

TEST_F(HubTest, ThePipelineSwitchActsOnlyOnAChange) {
    auto& memory = Start();
    // The 5 is a mark: Start left pipeline 1 active, so asking for 1 again must not touch it.
    QV.renderMethodCache[0] = 5;
    QV.SetD3DPipeline(1);
    EXPECT_EQ(QV.renderMethodCache[0], 5);
    EXPECT_TRUE(memory.Log().Calls().empty());
    // Both states are moved off their defaults so that the switch to 0 has something to restore:
    // normalising goes back to 0 and the coordinate index of stage 3 back to 3. States already at
    // their target are held back by the caches, so just two calls are logged.
    QV.SetTextureStageState(3, D3DTSS_TEXCOORDINDEX, 0);
    QV.SetRenderState(D3DRS_NORMALIZENORMALS, 1);
    memory.Log().Clear();
    QV.SetD3DPipeline(0);
    EXPECT_EQ(QV.renderMethodCache[0], 0);
    EXPECT_EQ(QV.renderMethodCache[1], -1);
    EXPECT_EQ(memory.Log().Texts(),
              (Texts{"SetRenderState(143,0)", "SetTextureStageState(3,11,3)"}));
    QV.SetD3DPipeline(1);
    EXPECT_EQ(memory.State().render[D3DRS_CULLMODE], DWORD{D3DCULL_CCW});
    QV.SetMultisampling(1);
    EXPECT_EQ(memory.State().render[D3DRS_MULTISAMPLEANTIALIAS], 1u);
}

TEST_F(HubTest, AmbientLightIsKeptBlueFirstAndSentAsWrappedBytes) {
    auto& memory = Start();
    // Truncation gives 255, 16 and 1, packed as FF, 10 and 01 below an alpha of FF. The stored
    // floats keep their fractions.
    QV.SetAmbientLight(255.9f, 16.0f, 1.5f);
    EXPECT_EQ(QV.ambientLight[0], 1.5f);
    EXPECT_EQ(QV.ambientLight[1], 16.0f);
    EXPECT_EQ(QV.ambientLight[2], 255.9f);
    EXPECT_EQ(memory.State().render[D3DRS_AMBIENT], 0xFFFF1001u);
    // Only the low byte of each truncated component counts.
    const struct {
        float red, green, blue;
        DWORD packed;
    } cases[] = {{256.0f, 0.0f, 0.0f, 0xFF000000u},
                 {300.0f, 128.0f, 0.0f, 0xFF2C8000u},
                 {-1.0f, 0.0f, 1e20f, 0xFFFF0000u}};
    // 256 is 0x100 and leaves 00, 300 is 0x12C and leaves 2C, and -1 leaves FF. The huge 1e20
    // gives 00 and is not clamped to FF.
    for (const auto& c : cases) {
        QV.SetAmbientLight(c.red, c.green, c.blue);
        EXPECT_EQ(memory.State().render[D3DRS_AMBIENT], c.packed) << c.red;
    }
}

} // namespace

namespace {

TEST_F(HubTest, DeviceCreationSendsEachDefaultStateAtMostOnce) {
    QV.Initialize();
    ASSERT_EQ(QV.SetMode(800, 600), 1);
    // The log is taken directly because Memory() would empty it, and the calls made during
    // creation are the ones examined.
    const auto& log = plat::memd3d::AsMemoryDevice(QV.device)->Log();
    std::vector<std::string> states;
    for (const auto& call : log.Calls()) {
        if (call.name == "SetRenderState" || call.name == "SetSamplerState" ||
            call.name == "SetTextureStageState") {
            // The state without its value: name, stage and state number.
            std::string key = call.name;
            // Stops before the last argument, the value: SetSamplerState(1,1,3) becomes
            // "SetSamplerState,1,1". Two sets of one state therefore collide even when their
            // values differ.
            for (size_t i = 0; i + 1 < call.args.size(); ++i) {
                key += "," + call.args[i];
            }
            EXPECT_EQ(std::count(states.begin(), states.end(), key), 0) << key;
            states.push_back(key);
        }
    }
    // Without this the test would pass on an empty log.
    EXPECT_FALSE(states.empty());
}

} // namespace
