// Loading a level from its project library: "BSP.DAT" and "SHADERS.DAT",
// each checked whole, the lightmaps, and then the textures, materials and
// buffers that drawing needs.
#include "engine/core/QVEngine.h"
#include "engine/core/files/QVFile.h"
#include "engine/world/bsp/QVBsp.h"
#include "engine/world/bsp/QVBspEngine.h"
#include "engine/world/entities/QVGameObject.h"

#include <cstring>

namespace Quorvane {

// Brings a level from its library to a state ready for drawing. Load reads and checks the data
// while the library is open, then closes it and builds textures and buffers, and a refused level
// is cleared again. FindShader serves the texture step, loading a shader's maps when its name is
// first asked for.
long QVBspEngine::FindShader(const char* name) {
    for (int32_t i = 0; i < shaderCount; ++i) {
        if (shaders[i].name && std::strcmp(shaders[i].name, name) == 0) {
            if (!shaders[i].loaded) {
                LoadShaderMaps(i);
                shaders[i].loaded = 1;
            }
            return i;
        }
    }
    return -1;
}

bool QVBsp::Load(const std::string& libraryName) {
    Clear();
    QV.RegisterRenderMethod(kShaderPassMethod, ShaderPassCallback, 0);
    QV.fileSystem.OpenLibrary(libraryName);
    QVFile file;
    if (!file.fopen("BSP.DAT")) {
        QV.fileSystem.CloseLibrary();
        QV.FatalError("Cannot open BSP file!", "BSP.DAT");
        return false;
    }
    bool sound = ReadBSPData(file.GetBuffer(), static_cast<size_t>(file.GetSize()));
    file.fclose();
    // A missing "SHADERS.DAT" is no error; the level then loads without it.
    if (sound && file.fopen("SHADERS.DAT")) {
        sound = BspEngine().ReadShaderData(file.GetBuffer(), static_cast<size_t>(file.GetSize()));
        file.fclose();
    }
    sound = sound && LoadLightmaps();
    QV.fileSystem.CloseLibrary();
    if (!sound) {
        Clear();
        return false;
    }
    // The order matters: PrepareBSPData builds materials from the lightmaps and textures loaded
    // before it.
    LoadTextures();
    PrepareBSPData();
    InitializeLightMaps();
    cameraCluster = -3;
    return true;
}

void LoadPackageBsp(QVGameObject* object, const std::string& package) {
    auto* level = static_cast<QVBsp*>(QV.CreateResource("BSP", QV_RESOURCE_BSP));
    if (!level) {
        return;
    }
    // The old level goes only once its replacement exists.
    QV.DeleteResource(object->levelResource);
    object->levelResource = level;
    level->Load(package);
}

} // namespace Quorvane
