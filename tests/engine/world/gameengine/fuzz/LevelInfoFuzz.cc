// The level information reader over arbitrary files: the settings and entity
// chunks, then the entity variables against an object with one variable of
// every kind. Nothing is read or written outside the file and the blocks.
#include "engine/core/QVEngine.h"
#include "engine/world/gameengine/QVWorldLists.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        const std::string path = "/tmp/fuzz_level_info_" + std::to_string(::getpid());
        std::filesystem::create_directories(path);
        std::filesystem::current_path(path);
        QV.RegisterErrorHandler([](const char*, const char*) {});
        return path;
    }();
    std::FILE* file = std::fopen("terrain.lvl", "wb");
    if (!file) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    Quorvane::QVGameEngine& engine = QV.gameEngine;
    engine.LoadLevelInfo("terrain.lvl", false);
    Quorvane::QVGameObject* object = engine.AddObject();
    object->name = "Flag";
    object->variables = {{Quorvane::QV_TOKEN_INTEGER, 0, "i"},
                         {Quorvane::QV_TOKEN_FLOAT, 4, "f"},
                         {Quorvane::QV_TOKEN_STRING, 8, "s"},
                         {Quorvane::QV_TOKEN_NODE, 136, "n"}};
    object->variableCount = 4;
    object->variableSize = 200;
    for (Quorvane::QVGameEntity* entity : Quorvane::GameEntities()) {
        entity->object = object;
    }
    engine.LoadEntityCustoms("terrain.lvl");
    for (Quorvane::QVGameEntity* entity : Quorvane::GameEntities()) {
        (void)entity->GetStringVariable("s");
        entity->object = nullptr;
    }
    engine.FreeLevel();
    return 0;
}
