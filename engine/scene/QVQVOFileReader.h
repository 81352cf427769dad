// Reads one engine model file into a registered object with the textures,
// materials, shaders and scene camera it carries. The file is outside input:
// every read stays within its chunk, every count is checked against the
// chunk's bytes and the format's limits, and a reference that names nothing
// refuses the file, deleting what the load had registered of its own.
#pragma once

#include "engine/core/files/QVFile.h"
#include "engine/scene/QVQVOFormat.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Quorvane {

class QVBoundingBox;
class QVCamera;
class QVEngineResource;
class QVMaterial;
class QVObject;
class QVSegment;
class QVTexture;
class QVVertexBuffer;
struct QVKeyframe;

class QVQVOFileReader {
public:
    QVQVOFileReader(long flags, const std::string& fileName);
    QVQVOFileReader(const QVQVOFileReader&) = delete;
    QVQVOFileReader& operator=(const QVQVOFileReader&) = delete;

    // The whole load; null when the file is missing, empty, not a model file
    // or refused.
    QVObject* Load();

    void LQVO_Parse(QV_CHUNKHEADER* root);
    void LQVO_Parse_ObjectName();
    void LQVO_Parse_TextureList();
    // 0x2011-0x2014: a count, then one byte per texture into the table.
    void LQVO_Parse_TextureFlags(uint8_t* table);
    void LQVO_Parse_MaterialList(QV_CHUNKHEADER* header);
    void LQVO_Parse_Segments(QV_CHUNKHEADER* header);
    void LQVO_Parse_SegmentBBox();
    void LQVO_Parse_Vertices();
    void LQVO_Parse_Faces();
    // Versions 1, 2 and 3 of the buffer record.
    void LQVO_Parse_SegmentBuffer(long segment, int32_t version);
    void LQVO_Parse_TexCoords();
    void LQVO_Parse_SegmentRotKeys();
    void LQVO_Parse_SegmentPosKeys();
    void LQVO_Parse_SegmentSclKeys();
    void LQVO_Parse_SegmentLinks();
    void LQVO_Parse_Camera();
    void LQVO_Parse_ObjectBBox();
    // Versions 1, 2 and 3 of the vertex-shader list; 1, 3 and 4 of the pixel.
    void LQVO_Parse_VertexShaders(int32_t version);
    void LQVO_Parse_PixelShaders(int32_t version);

    // False when the header's length is below 6 or it ends past `parentEnd`;
    // the id and the length are filled either way.
    bool LQVO_BeginChunk(QV_CHUNKHEADER* header, int32_t parentEnd);
    void LQVO_EndChunk(const QV_CHUNKHEADER* header);
    int32_t LQVO_Read_dword();
    float LQVO_Read_float();
    int16_t LQVO_Read_word();
    uint8_t LQVO_Read_byte();
    // A string ending at its NUL or at the chunk's end; at most 255
    // characters are kept.
    std::string LQVO_Read_string();
    // Copies up to `bytes` from the cursor, zeros past the chunk's end.
    void Read(void* destination, int32_t bytes);
    // Frame, flags, tension, continuity, bias, ease to and ease from.
    void ReadKeyHeader(QVKeyframe* key);

private:
    // The next little-endian value; zeros past the chunk's end.
    template <class T> T ReadValue();
    // Refuses the file once, with the reason as its ERROR line.
    void Refuse(const char* reason);
    bool Refused() const { return !reason_.empty(); }
    // Bytes left in the current chunk.
    int64_t Left() const { return static_cast<int64_t>(limit_) - position_; }
    // Whether `count` records of `size` bytes fit what is left (refuses
    // when they do not).
    bool Fits(int64_t count, int64_t size, const char* what);
    // The chunks of a parent, each handed to `dispatch` with the cursor
    // bounded by the chunk. At the top level a chunk of length 0 is a
    // format error that refuses the file.
    void Walk(int32_t parentEnd, const std::function<void(const QV_CHUNKHEADER&)>& dispatch,
              bool topLevel = false);
    void ParseMaterialChunk(const QV_CHUNKHEADER& header, QVMaterial* material);
    void EndMaterial(QVMaterial* material);
    void ParseSegmentChunk(const QV_CHUNKHEADER& header, int32_t* index);
    void ParseBox(QVBoundingBox* box);
    // The current segment, refusing the file when no 0x1010 came yet.
    QVSegment* Current(const char* what);
    QVSegment* SegmentNumber(int32_t number, const char* what);
    // One vertex buffer of a material buffer's chain.
    QVVertexBuffer* ParseVertexBuffer(int32_t version, QVMaterial* material, int32_t software);
    char* ReadText(int32_t* size);
    void ResolveShaders();
    void FinishObject();
    void DeleteOwnResources();

    QVFile file;
    long flags;
    QVSegment* currentSegment = nullptr;
    QVObject* object = nullptr;
    int32_t lastKeyFrame = -1;
    int32_t fileSize = 0;
    std::string fileName;
    int32_t textureCount = 0;
    QVTexture* textureTable[kMaxFileTextures] = {};
    uint8_t alphaFlags[kMaxFileTextures] = {};
    uint8_t stageValues[kMaxFileTextures] = {};
    uint8_t formatValues[kMaxFileTextures] = {};
    uint8_t multiFlags[kMaxFileTextures] = {};
    int32_t materialCount = 0;
    QVMaterial* materialTable[kMaxFileMaterials] = {};
    // The texture numbers of the material being read, until its end chunk.
    int32_t pendingTextures_[16] = {};
    // Every material and camera this load registered, for a refusal.
    std::vector<QVEngineResource*> made_;
    const unsigned char* data_ = nullptr;
    int32_t position_ = 0;
    int32_t limit_ = 0;
    std::string reason_;
};

} // namespace Quorvane
