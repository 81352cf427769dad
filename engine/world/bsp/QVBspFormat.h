// The records of BSP levels: those of compiled version-46 level files, which
// "BSP.DAT" keeps in the same layouts, and the shader definitions of
// "SHADERS.DAT". All are little-endian with 32-bit fields.
#pragma once

#include <cstdint>

namespace Quorvane {

inline constexpr int32_t kBspVersion = 46;
inline constexpr int32_t kBspLumps = 17;
inline constexpr int32_t kLightmapSide = 128;
inline constexpr int32_t kLightmapBytes = kLightmapSide * kLightmapSide * 3;
inline constexpr int32_t kVisibilityUnit = 12;
// Larger levels are refused.
inline constexpr int32_t kMaxBspBrushes = 50000;
// A face's indices must fit 16 bits with room for the split.
inline constexpr int32_t kMaxFaceIndices = 65534;

struct BSPHeader_t {
    char magic[4];
    int32_t version;
};
struct BSPEntry_t {
    int32_t offset;
    int32_t length;
};
struct BSPplane_t {
    float normal[3];
    float distance;
};
struct BSPnode_t {
    int32_t plane;
    int32_t children[2]; // a negative child c is leaf -c-1
    int32_t mins[3];
    int32_t maxs[3];
};
struct BSPleaf_t {
    int32_t cluster;
    int32_t area;
    int32_t mins[3];
    int32_t maxs[3];
    int32_t leafFace;
    int32_t leafFaceCount;
    int32_t leafBrush;
    int32_t leafBrushCount;
};
struct BSPtexture_t {
    char name[64];
    int32_t flags;
    int32_t contents;
};
struct BSPvert_t {
    float position[3];
    float texture[2];
    float lightmap[2];
    float normal[3];
    uint8_t colour[4];
};
struct BSPbrush_t {
    int32_t firstSide;
    int32_t sideCount;
    int32_t texture;
};
struct BSPbrushside_t {
    int32_t plane;
    int32_t texture;
};
enum BSPFaceType : int32_t {
    BSP_FACE_POLYGON = 1,
    BSP_FACE_PATCH = 2,
    BSP_FACE_MESH = 3,
    BSP_FACE_BILLBOARD = 4,
};
struct BSPface_t {
    int32_t texture;
    int32_t effect;
    int32_t type;
    int32_t vertex;
    int32_t vertexCount;
    int32_t index;
    int32_t indexCount;
    int32_t lightmap;
    int32_t lightmapStart[2];
    int32_t lightmapSize[2];
    float lightmapOrigin[3];
    float lightmapVectors[2][3];
    float normal[3];
    int32_t patchSize[2];
};
// The visibility lump's head; a bit row of bytesPerCluster per cluster follows.
struct BSPvisibility_t {
    int32_t clusterCount;
    int32_t bytesPerCluster;
    int32_t firstRow;
};

static_assert(sizeof(BSPHeader_t) == 8);
static_assert(sizeof(BSPEntry_t) == 8);
static_assert(sizeof(BSPplane_t) == 16);
static_assert(sizeof(BSPnode_t) == 36);
static_assert(sizeof(BSPleaf_t) == 48);
static_assert(sizeof(BSPtexture_t) == 72);
static_assert(sizeof(BSPvert_t) == 44);
static_assert(sizeof(BSPbrush_t) == 12);
static_assert(sizeof(BSPbrushside_t) == 8);
static_assert(sizeof(BSPface_t) == 104);
static_assert(sizeof(BSPvisibility_t) == kVisibilityUnit);

inline constexpr int32_t kShaderPasses = 8;
inline constexpr int32_t kShaderMaps = 10;
inline constexpr int32_t kShaderMapName = 128;
inline constexpr int32_t kMaxShaders = 4096;
inline constexpr int32_t kShaderPassBytes = 1404;
inline constexpr int32_t kShaderDefBytes = 11240;
inline constexpr int32_t kShaderNameField = 256;

class QVTexture;

// One pass of a shader. The file keeps it in kShaderPassBytes with the
// texture slots as ten zero words.
struct QVBSP_SHADERPASS {
    char maps[kShaderMaps][kShaderMapName];
    int32_t numMaps; // 0 the face's lightmap, 1 one map, more an animation
    int32_t animFrequency;
    QVTexture* textures[kShaderMaps];
    int32_t srcBlend;
    int32_t dstBlend;
    float turbBase, turbAmplitude, turbPhase, turbFrequency;
    float rotateSpeed;
    float scaleS, scaleT;
    float scrollS, scrollT;
    int32_t tcModFlags; // 1 scale, 2 rotate, 4 scroll, 8 turb
    uint8_t alphaFunc;  // 0 none, 1 GT0, 2 GE128
    uint8_t rgbGen;     // 0 identity ... 7 wave triangle
    float waveBase, waveAmplitude, wavePhase, waveFrequency;
    uint8_t depthWrite;
    int32_t depthFunc;
};

enum QVShaderFlag : int32_t {
    QV_SHADER_SKY = 0x1,
    QV_SHADER_BLEND_PASS = 0x20000,
    QV_SHADER_ADDITIVE_PASS = 0x40000,
};

struct QVBSP_SHADERDEF {
    int32_t numPasses;
    int32_t flags;
    QVBSP_SHADERPASS passes[kShaderPasses];
};

// Every pass of a new definition starts so.
void SetPassDefaults(QVBSP_SHADERPASS* pass);

// One entry of the shader table; the texts and the definition are owned.
struct QVBSP_SHADER {
    char* name;
    char* scriptFile;
    uint8_t loaded;
    QVBSP_SHADERDEF* def;
};

} // namespace Quorvane
