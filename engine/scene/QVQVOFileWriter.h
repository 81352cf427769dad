// Writes one object, with the textures, materials and shaders it uses and the
// engine's scene camera, as an engine model file. The file is assembled in
// memory, each chunk's length set from the bytes it holds, and then written
// under a temporary name that replaces the target only once it is whole.
#pragma once

#include "engine/scene/QVQVOFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quorvane {

class QVBoundingBox;
class QVMaterial;
class QVObject;
class QVPixelShader;
class QVSegment;
class QVTexture;
class QVVertexShader;
struct QVKeyframe;

class QVQVOFileWriter {
public:
    QVQVOFileWriter(QVObject* object, long flags);

    // 1 when the file was written whole, else 0 with the old file intact.
    long Save(const std::string& name);

    void Parse();
    void Write_Version();
    // 0x2011-0x2014: one byte per listed texture.
    void Write_TextureFlags(uint16_t id);
    void Write_TextureList();
    void Write_MaterialList();
    void Write_Material(const QVMaterial* material);
    void Write_VertexShaderList();
    void Write_PixelShaderList();
    void Write_ObjectName();
    void Write_ObjectFlags();
    void Write_Segments();
    void Write_Segment(int32_t number);
    void Write_Vertices();
    void Write_Faces();
    void Write_TexCoords();
    void Write_SegmentBuffer(int32_t number);
    void Write_SegmentKeys();
    void Write_SegmentLinks();
    void Write_Camera();
    void Write_Object_BBox();

    void BuildMaterialListUsed();
    void BuildMaterialListAll();
    void BuildTextureListUsed();
    void BuildTextureListAll();
    void BuildVertexShaderListUsed();
    void BuildPixelShaderListUsed();
    // Appends when not listed yet; a material brings the chain of materials
    // its next-material names lead to.
    void AddMaterial(QVMaterial* material);
    void AddTexture(QVTexture* texture);
    // Positions in the lists: -1 for an unlisted texture, 0 for a material.
    int32_t GetTextureNumber(const QVTexture* texture) const;
    int32_t GetMaterialNumber(const QVMaterial* material) const;

    void Write_byte(uint8_t value);
    void Write_word(uint16_t value);
    void Write_dword(uint32_t value);
    void Write_float(float value);
    // At most 255 characters and the NUL.
    void Write_string(const std::string& text);
    void Write_bytes(const void* data, size_t size);
    // Starts a chunk; EndChunk sets its length from what was written since.
    size_t WriteChunk(uint16_t id);
    void EndChunk(size_t header);

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    void WriteBox(const QVBoundingBox& box, bool segment);
    void WriteKeyHeader(const QVKeyframe& key);
    void WriteText(const char* text, int32_t size);
    int32_t SegmentNumber(const QVSegment* segment) const;
    static QVVertexShader* VertexShaderOf(const QVMaterial* material);
    static QVPixelShader* PixelShaderOf(const QVMaterial* material);

    QVSegment* currentSegment = nullptr;
    QVObject* object;
    long flags;
    std::vector<QVTexture*> textures;
    std::vector<QVMaterial*> materials;
    std::vector<QVVertexShader*> vertexShaders;
    std::vector<QVPixelShader*> pixelShaders;
    std::vector<uint8_t> bytes_;
};

} // namespace Quorvane
