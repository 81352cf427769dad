/*
 * Puts the global hub into a known drawing state over a memory device, clears that state again,
 * and builds the materials, textures, corners and faces that tests draw. Set-up creates the device
 * before attaching the pipeline. Tear-down goes the other way, so the scene is ended and the
 * textures are dropped while the device still exists. The helpers return references to heap
 * objects owned by the fixture's vectors, so faces can hold plain pointers to them while the
 * vectors grow.
 */
#include "PipelineFixture.h"
#include "tests/support/DrawnVertices.h"

#include <set>

void PipelineTest::SetUp() {
    hub.emplace(D3DCREATE_HARDWARE_VERTEXPROCESSING);
    // A failed assertion returns from here, so nothing is attached to a device that was not
    // created.
    ASSERT_TRUE(hub->Created());
    pipeline.Attach(QV.device);
    // Attaching calls the device too, BeginScene for one. Emptying the log last means tests count
    // only their own calls.
    Memory().Log().Clear();
}

void PipelineTest::TearDown() {
    pipeline.Detach();
    textures.clear();
    hub.reset();
}

void HubPipeline::Attach(IDirect3DDevice9* device) {
    QV.log.logSwitch = 0;
    QV.log.Clear();
    QV.device = device;
    QV.GetDeviceStates(QV.device);
    QV.capabilities.alphaBlend = 1;
    QV.capabilities.maxBlendStages = 8;
    QV.capabilities.maxSimultaneousTextures = 8;
    QV.capabilities.fogTable = 0;
    QV.capabilities.fogVertex = 0;
    QV.settings.pipelineMode = 0;
    QV.settings.alphaSortMode = 3;
    QV.settings.mirrored = 0;
    QV.settings.secondaryProjection = 0;
    QV.fog = Quorvane::QVFog{};
    // Entry 0 remembers a material identity and entry 1 a method number. No method has the number
    // -1, so the first one drawn sets its states.
    QV.renderMethodCache[0] = 0;
    QV.renderMethodCache[1] = -1;
    QV.InitializeRenderMethods();
    QV.InitializeDefaultRenderStyle();
    EXPECT_TRUE(QV.AllocateAlphaBuffers());
    QV.extraLayerCount = 0;
    QV.extraLayerTable = nullptr;
    QV.triangleCount = 0;
    QV.drawCallCount = 0;
    QV.ambientLight[0] = QV.ambientLight[1] = QV.ambientLight[2] = 0.0f;
    QV.sceneLights.Clear();
    camera.nearClip = kNear;
    camera.farClip = kFar;
    QV.activeCamera = &camera;
    // A centre of 32 and a half size of 32 map x / z from -1 to 1 onto pixels 0 to 64.
    viewport.centreX = viewport.centreY = 32.0f;
    viewport.halfWidth = viewport.halfHeight = 32.0f;
    viewport.width = viewport.height = 64.0f;
    viewport.right = viewport.bottom = 64;
    viewport.minZ = 0.0f;
    viewport.maxZ = 1.0f;
    QV.activeViewport = &viewport;
    // A perspective depth: 0 at the near plane, 1 at the far plane.
    QV.projectionTransform = D3DXMATRIX();
    // With near 1 and far 1000 the terms are 1000/999 and -1000/999. Depth is (z * _33 + _43) / z,
    // so z = 10 gives 9000 / 9990, about 0.9.
    QV.projectionTransform._33 = kFar / (kFar - kNear);
    QV.projectionTransform._43 = -kNear * kFar / (kFar - kNear);
    QV.device->BeginScene();
}

void HubPipeline::Detach() {
    QV.device->EndScene();
    QV.FreeAlphaBuffers();
    QV.sceneLights.Clear();
    // The camera and viewport are members of this object while the hub is global, so its pointers
    // must not outlast them.
    QV.activeCamera = nullptr;
    QV.activeViewport = nullptr;
    QV.currentMaterial = nullptr;
    QV.currentFace = nullptr;
    QV.batchMaterial = nullptr;
    QV.world = Quorvane::QVWorldLink{};
    QV.gameEngine.RegisterRenderStagingFunction(nullptr);
    QV.settings = Quorvane::QVSettings{};
    QV.log.logSwitch = 1;
}

std::vector<std::string> PipelineTest::Calls(const std::vector<std::string>& names) {
    // The set only filters: calls come back in log order, whatever the order of the names.
    const std::set<std::string> kept(names.begin(), names.end());
    std::vector<std::string> out;
    for (const auto& call : Memory().Log().Calls()) {
        if (kept.count(call.name)) {
            out.push_back(call.Text());
        }
    }
    return out;
}

std::vector<Quorvane::D3DTLVERTEX_1> PipelineTest::DrawnVertices() {
    return ::DrawnVertices<Quorvane::D3DTLVERTEX_1>(Memory().Log());
}

QVMaterial& PipelineTest::NewMaterial(int32_t method) {
    materials.push_back(std::make_unique<QVMaterial>());
    QVMaterial& material = *materials.back();
    material.SetRenderMethod(method);
    material.SetColor(255.0f, 255.0f, 255.0f);
    material.SetAlpha(255);
    return material;
}

QVTexture& PipelineTest::NewTexture(UINT width, UINT height) {
    textures.push_back(std::make_unique<QVTexture>());
    QVTexture& texture = *textures.back();
    texture.width = static_cast<int32_t>(width);
    texture.height = static_cast<int32_t>(height);
    EXPECT_EQ(QV.device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                       &texture.texture, nullptr),
              D3D_OK);
    return texture;
}

// The corner (-5, 5, 10) lands on pixel (16, 16): 32 - 0.5 * 32 both ways. A z of 0 takes a
// reciprocal of 0 instead of dividing, which puts the corner at the viewport centre.
Corner& PipelineTest::At(float x, float y, float z) {
    corners.push_back(std::make_unique<Corner>());
    Corner& c = *corners.back();
    c.vertex.data = &c.data;
    QV_VERTEX_DATA& d = c.data;
    d.cameraX = x;
    d.cameraY = y;
    d.cameraZ = z;
    d.reciprocalZ = z != 0.0f ? 1.0f / z : 0.0f;
    d.screenX = x * d.reciprocalZ * viewport.halfWidth + viewport.centreX;
    d.screenY = viewport.centreY - y * d.reciprocalZ * viewport.halfHeight;
    using namespace Quorvane;
    // The comparisons are strict, so a corner exactly on a plane gets no flag for it. Behind the
    // camera opposite flags can be set together: (0, 0, -1) gets all four side flags and the near
    // one.
    d.clipFlags = static_cast<uint16_t>(
        (z > kFar ? QV_CLIP_FAR : 0) | (y < -z ? QV_CLIP_BELOW : 0) | (y > z ? QV_CLIP_ABOVE : 0) |
        (x < -z ? QV_CLIP_LEFT : 0) | (x > z ? QV_CLIP_RIGHT : 0) | (z < kNear ? QV_CLIP_NEAR : 0));
    return c;
}

QV_FACE PipelineTest::Face(QVMaterial& material, Corner& a, Corner& b, Corner& c, uint8_t flags) {
    QV_FACE face{};
    face.frontMaterial = face.backMaterial = &material;
    face.corners[0] = &a.vertex;
    face.corners[1] = &b.vertex;
    face.corners[2] = &c.vertex;
    face.u[1] = 1.0f;
    face.v[2] = 1.0f;
    face.flags = flags;
    return face;
}

QV_FACE PipelineTest::InsideFace(QVMaterial& material, float z) {
    // Screen corners (16,16), (48,16), (16,48): clockwise on the screen.
    const float h = z / 2.0f;
    // h / z is 0.5 at any depth, so the screen triangle stays the same whatever z is.
    return Face(material, At(-h, h, z), At(h, h, z), At(-h, -h, z));
}
