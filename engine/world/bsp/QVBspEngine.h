// The BSP engine: the hub's member for BSP levels. It keeps the shader table
// that conversion and loading share (read from the levels' shader scripts),
// the drawing and collision settings, and the project library writer, which
// makes an empty library archive and puts files into it, a file of the same
// name being replaced by rewriting the library beside itself.
#pragma once

#include "engine/scene/QVLight.h"
#include "engine/world/bsp/QVBspFormat.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace Quorvane {

class QVBsp;
class QVBspEntity;

class QVBspEngine {
public:
    QVBspEngine();
    ~QVBspEngine();
    QVBspEngine(const QVBspEngine&) = delete;
    QVBspEngine& operator=(const QVBspEngine&) = delete;

    // Sizes the visible-face list and the index staging array and empties
    // the shader table.
    void Initialize(long capacity, long maxIndices);
    // Frees the visible-face list and the shader table.
    void Close();
    // Turns a compiled version-46 level in the current folder (the start
    // path), with the shader scripts in "scripts" and the textures beside
    // it, into a project library holding "BSP.DAT", "SHADERS.DAT", the
    // lightmaps and the level's object script; the textures it uses are
    // copied into "leveltex". Null when the file cannot be read or is
    // refused, or the identifier is longer than 3 characters.
    QVBsp* Convert(const std::string& bspFile, const std::string& libraryName,
                   const std::string& id);
    // A placed level; null when the resource cannot be made.
    QVBspEntity* CreateEntity(const std::string& name, QVBsp* level);

    // One step of the name scrambler on the process-wide state.
    int16_t librand();
    // Creates an empty library and makes it the current one.
    void MakeNewLib(const char* libraryName);
    // Puts the file into the current library (its name in upper case),
    // replacing an entry of the same name; the library stays as it was when
    // the file or the rewritten library cannot be made.
    void UpdateFile(char* fileName);
    const char* CurrentLibrary() const { return libraryName_; }

    // Registers the shaders of every "*.shader" file in "scripts" below the
    // current folder.
    void BuildShaders();
    // Registers one entry per top-level block of the script, named by the
    // line before its brace.
    void AddShaders(const char* scriptFile);
    // The entry of exactly that name, parsed from its script (in "scripts"
    // below the start path) on first use; -1 when there is none.
    long FindConvertShader(const char* name);
    // The entry of exactly that name, its maps loaded on first use; -1 when
    // there is none.
    long FindShader(const char* name);
    // The entry's pass maps loaded as textures from "leveltex".
    void LoadShaderMaps(long shader);
    // Reads the entry's block from its script into a new definition.
    void ParseShader(long entry);
    // The entry's maps searched for in their folders and copied into
    // "leveltex".
    void ConvertShaderMaps(long entry);
    // In the current folder: a ".tga", then a ".jpg" of exactly that name,
    // then one beginning with all but its last two characters; empty when
    // none is there.
    static void SearchForTexture(const std::string& name, std::string& found);
    // Copies the file (current folder) into "leveltex" below the start path
    // unless it is there already.
    static void CopyTexture(const char* file);
    // The library's object script "<base name>.vd", put into the library.
    void WriteVendraskInfo(const char* libraryName);
    static long GetNumTextures(const char* line);
    static void GetAnimTex(long n, const char* line, char* out, size_t outSize);
    static int32_t GetGLOp(const char* name);
    // "SHADERS.DAT": the loaded entries, each as its name, its script's name
    // and its definition.
    std::string ShaderDataBytes() const;
    // Takes the file's shaders into free entries (names already listed are
    // skipped), not yet loaded; false (ERROR logged) when the bytes do not
    // hold what they count or a name is not terminated.
    bool ReadShaderData(const uint8_t* bytes, size_t size);

    int32_t currentShader = 0;
    // Set by the face drawing for every pass of a face: the pass callback
    // selects the pass texture afresh.
    uint8_t materialFresh = 0;
    // The pass being drawn reads the lightmap coordinates.
    uint8_t lightmapPass = 0;
    int32_t currentPass = 0;
    int32_t trianglesDrawn = 0;
    int32_t facesDrawn = 0;
    int32_t leavesVisited = 0;
    int32_t nodesVisited = 0;
    int32_t* visibleFaces = nullptr;
    int32_t visibleCapacity = 0;
    int32_t visibleCount = 0;
    int32_t maxIndices = 0;
    // 0: sky faces are neither drawn nor collided with.
    int32_t drawSky = 0;
    float shaderClock = 0.0f;
    float projectDistance = 12.0f;
    float cameraMargin = 12.0f;
    D3DXVECTOR3 collisionMins{-10.0f, -10.0f, -10.0f};
    D3DXVECTOR3 collisionMaxs{10.0f, 10.0f, 40.0f};
    QVBSP_SHADER shaders[kMaxShaders] = {};
    int32_t shaderCount = 0;
    int32_t lightmapScale = 0;
    int32_t maxLightReach = 255;
    int32_t lightClamp = 255;
    // The dynamic lights of placed levels: 255, created switched off.
    QVLightList lights;

private:
    // Appends the file's entry at the library's position; false, writing
    // nothing, when the file cannot be read.
    bool AddLibFile(const char* fileName, FILE* library, int32_t seed);
    void CopyKeptEntries(FILE* library, FILE* copy, int32_t seed, const std::string& replaced);
    // Registers an entry; false when the table is full.
    bool Register(const char* name, const char* scriptFile);
    void FreeShader(QVBSP_SHADER* shader);

    char libraryName_[32] = {};
};

// The hub's BSP engine.
QVBspEngine& BspEngine();

} // namespace Quorvane
