// The hub's pipeline state that the drawing benchmarks share: no log, a
// memory call log that records nothing, the device's states read, a device
// that blends Gouraud alpha with eight stages, pre-transformed vertices and
// the render-method table.
#pragma once

#include "engine/core/QVEngine.h"
#include "platform/d3d9/memory/MemoryDevice.h"

inline void PrepareBenchPipeline() {
    QV.log.logSwitch = 0;
    plat::memd3d::AsMemoryDevice(QV.device)->Log().SetRecording(false);
    QV.GetDeviceStates(QV.device);
    QV.capabilities.alphaBlend = 1;
    QV.capabilities.maxBlendStages = 8;
    QV.capabilities.maxSimultaneousTextures = 8;
    QV.settings.pipelineMode = 0;
    QV.InitializeRenderMethods();
}
