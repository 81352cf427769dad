// The model writer: what it lists, its primitives, the file as a whole and
// its top-level chunks.
#include "engine/scene/QVQVOFileWriter.h"

#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVObject.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace Quorvane {

// A null object is turned away here because the writer reads the object's name, segments and box
// without checking the pointer. A nonzero flags word lists every registered material and texture
// instead of the ones the object uses.
long QVEngine::SaveQVO(const std::string& name, QVObject* object, long flags) {
    if (!object) {
        return 0;
    }
    QVQVOFileWriter writer(object, flags);
    return writer.Save(name);
}

QVQVOFileWriter::QVQVOFileWriter(QVObject* source, long flagWord)
    : object(source), flags(flagWord) {}

long QVQVOFileWriter::Save(const std::string& name) {
    // Materials come first because BuildTextureListUsed and both shader lists walk them.
    // GetTextureNumber and GetMaterialNumber answer with positions in these lists, so the lists
    // must be complete and stay unchanged once Parse starts.
    if (flags != 0) {
        BuildMaterialListAll();
        BuildTextureListAll();
    } else {
        BuildMaterialListUsed();
        BuildTextureListUsed();
    }
    BuildVertexShaderListUsed();
    BuildPixelShaderListUsed();
    // The root header goes out with length 0. EndChunk fills it in after Parse has appended the
    // nested chunks, so its length covers the whole file.
    const size_t root = WriteChunk(QVO_ROOT);
    Parse();
    EndChunk(root);
    // The whole file goes to a temporary name first, so that a failed write
    // leaves any earlier file of that name as it was.
    const std::string temporary = name + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        return 0;
    }
    const bool written = std::fwrite(bytes_.data(), 1, bytes_.size(), file) == bytes_.size();
    // Buffered bytes may be flushed only at the close, so a full disk can first show up as a
    // failed fclose.
    const bool closed = std::fclose(file) == 0;
    // The tests short-circuit: the rename runs only after a complete write and a successful close.
    // A failure at any of the three removes the temporary file.
    if (!written || !closed || std::rename(temporary.c_str(), name.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return 0;
    }
    return 1;
}

void QVQVOFileWriter::Write_byte(uint8_t value) {
    bytes_.push_back(value);
}

void QVQVOFileWriter::Write_bytes(const void* data, size_t size) {
    const auto* from = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), from, from + size);
}

// Copies the value as it lies in memory, as the dword and float writers do, so the little-endian
// order the reader expects comes from a little-endian host.
void QVQVOFileWriter::Write_word(uint16_t value) {
    Write_bytes(&value, 2);
}

void QVQVOFileWriter::Write_dword(uint32_t value) {
    Write_bytes(&value, 4);
}

void QVQVOFileWriter::Write_float(float value) {
    Write_bytes(&value, 4);
}

void QVQVOFileWriter::Write_string(const std::string& text) {
    // find gives npos when there is no NUL, so min also applies the length cap: 300 characters
    // become 255 plus the NUL, 256 bytes. Cutting at an embedded NUL keeps the reader in step,
    // since it ends a string at the first one.
    const std::string kept = text.substr(0, std::min(text.find('\0'), size_t{255}));
    Write_bytes(kept.data(), kept.size());
    Write_byte(0);
}

// Returns an offset and not a pointer, because bytes_ may move as it grows. The zero length holds
// the place until EndChunk is given the same offset.
size_t QVQVOFileWriter::WriteChunk(uint16_t id) {
    const size_t header = bytes_.size();
    Write_word(id);
    Write_dword(0);
    return header;
}

// The length runs from the chunk's own header to the current end of bytes_, so a lone dword gives
// 6 + 4 = 10. A parent must be ended after its children, or their bytes are left out of its
// length. The + 2 steps over the id.
void QVQVOFileWriter::EndChunk(size_t header) {
    const auto length = static_cast<uint32_t>(bytes_.size() - header);
    std::memcpy(bytes_.data() + header + 2, &length, 4);
}

void QVQVOFileWriter::AddMaterial(QVMaterial* material) {
    // Stopping at a listed material loses nothing, as its own chain was followed when it was
    // added. It also ends a loop of names: with A naming B and B naming A, the walk adds both and
    // stops on meeting A again.
    while (material && std::find(materials.begin(), materials.end(), material) == materials.end()) {
        materials.push_back(material);
        material = material->nextName.empty() ? nullptr
                                              : static_cast<QVMaterial*>(QV.FindResource(
                                                    material->nextName, QV_RESOURCE_MATERIAL));
    }
}

void QVQVOFileWriter::AddTexture(QVTexture* texture) {
    if (texture && std::find(textures.begin(), textures.end(), texture) == textures.end()) {
        textures.push_back(texture);
    }
}

int32_t QVQVOFileWriter::GetTextureNumber(const QVTexture* texture) const {
    const auto at = std::find(textures.begin(), textures.end(), texture);
    return texture && at != textures.end() ? static_cast<int32_t>(at - textures.begin()) : -1;
}

// A null or unlisted material gives 0, which is also the position of the first listed one, so the
// result alone does not tell the two apart.
int32_t QVQVOFileWriter::GetMaterialNumber(const QVMaterial* material) const {
    const auto at = std::find(materials.begin(), materials.end(), material);
    return material && at != materials.end() ? static_cast<int32_t>(at - materials.begin()) : 0;
}

void QVQVOFileWriter::BuildMaterialListUsed() {
    materials.clear();
    for (int32_t s = 0; s < object->GetNumSegments(); ++s) {
        const QVSegment* segment = object->GetSegment(s);
        // Faces take precedence: a segment that has them contributes their front materials, and
        // its ready-made buffers are consulted only when it has none. Materials are therefore
        // numbered in order of first use.
        if (segment->faces && segment->faceCount > 0) {
            for (int32_t f = 0; f < segment->faceCount; ++f) {
                AddMaterial(segment->faces[f].frontMaterial);
            }
            continue;
        }
        const QV_SEGMENTBUFFER* buffer =
            object->segmentBuffers ? &object->segmentBuffers[s] : nullptr;
        for (int32_t m = 0; buffer && buffer->materialBuffers && m < buffer->count; ++m) {
            AddMaterial(buffer->materialBuffers[m].material);
        }
    }
}

void QVQVOFileWriter::BuildMaterialListAll() {
    materials.clear();
    const QVResourceList& list = QV.ResourceList(QV_RESOURCE_MATERIAL);
    // A chained material is pulled forward to follow the one that names it. With A, C, B
    // registered and A naming B, the list becomes A, B, C, and B is skipped when its own turn
    // comes.
    for (int32_t i = 0; i < list.GetNumResources(); ++i) {
        AddMaterial(static_cast<QVMaterial*>(list.GetResource(i)));
    }
}

void QVQVOFileWriter::BuildTextureListUsed() {
    textures.clear();
    for (const QVMaterial* material : materials) {
        // Empty texture slots are passed on as they are, since AddTexture drops null pointers as
        // well as repeats.
        for (QVTexture* texture : material->textures) {
            AddTexture(texture);
        }
    }
}

void QVQVOFileWriter::BuildTextureListAll() {
    textures.clear();
    const QVResourceList& list = QV.ResourceList(QV_RESOURCE_TEXTURE);
    for (int32_t i = 0; i < list.GetNumResources(); ++i) {
        AddTexture(static_cast<QVTexture*>(list.GetResource(i)));
    }
}

QVVertexShader* QVQVOFileWriter::VertexShaderOf(const QVMaterial* material) {
    return material->vertexShaderName.empty()
               ? nullptr
               : static_cast<QVVertexShader*>(
                     QV.FindResource(material->vertexShaderName, QV_RESOURCE_VERTEXSHADER));
}

QVPixelShader* QVQVOFileWriter::PixelShaderOf(const QVMaterial* material) {
    return material->pixelShaderName.empty()
               ? nullptr
               : static_cast<QVPixelShader*>(
                     QV.FindResource(material->pixelShaderName, QV_RESOURCE_PIXELSHADER));
}

void QVQVOFileWriter::BuildVertexShaderListUsed() {
    vertexShaders.clear();
    // Follows the material list and passes over materials whose shader name is empty or finds
    // nothing. Entries are per material, so two materials sharing a shader give two entries. The
    // pixel shader list is built the same way.
    for (const QVMaterial* material : materials) {
        if (QVVertexShader* shader = VertexShaderOf(material)) {
            vertexShaders.push_back(shader);
        }
    }
}

void QVQVOFileWriter::BuildPixelShaderListUsed() {
    pixelShaders.clear();
    for (const QVMaterial* material : materials) {
        if (QVPixelShader* shader = PixelShaderOf(material)) {
            pixelShaders.push_back(shader);
        }
    }
}

// The order matters to a reader working front to back: it looks up a segment buffer's material
// number in the table of materials read so far, so the material list has to precede the segments.
void QVQVOFileWriter::Parse() {
    Write_Version();
    for (const uint16_t id :
         {QVO_TEXTURE_ALPHA, QVO_TEXTURE_STAGE, QVO_TEXTURE_FORMAT, QVO_TEXTURE_MULTI}) {
        Write_TextureFlags(id);
    }
    Write_TextureList();
    Write_MaterialList();
    Write_VertexShaderList();
    Write_PixelShaderList();
    Write_ObjectName();
    Write_ObjectFlags();
    Write_Segments();
    Write_Camera();
    Write_Object_BBox();
}

void QVQVOFileWriter::Write_Version() {
    const size_t chunk = WriteChunk(QVO_VERSION);
    Write_float(kQVOVersion);
    EndChunk(chunk);
}

void QVQVOFileWriter::Write_TextureFlags(uint16_t id) {
    const size_t chunk = WriteChunk(id);
    // The count tells how many single bytes follow, in texture list order. Three textures make a
    // chunk of 6 + 2 + 3 = 11 bytes.
    Write_word(static_cast<uint16_t>(textures.size()));
    for (const QVTexture* texture : textures) {
        switch (id) {
        case QVO_TEXTURE_ALPHA:
            Write_byte(texture->alphaFlag);
            break;
        case QVO_TEXTURE_FORMAT:
            Write_byte(static_cast<uint8_t>(texture->format));
            break;
        case QVO_TEXTURE_MULTI:
            Write_byte(texture->modelFlag);
            break;
        // The stage chunk takes this branch. One zero per texture keeps the payload as long as its
        // count says.
        default:
            Write_byte(0);
            break;
        }
    }
    EndChunk(chunk);
}

void QVQVOFileWriter::Write_TextureList() {
    const size_t chunk = WriteChunk(QVO_TEXTURES);
    Write_word(static_cast<uint16_t>(textures.size()));
    for (const QVTexture* texture : textures) {
        Write_string(texture->name);
    }
    EndChunk(chunk);
}

void QVQVOFileWriter::Write_ObjectName() {
    const size_t chunk = WriteChunk(QVO_OBJECT_NAME);
    Write_string(object->name);
    EndChunk(chunk);
}

void QVQVOFileWriter::Write_ObjectFlags() {
    const size_t chunk = WriteChunk(QVO_OBJECT_FLAGS);
    Write_dword(0);
    EndChunk(chunk);
}

void QVQVOFileWriter::Write_Camera() {
    auto* camera = static_cast<QVCamera*>(QV.FindResource(kSceneCameraName, QV_RESOURCE_CAMERA));
    if (!camera) {
        return;
    }
    // A camera without keys gets one at frame 0 built from its current state, with the field of
    // view as first value and the roll as second. The key is added to the live camera, so it is
    // still there after the save.
    if (camera->keyframes.GetNumKeys() == 0) {
        QVCameraKeyframe* key = camera->keyframes.AddKey();
        key->frame = 0;
        key->position = camera->position;
        key->target = camera->target;
        key->firstValue = camera->fieldOfView;
        key->secondValue = camera->roll;
    }
    // The fixed part adds up to the 113 bytes of kCameraRecord, closing with the key count twice,
    // and each key takes the 58 of kCameraKey. With one key the chunk is 6 + 113 + 58 = 177 bytes
    // long, so adding or dropping a field here breaks the shared sizes.
    const size_t chunk = WriteChunk(QVO_CAMERA);
    Write_dword(0);
    Write_bytes(&camera->position, 12);
    Write_bytes(&camera->target, 12);
    Write_float(camera->roll);
    Write_float(camera->distance);
    Write_bytes(&camera->up, 12);
    Write_bytes(&camera->direction, 12);
    Write_bytes(&camera->rotation, 12);
    Write_byte(camera->loop);
    Write_dword(0);
    for (const float value :
         {camera->aspectRatio, camera->fieldOfView, camera->nearClip, camera->farClip}) {
        Write_float(value);
    }
    Write_dword(0); // the entity the camera follows is not stored
    Write_dword(static_cast<uint32_t>(camera->targetObject));
    Write_dword(static_cast<uint32_t>(camera->keyframes.GetMaxFrame()));
    const auto keys = static_cast<uint32_t>(camera->keyframes.GetNumKeys());
    Write_dword(keys);
    Write_dword(keys);
    for (uint32_t k = 0; k < keys; ++k) {
        const auto& key = *static_cast<const QVCameraKeyframe*>(
            camera->keyframes.GetKeyframe(static_cast<int32_t>(k)));
        WriteKeyHeader(key);
        Write_bytes(&key.position, 12);
        Write_bytes(&key.target, 12);
        Write_float(key.firstValue);
        Write_float(key.secondValue);
    }
    EndChunk(chunk);
}

// Writes 26 bytes: frame 4, flags 2, three floats 12 and the two ease values 8. The order has to
// match ReadKeyHeader.
void QVQVOFileWriter::WriteKeyHeader(const QVKeyframe& key) {
    Write_dword(static_cast<uint32_t>(key.frame));
    Write_word(key.flags);
    Write_float(key.tension);
    Write_float(key.continuity);
    Write_float(key.bias);
    Write_dword(static_cast<uint32_t>(key.values[0]));
    Write_dword(static_cast<uint32_t>(key.values[1]));
}

void QVQVOFileWriter::Write_Object_BBox() {
    const size_t chunk = WriteChunk(QVO_OBJECT_BOX);
    WriteBox(object->boundingBox, false);
    EndChunk(chunk);
}

// Both layouts have the same length, because a segment's 96 zeros and repeated 12-byte centre
// equal the object's 108 zeros. The limits go out in pairs by axis, minimum x then maximum x and
// so on, which relies on x, y and z lying next to each other in memory.
void QVQVOFileWriter::WriteBox(const QVBoundingBox& box, bool segment) {
    for (int32_t axis = 0; axis < 3; ++axis) {
        Write_float((&box.minimum.x)[axis]);
        Write_float((&box.maximum.x)[axis]);
    }
    Write_bytes(box.corners, sizeof box.corners);
    Write_bytes(&box.centre, 12);
    // The transformed corners are working data of the last frame drawn:
    // zeros keep two saves of one object alike.
    const uint8_t zeros[108] = {};
    Write_bytes(zeros, segment ? 96 : 108);
    if (segment) {
        Write_bytes(&box.centre, 12);
    }
    Write_float(box.CalculateRadius());
}

} // namespace Quorvane
