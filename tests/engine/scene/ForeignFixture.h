// Foreign model tests: the model fixture in the software pipeline (mode 0),
// files written from the foreign writers into the fixture's folder, and the
// counts of what a load leaves registered.
#pragma once

#include "tests/engine/scene/ModelFixture.h"
#include "tests/support/ForeignModelFiles.h"

#include <array>

namespace scenetest {

using foreignfiles::Chunks3DS;
using foreignfiles::IffWriter;

class ForeignTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        QV.settings.pipelineMode = 0;
    }
    void TearDown() override {
        QV.settings.pipelineMode = 1;
        ModelTest::TearDown();
    }

    // Objects, cameras, materials and textures registered now.
    static std::array<int32_t, 4> Registered() {
        return {Count(QV_RESOURCE_OBJECT), Count(QV_RESOURCE_CAMERA), Count(QV_RESOURCE_MATERIAL),
                Count(QV_RESOURCE_TEXTURE)};
    }
    static std::vector<float> Position(const QV_VERTEX& v) { return {v.x, v.y, v.z}; }
    static std::vector<int32_t> Corners(const QV_FACE& f) {
        return {f.vertexNumbers[0], f.vertexNumbers[1], f.vertexNumbers[2]};
    }
};

} // namespace scenetest
