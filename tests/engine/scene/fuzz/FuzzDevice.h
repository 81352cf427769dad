// The hub of the scene fuzz targets: a memory device started as the hub
// starts it, fatal errors ignored, the log quiet, the hardware pipeline chosen
// and texture names pointed at nothing that could be read.
#pragma once

#include "engine/core/QVEngine.h"
#include "tests/engine/core/HubDevice.h"

inline void IgnoreFatal(const char*, const char*) {}

inline bool StartFuzzDevice() {
    static HubDevice device(D3DCREATE_MIXED_VERTEXPROCESSING);
    QV.log.logSwitch = 0;
    QV.RegisterErrorHandler(IgnoreFatal);
    QV.texturePath = "/nonexistent-vuxfuzz/";
    QV.settings.pipelineMode = 1;
    return device.Created();
}
