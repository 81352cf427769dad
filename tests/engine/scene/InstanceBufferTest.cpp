// Instance buffers on the memory device: the choice of drawing, the instance
// stream and the drawing once per instance.
#include "tests/engine/scene/RenderFixture.h"

#include "engine/scene/QVInstanceBuffer.h"

#include <cmath>

namespace scenetest {
namespace {

class InstanceBufferTest : public EntityRenderTest {
protected:
    // The tests write the shader profile into the global engine, so the profile and the shader
    // setting go back here, before the base fixture's own teardown. A profile left at 4 would
    // change how a later test's buffers draw.
    void TearDown() override {
        QV.capabilities.vertexShaderProfile = -1;
        QV.settings.vertexShaders = 1;
        EntityRenderTest::TearDown();
    }
    // Counts lines, not occurrences: a line holding the text twice adds one.
    static size_t LogLinesWith(const std::string& text) {
        size_t n = 0;
        for (int32_t i = 0; i < QV.log.GetCount(); ++i) {
            n += std::string(QV.log.GetString(i)).find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    QVInstanceBuffer buffer;
};

TEST_F(InstanceBufferTest, AnInstanceMatrixIsScaledTurnedAndPlaced) {
    QVModelInstance instance;
    EXPECT_EQ(instance.matrix._11, 1.0f);
    EXPECT_EQ(instance.instanceData[3], 1.0f);
    instance.SetScale(D3DXVECTOR3(2.0f, 2.0f, 2.0f));
    instance.SetRotation(D3DXVECTOR3(0.0f, 90.0f, 0.0f));
    instance.SetTranslation(D3DXVECTOR3(5.0f, 6.0f, 7.0f));
    instance.UpdateMatrix();
    const D3DXMATRIX& m = instance.matrix;
    // A quarter turn about y sends the x axis to -z, and the scale of 2 stretches it, so the first
    // row is (0, 0, -2). The turn goes through sine and cosine, hence the tolerance.
    EXPECT_NEAR(m._11, 0.0f, 1e-5f);
    EXPECT_NEAR(m._12, 0.0f, 1e-5f);
    EXPECT_NEAR(m._13, -2.0f, 1e-5f);
    EXPECT_NEAR(m._14, 0.0f, 1e-5f);
    // The translation comes last and is neither scaled nor turned, so it is compared exactly.
    EXPECT_EQ(m._41, 5.0f);
    EXPECT_EQ(m._42, 6.0f);
    EXPECT_EQ(m._43, 7.0f);
    EXPECT_EQ(m._44, 1.0f);
}

TEST_F(InstanceBufferTest, OldShaderModelsDrawPerInstanceAndSaySoOnce) {
    const std::string line = "Shader model too old for instancing support!";
    QVEntity* entity = Converted("tree");
    // Asking for per-instance drawing on a capable profile logs nothing; the message belongs to
    // profile 1, where nobody asked and the buffer had to fall back.
    const struct {
        int32_t profile;
        int force;
        size_t lines;
    } cases[] = {{4, 1, 0}, {1, 0, 1}};
    for (const auto& c : cases) {
        QV.log.Clear();
        QV.capabilities.vertexShaderProfile = c.profile;
        QVInstanceBuffer fresh;
        fresh.Allocate(3, entity, c.force);
        EXPECT_EQ(fresh.hardware, 0);
        EXPECT_EQ(LogLinesWith(line), c.lines);
        EXPECT_EQ(fresh.instances.size(), 3u);
    }
    // The log was last cleared at the start of the second case, so the line found here is that
    // case's, and a 1, equal to its profile, follows the message.
    EXPECT_EQ(LogLinesWith(line + " 1"), 1u);
}

TEST_F(InstanceBufferTest, PerInstanceDrawingMovesTheEntityToEachInstance) {
    QVEntity* entity = Converted("tree");
    buffer.Allocate(3, entity, 1);
    for (int i = 0; i < 3; ++i) {
        QVModelInstance& instance = *buffer.instances[static_cast<size_t>(i)];
        instance.SetTranslation(D3DXVECTOR3(10.0f * static_cast<float>(i), 0.0f, 0.0f));
        instance.SetScale(D3DXVECTOR3(1.0f, 1.0f + static_cast<float>(i), 1.0f));
    }
    buffer.UpdateMatrices();
    // Cleared after the matrices are updated, so the calls counted below come from Render alone.
    Memory().Log().Clear();
    buffer.Render();
    EXPECT_EQ(Calls("DrawIndexedPrimitive").size(), 3u);
    // The entity itself is moved for each draw and stays at the last instance: for i = 2, x is 10
    // * 2 = 20 and the y scale is 1 + 2 = 3.
    EXPECT_EQ(entity->transform.position.x, 20.0f);
    EXPECT_EQ(entity->transform.scale.y, 3.0f);
    EXPECT_EQ(QV.settings.vertexShaders, 1);
}

TEST_F(InstanceBufferTest, ShaderModel3DrawsOnceWithTheInstanceStream) {
    QV.capabilities.vertexShaderProfile = 4;
    QVEntity* entity = Converted("tree");
    buffer.Allocate(2, entity, 0);
    ASSERT_EQ(buffer.hardware, 1);
    ASSERT_NE(buffer.vertexBuffer, nullptr);
    EXPECT_TRUE(entity->object->segments[0]->flags & QV_SEGMENT_NEVER_CULLED);
    buffer.instances[1]->SetTranslation(D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    buffer.instances[1]->instanceData[0] = 0.5f;
    buffer.instances[1]->UpdateMatrix();
    buffer.UpdateMatrices();
    void* bytes = nullptr;
    buffer.vertexBuffer->Lock(0, 0, &bytes, D3DLOCK_READONLY);
    // A record is 16 floats, so this skips instance 0. The matrix is stored by columns, which puts
    // the translation at 3, 7 and 11; the constant fourth column is left out, and the instance
    // data follows from 12.
    const float* record = static_cast<const float*>(bytes) + 16;
    EXPECT_EQ(record[3], 1.0f);  // m41
    EXPECT_EQ(record[7], 2.0f);  // m42
    EXPECT_EQ(record[11], 3.0f); // m43
    EXPECT_EQ(record[12], 0.5f);
    buffer.vertexBuffer->Unlock();
    Memory().Log().Clear();
    buffer.Render();
    EXPECT_EQ(Calls("DrawIndexedPrimitive").size(), 1u);
    // Stream 0 carries the mesh, repeated once for each of the two instances.
    EXPECT_EQ(Calls("SetStreamSourceFreq").front(),
              Call("SetStreamSourceFreq", 0, static_cast<long>(D3DSTREAMSOURCE_INDEXEDDATA | 2)));
    EXPECT_EQ(QV.instanceBuffer, nullptr);
    EXPECT_EQ(QV.instanceCount, 0);
    // A second allocation starts over; a stream that cannot be made draws
    // per instance.
    IDirect3DDevice9* device = QV.device;
    // Without a device the stream cannot be created, although the profile still allows instancing.
    // The device is put back before the checks, since the teardown needs it.
    QV.device = nullptr;
    buffer.Allocate(5, entity, 0);
    QV.device = device;
    EXPECT_EQ(buffer.hardware, 0);
    EXPECT_EQ(buffer.vertexBuffer, nullptr);
    // Five, not seven: the two instances of the first allocation are gone.
    EXPECT_EQ(buffer.instances.size(), 5u);
}

} // namespace
} // namespace scenetest
