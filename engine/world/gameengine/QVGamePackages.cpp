// Packages of game objects: every object script (".VD") of a package
// library is parsed into a game object, whose models and icon are loaded
// when its script has been read.
#include "engine/core/QVEngine.h"
#include "engine/core/files/QVFile.h"
#include "engine/render/QVMaterial.h"
#include "engine/render/Rendering/QV_Texture.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/world/bsp/QVBsp.h"
#include "engine/world/gameengine/QVWorldLists.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace Quorvane {
namespace {

constexpr int32_t kScriptLineSize = 80; // 79 characters and the terminator

// The result keeps the dot and is upper-cased, so callers compare it with ".VD" or ".CHR" whatever
// the case: "rock.vd" gives ".VD", and a name without a dot gives an empty string.
std::string Extension(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : UpperCased(name.substr(dot));
}

// N comes from the array type, so a word that is too long is cut to N - 1 characters and the field
// still ends in a terminator. It does not accept a plain pointer.
template <size_t N> void CopyWord(char (&field)[N], const char* word) {
    std::snprintf(field, N, "%s", word);
}

struct FlagWord {
    const char* word;
    uint16_t bit;
};
// ApplyFlags looks for these words anywhere in the line, so a new word must not be part of another
// one, or both bits would be set.
constexpr FlagWord kObjectFlags[] = {{"HIDDEN", 0x1},
                                     {"HARDWARETNL", 0x2},
                                     {"ANIMATE", 0x4},
                                     {"SHADOW_NONE", 0x20},
                                     {"SHADOW_DYNAMIC", 0x40},
                                     {"SHADOW_STATIC", 0x80},
                                     {"COLLISION_SOLID", 0x1000},
                                     {"NO_COLLISION", 0x2000}};
constexpr FlagWord kVisibilityFlags[] = {{"VISIBLE_OUTDOORS", 0x1},
                                         {"VISIBLE_INDOORS", 0x2},
                                         {"STENCIL_SHADOW", 0x4},
                                         {"NO_SILHOUETTE", 0x8}};

// Searches the whole line instead of splitting it, so the separator between words does not matter:
// "FLAGS: HARDWARETNL SHADOW_STATIC" sets 0x2 | 0x80 = 0x82. Bits are only added, so a second
// FLAGS line of the same object extends the first.
void ApplyFlags(QVGameObject* object, const char* line) {
    const std::string upper = UpperCased(line);
    for (const FlagWord& flag : kObjectFlags) {
        if (upper.find(flag.word) != std::string::npos) {
            object->flags |= flag.bit;
        }
    }
    for (const FlagWord& flag : kVisibilityFlags) {
        if (upper.find(flag.word) != std::string::npos) {
            object->visibility = static_cast<uint8_t>(object->visibility | flag.bit);
        }
    }
}

// The value of a mode word, or -1 for a word the table does not hold.
int32_t ModeValue(const char* word, const char* const* names, const int32_t* values, int count) {
    // Unlike the flag words, a mode word has to match as a whole; just its case is ignored.
    const std::string upper = UpperCased(word);
    for (int i = 0; i < count; ++i) {
        if (upper == names[i]) {
            return values[i];
        }
    }
    return -1;
}

// Names and values are parallel arrays, and ApplyScriptLine passes their lengths as literal 3 and
// 6, so a new mode needs a change in all three places. The LOD values are not indexes: LOD_FIXED
// is stored as 4.
constexpr const char* kLodModes[] = {"LOD_NONE", "LOD_DYNAMIC", "LOD_FIXED"};
constexpr int32_t kLodModeValues[] = {1, 2, 4};
constexpr const char* kPhysicsModes[] = {"PHYSICS_NONE",        "PHYSICS_GROUND",
                                         "PHYSICS_MATCH_SLOPE", "PHYSICS_FLOAT",
                                         "PHYSICS_FLOAT_WAVE",  "PHYSICS_BOUNCE"};
constexpr int32_t kPhysicsValues[] = {0, 1, 2, 3, 4, 5};

// Scans straight into the vector, so numbers missing from the line leave their components as they
// were: "ROTATION: 0 90" sets x and y and keeps z. ApplyScriptLine does not look at the result.
bool ReadVector(const char* line, D3DXVECTOR3& out) {
    char keyword[kScriptLineSize] = {};
    return std::sscanf(line, "%79s %f %f %f", keyword, &out.x, &out.y, &out.z) == 4;
}

// A value that does not parse leaves the field untouched, so the object keeps what it had before
// the line.
bool ReadFloat(const char* line, float& out) {
    char keyword[kScriptLineSize] = {};
    return std::sscanf(line, "%79s %f", keyword, &out) == 2;
}

} // namespace

QVGameObject* QVGameEngine::AddObject() {
    return static_cast<QVGameObject*>(QV.CreateResource("object", QV_RESOURCE_GAMEOBJECT));
}

// Scripts are parsed while the library is open, and FinishScript loads models and icons within
// that loop. The BSP, the collision links and a character package follow after the library is
// closed.
void QVGameEngine::LoadPackage(const std::string& file) {
    if (!QV.fileSystem.FileExists(file)) {
        char text[300];
        std::snprintf(text, sizeof(text), "Cannot find package file : %s", file.c_str());
        QV.MessageBoxA(nullptr, text, nullptr, 0);
        return;
    }
    QV.fileSystem.OpenLibrary(file);
    bool holdsBsp = false;
    int32_t scripts = 0;
    const int32_t count = QV.fileSystem.GetNumFiles();
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        QV.fileSystem.GetFileName(i, name);
        // Upper case makes the tests for ".VD" and "BSP.DAT" independent of how the library spells
        // its names.
        name = UpperCased(name.substr(0, 255));
        if (Extension(name) == ".VD") {
            ParseScriptFile(name, file);
            ++scripts;
        } else if (name == "BSP.DAT") {
            holdsBsp = true;
        }
    }
    QV.fileSystem.CloseLibrary();
    // The BSP goes to currentObject, which ParseScriptFile leaves at the object it added last.
    if (holdsBsp && scripts > 0 && currentObject) {
        LoadPackageBsp(currentObject, file);
    }
    // Goes through all game objects and not just the new ones, so an object may name collision
    // geometry from a package that is loaded later; its link is filled in then. A name that is not
    // found leaves the link unchanged.
    for (QVGameObject* object : GameObjects()) {
        if (object->collisionFile[0]) {
            if (const QVGameObject* geometry = FindGameObject(object->collisionFile)) {
                object->collisionBsp = geometry->levelResource;
            }
        }
    }
    if (Extension(file) == ".CHR") {
        LoadCharacterPackage(file);
    }
}

// One script may declare several objects. Each "NAME:" line finishes the object before it and
// starts a new one, the lines after it go to ApplyScriptLine, and lines before the first "NAME:"
// are dropped.
void QVGameEngine::ParseScriptFile(const std::string& file, const std::string& package) {
    tokenCount = 0;
    tokenDataSize = 0;
    QVFile script;
    if (!script.fopen(file)) {
        return;
    }
    QVGameObject* building = nullptr;
    char line[kScriptLineSize] = {};
    while (!script.eof()) {
        script.fgets(line, kScriptLineSize);
        // Both buffers start zeroed, so a line with a keyword alone leaves an empty word. A blank
        // line makes sscanf return less than 1 and is passed over.
        char keyword[kScriptLineSize] = {};
        char word[kScriptLineSize] = {};
        if (std::sscanf(line, "%79s %79s", keyword, word) < 1) {
            continue;
        }
        if (UpperCased(keyword) != "NAME:") {
            if (building) {
                ApplyScriptLine(line);
            }
            continue;
        }
        // The previous object must be finished before the next is added, because FinishScript
        // takes over the shared variable table and empties it.
        if (building) {
            FinishScript(building, package);
        }
        // A name that already exists ends the reading of the whole script. Objects declared
        // earlier in it stay, as the last of them was finished just above.
        if (FindGameObject(word)) {
            script.fclose();
            return;
        }
        if (std::strlen(word) > static_cast<size_t>(kObjectNameLength)) {
            QV.FatalError("Object Name is too long! (15 chars max)", word);
            script.fclose();
            return;
        }
        // If creation fails, building is null after the loop, so the final FinishScript is
        // skipped.
        building = AddObject();
        if (!building) {
            break;
        }
        // ApplyScriptLine takes its target from currentObject, not from a parameter, so this must
        // be set before the next line is read.
        currentObject = building;
        // Starts at zero because ApplyFlags only adds bits; FinishScript turns "neither indoors
        // nor outdoors" into both.
        building->visibility = 0;
        building->flags = 0;
        building->name = word;
        building->scriptFile = file;
    }
    script.fclose();
    // No "NAME:" line follows the last object, so it is finished here.
    if (building) {
        FinishScript(building, package);
    }
}

// Handles one line for currentObject, which must not be null. Text keys use the second word, while
// number and flag keys scan the full line again. An unknown key returns false, which
// ParseScriptFile ignores, so such lines have no effect.
bool QVGameEngine::ApplyScriptLine(const char* line) {
    QVGameObject* object = currentObject;
    char keyword[kScriptLineSize] = {};
    char word[kScriptLineSize] = {};
    std::sscanf(line, "%79s %79s", keyword, word);
    const std::string key = UpperCased(keyword);
    // Accepts "LODMESH1:" to "LODMESH5:", nine characters with the digit at index 7 and the colon
    // at index 8. The digit is 1-based and the array 0-based: "LODMESH3:" fills entry 2.
    if (key.size() == 9 && key.compare(0, 7, "LODMESH") == 0 && key[7] >= '1' && key[7] <= '5' &&
        key[8] == ':') {
        CopyWord(object->lodMeshFiles[key[7] - '1'], word);
    } else if (key == "ICON:") {
        CopyWord(object->iconFile, word);
    } else if (key == "SHADOW:") {
        CopyWord(object->shadowFile, word);
    } else if (key == "COLLISION:") {
        CopyWord(object->collisionFile, word);
    } else if (key == "COLLISION_RADIUS:") {
        ReadFloat(line, object->collisionRadius);
    } else if (key == "COLLISION_TOPHEIGHT:") {
        ReadFloat(line, object->collisionTop);
    } else if (key == "COLLISION_BOTTOMHEIGHT:") {
        ReadFloat(line, object->collisionBottom);
    } else if (key == "FLAGS:") {
        ApplyFlags(object, line);
    } else if (key == "ANIMATESPEED:") {
        ReadFloat(line, object->animationSpeed);
    } else if (key == "ROTATION:") {
        ReadVector(line, object->rotation);
    } else if (key == "SCALE:") {
        ReadVector(line, object->scale);
    } else if (key == "DELTAROTATION:") {
        ReadVector(line, object->deltaRotation);
    } else if (key == "LODMODE:") {
        // An unknown word gives -1 and the object keeps its mode.
        const int32_t mode = ModeValue(word, kLodModes, kLodModeValues, 3);
        object->lodMode = mode >= 0 ? static_cast<uint8_t>(mode) : object->lodMode;
    } else if (key == "LODBIAS:") {
        ReadFloat(line, object->lodBias);
    } else if (key == "PHYSICS:") {
        // The test is for >= 0 because PHYSICS_NONE has the valid value 0.
        const int32_t mode = ModeValue(word, kPhysicsModes, kPhysicsValues, 6);
        object->physicsMode = mode >= 0 ? mode : object->physicsMode;
    } else if (key == "HOVERHEIGHT:") {
        ReadFloat(line, object->hoverHeight);
    } else if (key == "SOUND:") {
        // Loaded as soon as the line is read; the object itself records nothing about the sound.
        QV.media.soundEngine.LoadWAV(word);
    } else if (key == "INTEGER:" || key == "FLOAT:" || key == "STRING:" || key == "NODE:") {
        const long type = key == "INTEGER:"  ? QV_TOKEN_INTEGER
                          : key == "FLOAT:"  ? QV_TOKEN_FLOAT
                          : key == "STRING:" ? QV_TOKEN_STRING
                                             : QV_TOKEN_NODE;
        AddToken(word, type);
    } else {
        return false;
    }
    return true;
}

// Lays the script's variables out one after another: the offset is the sum of the sizes before it.
// With an INTEGER line and then a STRING line, the integer sits at 0 and the string at
// TokenSize(QV_TOKEN_INTEGER). The order of the lines therefore fixes the layout of an instance's
// storage.
void QVGameEngine::AddToken(const std::string& name, long type) {
    // A name of exactly kTokenNameSize characters is refused too, since the terminator needs a
    // place.
    if (name.size() >= static_cast<size_t>(kTokenNameSize)) {
        QV.FatalError("Token name is too long!", name.c_str());
        return;
    }
    if (tokenCount >= kMaxTokens) {
        QV.LogMessage(QV_LOG_ERROR, "Variable %s ignored: a script declares at most %d variables",
                      name.c_str(), kMaxTokens);
        return;
    }
    ScriptToken& token = tokens[tokenCount];
    // The table is reused by object after object, so the entry is cleared of what the last one
    // left.
    token = ScriptToken{};
    CopyWord(token.name, name.c_str());
    token.type = static_cast<uint8_t>(type);
    token.offset = tokenDataSize;
    tokenDataSize += TokenSize(static_cast<int32_t>(type));
    ++tokenCount;
}

// What the end of an object's script makes of it: default visibility, the
// variable table, the meshes and the icon. The next object of the same
// script starts with no variables.
void QVGameEngine::FinishScript(QVGameObject* object, const std::string& package) {
    // The bits 0x3 are VISIBLE_OUTDOORS and VISIBLE_INDOORS. If a script names neither, both are
    // set: 0x4 becomes 0x7, while 0x2 alone stays 0x2.
    if (!(object->visibility & 0x3)) {
        object->visibility = static_cast<uint8_t>(object->visibility | 0x3);
    }
    object->variableCount = tokenCount;
    object->variableSize = tokenDataSize;
    // The object gets its own copy, because the shared table is emptied below for the next object.
    object->variables.assign(tokens, tokens + tokenCount);
    object->packageName = package;
    // Levels count from 1 here, as in the script keys; LoadLODMeshFile subtracts 1.
    for (long i = 1; i <= kLodLevels; ++i) {
        LoadLODMeshFile(object, i);
    }
    LoadIconFile(object);
    object->LoadCollisionData();
    object->loaded = 1;
    tokenCount = 0;
    tokenDataSize = 0;
}

// Returns 0 for a null or empty name. Only the first 127 characters are looked at, so an extension
// beyond them is not seen.
long QVGameEngine::IsCharacter(const char* name) {
    return name && name[0] && Extension(std::string(name).substr(0, 127)) == ".CHR";
}

long QVGameEngine::IsBSP(const char* name) {
    return name && name[0] && Extension(std::string(name).substr(0, 127)) == ".PBS";
}

// The index runs from 1 to kLodLevels, and an empty entry changes nothing. For characters and BSPs
// only a flag is set, by which AddInstance later picks how to build the instance.
void QVGameEngine::LoadLODMeshFile(QVGameObject* object, long index) {
    const char* mesh = object->lodMeshFiles[index - 1];
    if (!mesh[0]) {
        return;
    }
    // The first entry decides for all levels, so a later level cannot be of another kind.
    if (IsCharacter(object->lodMeshFiles[0])) {
        object->flags |= kObjectCharacter;
        return;
    }
    if (IsBSP(object->lodMeshFiles[0])) {
        object->flags |= kObjectBsp;
        return;
    }
    object->flags = static_cast<uint16_t>(object->flags & ~(kObjectCharacter | kObjectBsp));
    // The pipeline mode is an engine-wide setting, so it is saved and put back around the load.
    const int32_t pipeline = QV.settings.pipelineMode;
    QV.SetD3DPipeline(1);
    object->lodObjects[index - 1] = QV.LoadQVO(mesh, 0);
    QV.SetD3DPipeline(pipeline);
    // A failed load is not fatal: without a first level, AddInstance falls back to the icon
    // sprite.
    if (!object->lodObjects[index - 1]) {
        QV.LogMessage(QV_LOG_WARNING, "Object %s: cannot load model %s", object->name.c_str(),
                      mesh);
    }
}

// An object without a mesh shows its icon: a sprite of the icon texture.
void QVGameEngine::LoadIconFile(QVGameObject* object) {
    if (!object->iconFile[0]) {
        return;
    }
    const int32_t pipeline = QV.settings.pipelineMode;
    QV.SetD3DPipeline(1);
    auto* material =
        static_cast<QVMaterial*>(QV.CreateResource(object->iconFile, QV_RESOURCE_MATERIAL));
    // The setting is 1 for this one texture and goes to -1 right after, on success and on failure.
    QV.settings.textureReduction = 1;
    QVTexture* texture = material ? QV.LoadTexture(object->iconFile) : nullptr;
    QV.settings.textureReduction = -1;
    // Without a material or a texture that has a width, no sprite is made and iconSprite keeps its
    // value.
    if (texture && texture->width > 0) {
        material->SetRenderMethod(10);
        material->SetColor(255.0f, 255.0f, 255.0f);
        material->SetAlpha(255);
        material->SetTexture(0, texture);
        object->iconSprite = QV.AllocSprite(material);
        if (!object->iconSprite) {
            QV.FatalError("Can't open logo texture", object->iconFile);
        } else if ((object->iconEntity = QV.CreateEntity(object->iconSprite, "overlay"))) {
            object->iconEntity->flags |= kOwnedByGameEntity;
        }
    }
    QV.SetD3DPipeline(pipeline);
}

void QVGameEngine::LoadShadowMeshFile(QVGameObject* object) {
    if (!object || !object->shadowFile[0]) {
        return;
    }
    // The old mesh goes first, so the function can be called again after the file name changes. If
    // the new load fails, the pointer is overwritten with null and does not keep the deleted mesh.
    QV.DeleteResource(object->shadowMesh);
    const int32_t pipeline = QV.settings.pipelineMode;
    QV.SetD3DPipeline(1);
    object->shadowMesh = QV.LoadQVO(object->shadowFile, 0);
    QV.SetD3DPipeline(pipeline);
    if (!object->shadowMesh) {
        QV.LogMessage(QV_LOG_WARNING, "Object %s: cannot load shadow model %s",
                      object->name.c_str(), object->shadowFile);
    }
}

} // namespace Quorvane
