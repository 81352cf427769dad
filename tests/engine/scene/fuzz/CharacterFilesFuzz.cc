// Feeds arbitrary bytes to the character loaders as one of their files (the
// first byte picks which): ANM, ANB, MRP/MR2, weights, "matrices.dat", the
// character script, a motion list or a particle-type script. Each must refuse
// or read them without touching memory outside the file; whatever a load
// registers is deleted again.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCharacter.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVShapeBuilder.h"
#include "tests/engine/scene/fuzz/FuzzDevice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <string>

namespace {

using namespace Quorvane;

// The fuzz device, with a folder of its own made current for the input files.
bool StartDevice() {
    const std::string folder = "/tmp/vuxfuzz-chars-" + std::to_string(::getpid());
    return StartFuzzDevice() && (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) &&
           ::chdir(folder.c_str()) == 0;
}

// A mesh of one segment of four vertices and bones of two segments.
QVObject* Build(const char* name, int32_t segments, int32_t vertices) {
    QVShapeBuilder builder;
    QVObject* object = builder.BeginObject(name, 0);
    for (int32_t s = 0; s < segments; ++s) {
        builder.BeginSegment("s" + std::to_string(s), 1, vertices);
        for (int32_t v = 0; v < vertices; ++v) {
            builder.SetVertex(static_cast<float>(v), static_cast<float>(v % 2), 0.0f);
        }
        builder.SetFaceVertices(0, 1, 2);
        builder.EndFace();
        builder.EndSegment();
    }
    builder.EndObject();
    return object;
}

void Load(QVCharacter* type, int kind, const std::string& name) {
    QV_CHARACTER_MESHLAYER* layer = type->Layer(0);
    switch (kind) {
    case 0:
        type->LoadANMMotionData(&layer->motionData, name);
        break;
    case 1:
        type->LoadANBMotionData(&layer->motionData, name);
        break;
    case 2:
        type->LoadMRPMotionData(&layer->motionData, name, 0);
        break;
    case 3:
        QVCharacter::FreeWeights(type->LoadWeights(name, layer->mesh, layer->bones));
        break;
    case 4: {
        QV_DEFORMED_MESH mesh{};
        type->LoadBindMatrices(&mesh);
        QV.free(mesh.bindMatrices);
        break;
    }
    case 5:
        type->ParseCharacterScript(name);
        break;
    case 6:
        type->ParseCharacterMotions(name, 0);
        break;
    default:
        type->ReadParticleTypes(0, name);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = StartDevice();
    if (!started || size < 1 || size > (1u << 20)) {
        return 0;
    }
    const int kind = data[0] % 8;
    const std::string name = kind == 4 ? "matrices.dat" : "input.bin";
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file) {
        return 0;
    }
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);
    {
        QVCharacter type;
        type.layers.push_back(std::make_unique<QV_CHARACTER_MESHLAYER>());
        QV_CHARACTER_MESHLAYER* layer = type.Layer(0);
        layer->ownMotionList = std::make_unique<QV_CHARACTER_MOTIONLIST>();
        layer->motionList = layer->ownMotionList.get();
        layer->mesh = Build("mesh", 1, 4);
        layer->bones = Build("bones", 2, 3);
        Load(&type, kind, name);
    }
    for (const QV_RESOURCE_TYPE kind :
         {QV_RESOURCE_PARTICLESYSTEM, QV_RESOURCE_ENTITY, QV_RESOURCE_OBJECT, QV_RESOURCE_MATERIAL,
          QV_RESOURCE_TEXTURE, QV_RESOURCE_CAMERA}) {
        QV.DeleteAllResource(kind);
    }
    QV.particleEngine.activeParticleSystem = nullptr;
    QV.log.Clear();
    std::remove(name.c_str());
    return 0;
}
