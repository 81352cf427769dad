// Converting a compiled version-46 level into a project library: the level
// data, the shaders it uses, its lightmaps as TGA images and its object
// script go into the library; the texture images it uses are copied into
// "leveltex".
#include "engine/core/QVEngine.h"
#include "engine/core/QVLog.h"
#include "engine/world/bsp/QVBsp.h"
#include "engine/world/bsp/QVBspEngine.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace Quorvane {
namespace {

std::string HostPath(const std::string& name) {
    return plat::ResolvePath(QV.fileSystem.Resolve(name));
}

// The names of the current folder's files, in listing order (sorted, so that
// every host lists them alike).
std::vector<std::string> FolderFiles() {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty list rather than an
    // exception.
    for (const auto& item : std::filesystem::directory_iterator(HostPath("."), error)) {
        if (item.is_regular_file(error)) {
            names.push_back(item.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Puts the file into the current library and deletes it.
void Store(const std::string& name) {
    // Call this only once the file is closed. UpdateFile gets a writable, terminated copy of the
    // name, and the file on disk is removed after the library has had it, so the order matters.
    std::vector<char> mutableName(name.begin(), name.end());
    mutableName.push_back('\0');
    BspEngine().UpdateFile(mutableName.data());
    std::remove(HostPath(name).c_str());
}

bool WriteFile(const std::string& name, const std::string& bytes) {
    FILE* out = plat::OpenFile(QV.fileSystem.Resolve(name), "wb");
    if (!out) {
        QV.FatalError("Cannot open output file!", " ");
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // The close counts as part of the write, since buffered bytes may fail to reach the disk only
    // then.
    return std::fclose(out) == 0 && written;
}

// The name split at its last "/" into folder and file parts.
void SplitName(const std::string& name, std::string* folder, std::string* file) {
    // "base/walls/brick" gives "base/walls" and "brick"; a name without a slash gives an empty
    // folder.
    const size_t slash = name.rfind('/');
    *folder = slash == std::string::npos ? std::string() : name.substr(0, slash);
    *file = slash == std::string::npos ? name : name.substr(slash + 1);
}

// Searches the named texture's folder below the start path and copies what
// it finds; the found file's name, empty when nothing was found.
std::string FindAndCopy(const std::string& name) {
    std::string folder;
    std::string file;
    SplitName(name, &folder, &file);
    // The folder is relative to the start path, and an earlier search may have left another one
    // current. This one stays current on return, so callers can load the found file by its bare
    // name and must go back themselves.
    QV.fileSystem.GoStartPath();
    QV.fileSystem.ChangeDir(folder);
    std::string found;
    QVBspEngine::SearchForTexture(file, found);
    if (!found.empty()) {
        QVBspEngine::CopyTexture(found.c_str());
    }
    return found;
}

} // namespace

void QVBspEngine::SearchForTexture(const std::string& name, std::string& found) {
    found.clear();
    const std::vector<std::string> files = FolderFiles();
    // The near name lacks its last two characters: "wall01" becomes "wall" and also accepts
    // "wall02.tga".
    const std::string near = name.substr(0, name.size() >= 2 ? name.size() - 2 : 0);
    // Four passes in order of preference: exact .tga, exact .jpg, near .tga, near .jpg. An exact
    // .jpg thus beats a near .tga, and within a pass the sorted listing decides.
    for (bool exact : {true, false}) {
        for (const char* extension : {".tga", ".jpg"}) {
            for (const std::string& file : files) {
                const size_t dot = file.size() >= 4 ? file.size() - 4 : 0;
                const std::string stem = file.substr(0, dot);
                // A file named just ".tga" has no stem and is passed over. The extension is
                // compared with case.
                const bool typed = file.size() > 4 && file.compare(dot, 4, extension) == 0;
                if (typed && (exact ? stem == name : stem.compare(0, near.size(), near) == 0)) {
                    found = file;
                    return;
                }
            }
        }
    }
}

void QVBspEngine::CopyTexture(const char* file) {
    const std::string target = std::string(QV.fileSystem.GetStartPath()) + "\\leveltex\\" + file;
    // The source name is taken from the current folder. A copy already in "leveltex" is kept, so
    // an image used by several textures is copied once.
    if (!QV.fileSystem.FileExists(target)) {
        QV.fileSystem.CopyFileA(file, target);
    }
}

void QVBspEngine::ConvertShaderMaps(long entry) {
    QVBSP_SHADERDEF* def = shaders[entry].def;
    // An entry without a definition skips the loop and merely returns to the start path.
    for (int32_t p = 0; def && p < def->numPasses; ++p) {
        QVBSP_SHADERPASS& pass = def->passes[p];
        for (int32_t m = 0; m < pass.numMaps; ++m) {
            QV.SetTextureFormat(Has32BitTextures() ? 16 : 4);
            QV.settings.textureReduction = -1;
            // The search leaves the map's folder current for the load.
            const std::string found = FindAndCopy(pass.maps[m]);
            // A map that was not found gets a null texture without a message here; one that was
            // found but would not load is logged below.
            pass.textures[m] = found.empty() ? nullptr : QV.LoadTexture(found);
            if (!found.empty() && !pass.textures[m]) {
                QV.LogMessage(QV_LOG_ERROR, "Invalid file format found: %s", pass.maps[m]);
            }
        }
    }
    QV.fileSystem.GoStartPath();
}

void QVBsp::ConvertTextures() {
    // Both lists run parallel to textures. -7 marks a texture without a shader and null one
    // without an image, so an entry left as it is here still reads correctly.
    textureShaders.assign(textures.size(), -7);
    textureTextures.assign(textures.size(), nullptr);
    for (size_t t = 0; t < textures.size(); ++t) {
        // One byte longer than the stored field, because a name that fills the field carries no
        // terminator.
        char name[sizeof textures[t].name + 1] = {};
        std::memcpy(name, textures[t].name, sizeof textures[t].name);
        const long shader = BspEngine().FindConvertShader(name);
        if (shader >= 0) {
            textureShaders[t] = static_cast<int32_t>(shader);
            BspEngine().ConvertShaderMaps(shader);
            const QVBSP_SHADERDEF* def = BspEngine().shaders[shader].def;
            // For a shader, the first map of its first pass stands in as the texture's own image.
            textureTextures[t] = def ? def->passes[0].textures[0] : nullptr;
            continue;
        }
        QV.SetTextureFormat(0);
        const std::string found = FindAndCopy(name);
        if (!found.empty()) {
            textureTextures[t] = QV.LoadTexture(found);
        } else {
            std::string folder;
            std::string file;
            SplitName(name, &folder, &file);
            QV.log.AddString("Missing texture: " + file);
        }
    }
    // The searches above leave the last texture's folder current.
    QV.fileSystem.GoStartPath();
}

void QVBsp::SaveLightmap(const std::string& fileName, uint8_t* lightmap, long scale) {
    // Scales and swaps the texels in the caller's buffer, so a second call on the same data would
    // scale and swap again. At scale 2 a value of 100 becomes 200, while 200 would give 400 and is
    // held at 255. Blue goes first, the order TGA stores.
    for (int32_t i = 0; i < kLightmapSide * kLightmapSide; ++i) {
        uint8_t* texel = lightmap + 3 * i;
        const uint8_t red = static_cast<uint8_t>(std::min<long>(texel[0] * scale, 255));
        const uint8_t green = static_cast<uint8_t>(std::min<long>(texel[1] * scale, 255));
        const uint8_t blue = static_cast<uint8_t>(std::min<long>(texel[2] * scale, 255));
        texel[0] = blue;
        texel[1] = green;
        texel[2] = red;
    }
    // An 18-byte TGA header for an uncompressed 24-bit image whose rows run from the top down.
    // Just the low bytes of width and height are set, so the side must stay below 256.
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(kLightmapSide);
    bytes[14] = static_cast<char>(kLightmapSide);
    bytes[16] = 24;
    bytes[17] = 0x20;
    bytes.append(reinterpret_cast<const char*>(lightmap), kLightmapBytes);
    FILE* out = plat::OpenFile(QV.fileSystem.Resolve(fileName), "wb");
    if (out) {
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
}

void QVBsp::ConvertLightmaps() {
    QV.fileSystem.GoStartPath();
    for (int32_t n = 0; n < lightmapCount; ++n) {
        char file[32];
        std::snprintf(file, sizeof file, "%slm%i.tga", id, n);
        // This passes the level's own lightmap bytes, which are therefore scaled and in blue,
        // green, red order afterwards.
        SaveLightmap(file, lightmaps.data() + static_cast<size_t>(n) * kLightmapBytes,
                     BspEngine().lightmapScale);
        Store(file);
    }
}

void QVBspEngine::WriteVendraskInfo(const char* libraryName) {
    // The stem names the description file: "town.lib" gives "town.vd". If that file cannot be
    // opened, the conversion goes on without it.
    const std::string base = std::filesystem::path(libraryName).stem().string();
    const std::string text = "[DESCRIPTION]\nNAME: " + base + "\nLODMESH1: " + libraryName +
                             "\nFLAGS: HARDWARETNL SHADOW_STATIC\nLODMODE: LOD_NONE\n"
                             "PHYSICS: PHYSICS_NONE\n[END]  \n";
    FILE* out = plat::OpenFile(QV.fileSystem.Resolve(base + ".vd"), "wb");
    if (!out) {
        return;
    }
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    Store(base + ".vd");
}

// Returns a level the caller owns, or null on failure. The stages depend on their order, as each
// later one uses files or fields left by an earlier one.
QVBsp* QVBspEngine::Convert(const std::string& bspFile, const std::string& libraryName,
                            const std::string& id) {
    QV.fileSystem.MakeDir(HostPath("leveltex"));
    QV.RegisterRenderMethod(kShaderPassMethod, ShaderPassCallback, 0);
    QV.SetTextureFormat(0);
    std::string image;
    FILE* in = plat::OpenFile(QV.fileSystem.Resolve(bspFile), "rb");
    if (!in) {
        QV.FatalError("Could not open BSP file!", "BSPLOAD");
        return nullptr;
    }
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
        image.append(buffer, n);
    }
    std::fclose(in);
    if (id.size() > 3) {
        QV.FatalError("ID cannot be longer than 3 characters!", " ");
        return nullptr;
    }
    // An image under 8 bytes leaves the version at 0 and fails the comparison below, with no read
    // past its end.
    int32_t version = 0;
    if (image.size() >= 8) {
        std::memcpy(&version, image.data() + 4, 4);
    }
    if (version != kBspVersion) {
        QV.FatalError("Bad BSP file version!", "BSPLOAD");
        return nullptr;
    }
    auto level = std::make_unique<QVBsp>();
    if (!level->ReadVersion46(reinterpret_cast<const uint8_t*>(image.data()), image.size())) {
        return nullptr;
    }
    // The id is set after the read because ReadVersion46 clears it, and before the writing because
    // both "BSP.DAT" and the lightmap file names begin with it.
    std::snprintf(level->id, sizeof level->id, "%s", id.c_str());
    MakeNewLib(libraryName.c_str());
    if (!level->WriteBSPData("BSP.DAT")) {
        return nullptr;
    }
    BuildShaders();
    level->ConvertTextures();
    level->ConvertLightmaps();
    // The lightmaps are loaded back from the library, so ConvertLightmaps must have stored them by
    // now.
    QV.fileSystem.OpenLibrary(libraryName);
    const bool lightmaps = level->LoadLightmaps();
    QV.fileSystem.CloseLibrary();
    if (!lightmaps) {
        return nullptr;
    }
    Store("BSP.DAT");
    level->PrepareBSPData();
    if (!WriteFile("SHADERS.DAT", ShaderDataBytes())) {
        return nullptr;
    }
    Store("SHADERS.DAT");
    WriteVendraskInfo(libraryName.c_str());
    level->cameraCluster = -3;
    // Gives up ownership to the caller; on the earlier returns the unique_ptr destroys the level.
    return level.release();
}

} // namespace Quorvane
