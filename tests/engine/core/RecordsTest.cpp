/*
 * Pins down the starting values and copy behaviour of the engine's plain records, and the settings
 * the hub starts with.
 */
#include "engine/core/QVColor.h"
#include "engine/core/QVEngine.h"
#include "engine/core/QVKeyframe.h"
#include "engine/core/QVVars.h"

#include <gtest/gtest.h>

using namespace Quorvane;

TEST(Records, ColourDefaultsAndComponentOrder) {
    const QVColor none;
    EXPECT_EQ(none.blue, 0.0f);
    EXPECT_EQ(none.green, 0.0f);
    EXPECT_EQ(none.red, 0.0f);
    EXPECT_EQ(none.alpha, 0.0f);
    const QVColor c(1.0f, 0.5f, 0.25f, 0.75f);
    // Reads the members as four floats in a row. Storage runs blue, green, red, alpha, while the
    // constructor takes red, green, blue, alpha, so reordering the members breaks this.
    const float* stored = &c.blue;
    EXPECT_EQ(stored[0], 0.25f);
    EXPECT_EQ(stored[1], 0.5f);
    EXPECT_EQ(stored[2], 1.0f);
    EXPECT_EQ(stored[3], 0.75f);
}

TEST(Records, VariableCopyDuplicatesTextsAndSharesTheBinding) {
    int32_t bound = 5;
    QVEngineVariable a;
    a.name = "detail";
    a.description = "level";
    a.data = &bound;
    QVEngineVariable b;
    b = a;
    // Changing a after the copy proves that b has its own text, while the data pointer still leads
    // to the same bound variable.
    a.name[0] = 'X';
    EXPECT_EQ(b.name, "detail");
    EXPECT_EQ(b.description, "level");
    EXPECT_EQ(b.data, &bound);
    EXPECT_EQ(QVEngineVariable().name, "");
}

TEST(Records, KeyframeDefaults) {
    const QVRotationKeyframe rotation;
    EXPECT_EQ(rotation.frame, 0);
    EXPECT_EQ(rotation.flags, 0);
    EXPECT_EQ(rotation.rotation.w, 0.0f);
    // x = 1 comes from the quaternion's own default, a half turn about x, so a new rotation key is
    // not the identity.
    EXPECT_EQ(rotation.rotation.x, 1.0f);
    EXPECT_EQ(rotation.second.x, 1.0f);
    const QVPositionKeyframe position;
    EXPECT_EQ(position.position, D3DXVECTOR3(0, 0, 0));
    const QVCameraKeyframe camera;
    EXPECT_EQ(camera.firstValue, 0.0f);
    EXPECT_EQ(camera.target, D3DXVECTOR3(0, 0, 0));
    QVPositionKeyframeList track;
    EXPECT_EQ(track.GetNumKeys(), 0);
    EXPECT_EQ(track.GetMaxFrame(), 0);
}

TEST(Records, HubDefaults) {
    // Reads the global hub, so this holds only while earlier tests in the process put back any of
    // these settings they change.
    EXPECT_EQ(QV.settings.alphaSortMode, 3);
    EXPECT_EQ(QV.settings.pipelineMode, 1);
    EXPECT_EQ(QV.settings.textureReduction, -1);
    EXPECT_EQ(QV.settings.maxTextureCoordinate, 1.0f);
    EXPECT_EQ(QV.settings.terrainPatchSize, 32);
    EXPECT_EQ(QV.log.logSwitch, 1);
}
