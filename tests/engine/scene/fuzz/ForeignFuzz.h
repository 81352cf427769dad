// What the foreign model readers' fuzz targets share: the hub quiet, in the
// software pipeline (no device needed, nothing converted), with texture
// names that find nothing, and every resource a load left deleted again.
#pragma once

#include "engine/core/QVEngine.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace foreignfuzz {

using namespace Quorvane;

inline void IgnoreFatal(const char*, const char*) {}

inline bool Start() {
    QV.log.logSwitch = 0;
    QV.RegisterErrorHandler(IgnoreFatal);
    QV.texturePath = "/nonexistent-vuxfuzz/";
    QV.settings.pipelineMode = 0;
    return true;
}

inline bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    return true;
}

inline void DeleteAll() {
    for (const QV_RESOURCE_TYPE kind :
         {QV_RESOURCE_OBJECT, QV_RESOURCE_CAMERA, QV_RESOURCE_MATERIAL, QV_RESOURCE_TEXTURE}) {
        QV.DeleteAllResource(kind);
    }
    QV.log.Clear();
}

// Runs the loader over the bytes written to a file of that extension.
template <class Load> int Run(const uint8_t* data, size_t size, const char* extension, Load load) {
    static const bool started = Start();
    const std::string path = "/tmp/vuxfuzz-foreign-" + std::to_string(::getpid()) + extension;
    if (!started || size > (1u << 20) || !WriteFile(path, data, size)) {
        return 0;
    }
    load(path);
    DeleteAll();
    std::remove(path.c_str());
    return 0;
}

} // namespace foreignfuzz
