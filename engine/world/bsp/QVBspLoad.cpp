// Loading a level's data from its project library: "BSP.DAT" and
// "SHADERS.DAT", each checked whole, and each texture's shader entry.
#include "engine/core/QVEngine.h"
#include "engine/core/files/QVFile.h"
#include "engine/world/bsp/QVBsp.h"
#include "engine/world/bsp/QVBspEngine.h"
#include "engine/world/entities/QVGameObject.h"

#include <cstring>

namespace Quorvane {

long QVBspEngine::FindShader(const char* name) {
    for (int32_t i = 0; i < shaderCount; ++i) {
        if (shaders[i].name && std::strcmp(shaders[i].name, name) == 0) {
            shaders[i].loaded = 1;
            return i;
        }
    }
    return -1;
}

bool QVBsp::Load(const std::string& libraryName) {
    Clear();
    QV.fileSystem.OpenLibrary(libraryName);
    QVFile file;
    if (!file.fopen("BSP.DAT")) {
        QV.fileSystem.CloseLibrary();
        QV.FatalError("Cannot open BSP file!", "BSP.DAT");
        return false;
    }
    bool sound = ReadBSPData(file.GetBuffer(), static_cast<size_t>(file.GetSize()));
    file.fclose();
    if (sound && file.fopen("SHADERS.DAT")) {
        sound = BspEngine().ReadShaderData(file.GetBuffer(), static_cast<size_t>(file.GetSize()));
        file.fclose();
    }
    QV.fileSystem.CloseLibrary();
    if (!sound) {
        Clear();
        return false;
    }
    textureShaders.assign(textures.size(), -7);
    for (size_t t = 0; t < textures.size(); ++t) {
        char name[sizeof textures[t].name + 1] = {};
        std::memcpy(name, textures[t].name, sizeof textures[t].name);
        textureShaders[t] = static_cast<int32_t>(BspEngine().FindShader(name));
        textureShaders[t] = textureShaders[t] < 0 ? -7 : textureShaders[t];
    }
    QV.LogMessage(QV_LOG_WARNING, "BSP level %s: its faces are not prepared for drawing yet",
                  libraryName.c_str());
    return true;
}

void LoadPackageBsp(QVGameObject* object, const std::string& package) {
    auto* level = static_cast<QVBsp*>(QV.CreateResource("BSP", QV_RESOURCE_BSP));
    if (!level) {
        return;
    }
    QV.DeleteResource(object->levelResource);
    object->levelResource = level;
    level->Load(package);
}

} // namespace Quorvane
