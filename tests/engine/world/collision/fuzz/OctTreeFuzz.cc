// The ".OCT" reader over arbitrary files: what it takes is a tree whose every
// node and face index can be walked, searched and gathered.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/world/collision/QVOctTree.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Quorvane;
    // Runs once per process, and before the resources below are created. The process id keeps
    // fuzzers running side by side from overwriting each other's input.
    static const std::string path = [] {
        QV.RegisterErrorHandler([](const char*, const char*) {});
        return "/tmp/fuzz_oct_tree_" + std::to_string(::getpid()) + ".oct";
    }();
    // Object and entity are kept across inputs; only the collision data is replaced.
    static QVObject* object = static_cast<QVObject*>(QV.CreateResource("fuzz", QV_RESOURCE_OBJECT));
    static QVEntity* entity = QV.CreateEntity(object, "fuzz");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    object->LoadOctTree(path);
    // Null when the reader took nothing from the file, which is an accepted outcome.
    if (const QV_COLLISION_DATA* loaded = object->collisionData) {
        long bytes = 0;
        long nodes = 0;
        loaded->tree->GetStats(&bytes, &nodes);
        // The size found by walking the tree must match the size recorded for it; aborting makes
        // the fuzzer keep the input.
        if (bytes != loaded->treeBytes) {
            std::abort();
        }
        const D3DXVECTOR3 at(0.0f, 0.0f, 0.0f);
        const D3DXVECTOR3 by(1e4f, 1e4f, 1e4f);
        QV.collision.ClearColliders();
        QV.collision.AddEntityToColliders(entity, &at, &by);
        D3DXVECTOR3 p = at;
        D3DXVECTOR3 v = by;
        QV.collision.SlidePosition(&p, &v);
        // The colliders are dropped before the tree they came from is freed.
        QV.collision.ClearColliders();
    }
    object->FreeCollisionData();
    std::remove(path.c_str());
    return 0;
}
