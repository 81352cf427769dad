// Feeds arbitrary bytes to the model reader as a model file on a memory
// device: it must refuse or read them without touching memory outside the
// file, and whatever it registers is deleted again.
#include "engine/core/QVEngine.h"
#include "tests/engine/core/HubDevice.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

using namespace Quorvane;

void IgnoreFatal(const char*, const char*) {}

bool StartDevice() {
    static HubDevice device(D3DCREATE_MIXED_VERTEXPROCESSING);
    QV.log.logSwitch = 0;
    QV.RegisterErrorHandler(IgnoreFatal);
    // Texture names in the files name nothing that could be read.
    QV.texturePath = "/nonexistent-vuxfuzz/";
    QV.settings.pipelineMode = 1;
    return device.Created();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = StartDevice();
    static const std::string path = "/tmp/vuxfuzz-model-" + std::to_string(::getpid()) + ".qvo";
    if (!started || size > (1u << 20)) {
        return 0;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    QV.LoadQVO(path, 0);
    for (const QV_RESOURCE_TYPE kind :
         {QV_RESOURCE_OBJECT, QV_RESOURCE_CAMERA, QV_RESOURCE_MATERIAL, QV_RESOURCE_VERTEXSHADER,
          QV_RESOURCE_PIXELSHADER, QV_RESOURCE_MATERIALEFFECT, QV_RESOURCE_TEXTURE}) {
        QV.DeleteAllResource(kind);
    }
    QV.log.Clear();
    std::remove(path.c_str());
    return 0;
}
