// The hub's split shadow-map engine on the test device (the memory device, or
// OpenGL where VUX_DEVICE says so), in the content folder, with the message
// boxes it shows and the fatal errors it raises collected.
#pragma once

#include "engine/render/QVMaterialEffect.h"
#include "engine/scene/QVShadowMapEngine.h"
#include "platform/win32/Log.h"
#include "tests/engine/core/FatalErrors.h"
#include "tests/engine/scene/RenderFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace scenetest {

class ShadowMapDeviceTest : public EntityRenderTest {
protected:
    void SetUp() override {
        EntityRenderTest::SetUp();
        // Both paths are read before InitPath replaces them, so that TearDown can restore them.
        savedStart = QV.fileSystem.GetStartPath();
        savedFolder = QV.fileSystem.GetCurrentFolder();
        QV.fileSystem.InitPath(std::string(VUX_CONTENT_DIR) + "/");
        QV.fileSystem.GoStartPath();
        QV.adapters[QV.monitorIndex].device = QV.device;
        // An equal width and height give the frame an aspect ratio of 1; with zeros Render would
        // skip its pass.
        QV.adapters[QV.monitorIndex].presentParameters.BackBufferWidth = 64;
        QV.adapters[QV.monitorIndex].presentParameters.BackBufferHeight = 64;
        // GetBackBuffer adds a reference to the surface, which TearDown releases.
        QV.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &QV.backBuffer.surface.surface);
        plat::SetLogSink([this](const std::string& line) {
            // rfind from position 0 matches only at the start, so it is a prefix check.
            if (line.rfind("message box", 0) == 0) {
                boxes.push_back(line);
            }
        });
        calls.clear();
    }
    void TearDown() override {
        // The sink holds this fixture's address, so it is removed before the fixture goes away.
        plat::SetLogSink(nullptr);
        // Close gives up the engine's device objects while the device still exists. The engine is
        // a member of the hub, so it is destroyed and built again in place; the base, which drops
        // the device, comes last.
        engine().Close();
        std::destroy_at(&engine()); // back to the hub's defaults
        std::construct_at(&engine());
        QV.adapters[QV.monitorIndex].device = nullptr;
        QV.backBuffer.surface.surface->Release();
        QV.backBuffer.surface.surface = nullptr;
        QV.adapters[QV.monitorIndex].presentParameters = {};
        QV.fileSystem.InitPath(savedStart + "/");
        QV.fileSystem.SetCurrentFolder(savedFolder);
        EntityRenderTest::TearDown();
    }
    static QVShadowMapEngine& engine() { return QV.shadowMapEngine; }
    std::string Technique() const {
        D3DXTECHNIQUE_DESC desc{};
        engine().effectInterface->GetTechniqueDesc(engine().effectInterface->GetCurrentTechnique(),
                                                   &desc);
        return desc.Name ? desc.Name : "";
    }
    // Static so that callbacks without captures can reach it; it therefore survives a test and is
    // cleared in SetUp.
    static inline std::vector<std::string> calls;
    FatalErrors fatal;
    std::vector<std::string> boxes;
    std::string savedStart;
    std::string savedFolder;
};

} // namespace scenetest
