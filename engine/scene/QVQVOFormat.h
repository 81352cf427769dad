// The engine's model files (".qvo"): one root chunk 0x0303 of nested chunks,
// each a u16 id and a u32 length that counts its 6-byte header. The chunk
// ids, record sizes and limits that the reader and the writer share.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quorvane {

enum QVQVOChunk : uint16_t {
    QVO_ROOT = 0x0303,
    QVO_VERSION = 0x0000,
    QVO_OBJECT_NAME = 0x0100,
    QVO_OBJECT_FLAGS = 0x0101,
    QVO_SEGMENTS = 0x1000,
    QVO_SEGMENT_NAME = 0x1010,
    QVO_SEGMENT_FLAGS = 0x1020,
    QVO_SEGMENT_BOX = 0x1022,
    QVO_VERTICES = 0x1030,
    QVO_FACES = 0x1040,
    QVO_BUFFER1 = 0x1050,
    QVO_BUFFER2 = 0x1051,
    QVO_BUFFER3 = 0x1052,
    QVO_LOD = 0x1060,
    QVO_PIVOT = 0x1F00,
    QVO_MATRIX = 0x1F10,
    QVO_ROTATION_KEYS = 0x1F20,
    QVO_POSITION_KEYS = 0x1F30,
    QVO_SCALE_KEYS = 0x1F40,
    QVO_LINKS = 0x1F50,
    QVO_TEXTURES = 0x2010,
    QVO_TEXTURE_ALPHA = 0x2011,
    QVO_TEXTURE_STAGE = 0x2012,
    QVO_TEXTURE_FORMAT = 0x2013,
    QVO_TEXTURE_MULTI = 0x2014,
    QVO_MATERIALS = 0x2100,
    QVO_MAT_NAME = 0x2101,
    QVO_MAT_METHOD = 0x2102,
    QVO_MAT_TEXTURE0 = 0x2103,
    QVO_MAT_BYTE = 0x2106,
    QVO_MAT_ENVMAP0 = 0x2107,
    QVO_MAT_MIPMAP = 0x2108,
    QVO_MAT_COLOUR = 0x2109,
    QVO_MAT_STAGES = 0x2110,
    QVO_MAT_TEXTURES7 = 0x2111,
    QVO_MAT_ENVMAPS7 = 0x2112,
    QVO_MAT_BUMP = 0x2113,
    QVO_MAT_SPECULAR = 0x2114,
    QVO_MAT_TWO_SIDED = 0x2115,
    QVO_MAT_VERTEX_SHADER = 0x2116,
    QVO_MAT_PIXEL_SHADER = 0x2117,
    QVO_MAT_NEXT = 0x2118,
    QVO_MAT_EFFECT = 0x2119,
    QVO_MAT_TEXTURES15 = 0x2120,
    QVO_MAT_ENVMAPS15 = 0x2121,
    QVO_MAT_END = 0x2199,
    QVO_CAMERA = 0x3000,
    QVO_OBJECT_BOX = 0x3010,
    QVO_VERTEX_SHADERS1 = 0x3100,
    QVO_VERTEX_SHADERS2 = 0x3101,
    QVO_VERTEX_SHADERS3 = 0x3102,
    QVO_PIXEL_SHADERS1 = 0x3200,
    QVO_PIXEL_SHADERS3 = 0x3202,
    QVO_PIXEL_SHADERS4 = 0x3203,
    QVO_TEXCOORDS = 0x4000,
    QVO_STYLE_NAME = 0x5000,
    QVO_STYLE_BOOLS = 0x5100,
    QVO_STYLE_VALUES = 0x5200,
    QVO_STYLE_ENUMS = 0x5300,
    QVO_STYLE_STAGES = 0x5400,
    QVO_STYLE_SAMPLERS = 0x5500,
};

inline constexpr int32_t kChunkHeader = 6;
inline constexpr float kQVOVersion = 6.0f;
inline constexpr int32_t kMaxFileTextures = 256;
inline constexpr int32_t kMaxFileMaterials = 512;
inline constexpr int32_t kVertexRecord = 18;
inline constexpr int32_t kFaceRecord = 61;
inline constexpr int32_t kLayerEntry = 24;
inline constexpr int32_t kRotationKey = 122;
inline constexpr int32_t kPositionKey = 102;
inline constexpr int32_t kCameraKey = 58;
inline constexpr int32_t kCameraRecord = 113;
inline constexpr int32_t kBoxRecord = 244;
inline constexpr int32_t kKeyReserved = 64;
// A rotation key's axis (three floats) and angle after its reserved block.
inline constexpr int32_t kKeyAxisAngle = 16;
inline constexpr int32_t kConstantRecord = 56;
inline constexpr int32_t kShortConstantRecord = 24;
// Stored normals are fixed point: the value times this.
inline constexpr float kNormalScale = 1024.0f;
// The longest name fields of a material: shader names, the next material,
// the effect file and the render style.
inline constexpr size_t kShaderNameLength = 31;
inline constexpr size_t kNextNameLength = 18;
inline constexpr size_t kEffectNameLength = 63;
inline constexpr size_t kStyleNameLength = 63;
inline constexpr const char* kSceneCameraName = "SceneCamera";
// The vertex-shader registers a palette may fill.
inline constexpr int64_t kShaderConstantRegisters = 256;

} // namespace Quorvane
