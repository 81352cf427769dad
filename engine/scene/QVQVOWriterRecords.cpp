// The model writer's materials, shaders and segments.
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVQVOFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Quorvane {
namespace {

// A fixed-point normal component, truncated toward zero and kept in range.
uint16_t Fixed(float value) {
    // The clamp comes before the cast because converting a float that int16_t cannot hold is
    // undefined. A scaled -1.7 is cut to -1 and stored as 0xFFFF.
    const float scaled = std::clamp(std::trunc(value * kNormalScale), -32768.0f, 32767.0f);
    return static_cast<uint16_t>(static_cast<int16_t>(scaled));
}

// A rotation as its unit axis (zero for no turn) and angle in radians, the
// form a rotation key repeats after its quaternion.
void AxisAngle(const QVQuaternion& q, D3DXVECTOR3* axis, float* angle) {
    // For a unit quaternion this is the sine of half the angle and w the cosine, so atan2 works
    // even where w is 0. For (0, 0, 0.7071, 0.7071) the angle is about 1.5708 and the axis (0, 0,
    // 1).
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    *angle = 2.0f * std::atan2(length, q.w);
    *axis = length > 0.0f ? D3DXVECTOR3(q.x / length, q.y / length, q.z / length)
                          : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

} // namespace

void QVQVOFileWriter::Write_MaterialList() {
    const size_t chunk = WriteChunk(QVO_MATERIALS);
    for (const QVMaterial* material : materials) {
        Write_Material(material);
    }
    EndChunk(chunk);
}

// Writes one material as a run of small chunks, the name first and an empty end chunk last. The
// helper sub opens a chunk, runs the given content and closes it, so that no field can leave its
// chunk open.
void QVQVOFileWriter::Write_Material(const QVMaterial* m) {
    auto sub = [&](uint16_t id, auto&& content) {
        const size_t chunk = WriteChunk(id);
        content();
        EndChunk(chunk);
    };
    sub(QVO_MAT_NAME, [&] { Write_string(m->name); });
    sub(QVO_MAT_METHOD, [&] { Write_dword(static_cast<uint32_t>(m->renderMethod)); });
    sub(QVO_MAT_STAGES, [&] { Write_dword(m->stageCount); });
    sub(QVO_MAT_TEXTURE0,
        [&] { Write_dword(static_cast<uint32_t>(GetTextureNumber(m->textures[0]))); });
    sub(QVO_MAT_TEXTURES15, [&] {
        for (int32_t k = 1; k < kMaterialLayers; ++k) {
            Write_dword(static_cast<uint32_t>(GetTextureNumber(m->textures[k])));
        }
    });
    sub(QVO_MAT_ENVMAP0, [&] {
        Write_byte(m->environmentMap[0]);
        Write_byte(m->environmentAxis[0]);
    });
    // Each layer gives map then axis, not all maps followed by all axes.
    sub(QVO_MAT_ENVMAPS15, [&] {
        for (int32_t k = 1; k < kMaterialLayers; ++k) {
            Write_byte(m->environmentMap[k]);
            Write_byte(m->environmentAxis[k]);
        }
    });
    // Nothing in the material feeds this chunk; it is filled with 13 zero bytes.
    sub(QVO_MAT_MIPMAP, [&] {
        const uint8_t zeros[13] = {};
        Write_bytes(zeros, sizeof zeros);
    });
    // The first three elements go out in reverse: 0.1, 0.2, 0.3, 1 is written as 0.3, 0.2, 0.1, 1.
    // The specular colour has the same order, with the power as a fifth float.
    sub(QVO_MAT_COLOUR, [&] {
        for (const float value : {m->diffuse[2], m->diffuse[1], m->diffuse[0], m->diffuse[3]}) {
            Write_float(value);
        }
    });
    sub(QVO_MAT_BUMP, [&] {
        Write_dword(m->bumpScale);
        for (const DWORD element : m->bumpMatrix) {
            Write_dword(element);
        }
    });
    sub(QVO_MAT_SPECULAR, [&] {
        for (const float value :
             {m->specular[2], m->specular[1], m->specular[0], m->specular[3], m->power}) {
            Write_float(value);
        }
    });
    sub(QVO_MAT_TWO_SIDED, [&] { Write_byte(m->cull); });
    // This name and the next few are cut to a maximum length in the file; the material keeps them
    // whole.
    sub(QVO_MAT_VERTEX_SHADER,
        [&] { Write_string(m->vertexShaderName.substr(0, kShaderNameLength)); });
    sub(QVO_MAT_PIXEL_SHADER,
        [&] { Write_string(m->pixelShaderName.substr(0, kShaderNameLength)); });
    sub(QVO_MAT_NEXT, [&] { Write_string(m->nextName.substr(0, kNextNameLength)); });
    // A material may hold an effect while its effectName is empty; the name then comes from the
    // effect itself.
    sub(QVO_MAT_EFFECT, [&] {
        const std::string& effect =
            m->effectName.empty() && m->effect ? m->effect->name : m->effectName;
        Write_string(effect.substr(0, kEffectNameLength));
    });
    const QVRenderStyle& style = m->renderStyle;
    // The length is bounded by strnlen, so a name that fills its array without a NUL is not read
    // past the end.
    sub(QVO_STYLE_NAME,
        [&] { Write_string(std::string(style.name, strnlen(style.name, kStyleNameLength))); });
    // One array of 21 states is cut into three chunks: elements 0 to 6, 7 to 9 and 10 to 20, 4
    // bytes each. Reordering the array would change what the file means.
    sub(QVO_STYLE_BOOLS, [&] { Write_bytes(style.renderStates, 7 * 4); });
    sub(QVO_STYLE_VALUES, [&] { Write_bytes(style.renderStates + 7, 3 * 4); });
    sub(QVO_STYLE_ENUMS, [&] { Write_bytes(style.renderStates + 10, 11 * 4); });
    sub(QVO_STYLE_STAGES, [&] { Write_bytes(style.stages, sizeof style.stages); });
    sub(QVO_STYLE_SAMPLERS, [&] { Write_bytes(style.samplers, sizeof style.samplers); });
    sub(QVO_MAT_END, [] {});
}

// Writes the length and then that many bytes, as ReadText expects, with no NUL added. A null text
// or a negative size becomes a length of 0.
void QVQVOFileWriter::WriteText(const char* text, int32_t size) {
    const int32_t kept = text ? std::max(size, 0) : 0;
    Write_dword(static_cast<uint32_t>(kept));
    if (kept > 0) {
        Write_bytes(text, static_cast<size_t>(kept));
    }
}

namespace {

template <class Shader> void WriteConstants(QVQVOFileWriter* writer, const Shader& shader) {
    writer->Write_dword(static_cast<uint32_t>(shader.GetNumConstants()));
    for (long c = 0; c < shader.GetNumConstants(); ++c) {
        writer->Write_bytes(shader.Constant(c), kConstantRecord);
    }
}

} // namespace

// Writes the fields in the order the reader takes for version 3: name, packed value, kind, three
// texts, then the constants at full record size.
void QVQVOFileWriter::Write_VertexShaderList() {
    const size_t chunk = WriteChunk(QVO_VERTEX_SHADERS3);
    Write_word(static_cast<uint16_t>(vertexShaders.size()));
    for (const QVVertexShader* shader : vertexShaders) {
        Write_string(shader->name);
        // Profile 2 and declaration id 5 pack to 0x00020005. The mask keeps a large or negative id
        // out of the profile bits.
        Write_dword(static_cast<uint32_t>(shader->profile) << 16 |
                    (static_cast<uint32_t>(shader->declarationId) & 0xFFFF));
        Write_dword(static_cast<uint32_t>(shader->kind));
        WriteText(shader->source, shader->sourceSize);
        WriteText(shader->extraText, shader->extraSize);
        WriteText(shader->declarationText, shader->declarationSize);
        WriteConstants(this, *shader);
    }
    EndChunk(chunk);
}

// Follows the reader's version 4 layout, with one text where a vertex shader has three.
void QVQVOFileWriter::Write_PixelShaderList() {
    const size_t chunk = WriteChunk(QVO_PIXEL_SHADERS4);
    Write_word(static_cast<uint16_t>(pixelShaders.size()));
    for (const QVPixelShader* shader : pixelShaders) {
        Write_string(shader->name);
        Write_dword(static_cast<uint32_t>(shader->profile) << 16 |
                    (static_cast<uint32_t>(shader->formatCode) & 0xFFFF));
        Write_dword(static_cast<uint32_t>(shader->kind));
        WriteText(shader->source, shader->sourceSize);
        WriteConstants(this, *shader);
    }
    EndChunk(chunk);
}

// Finds a segment by comparing pointers along the object's list. Null, or a segment the object
// does not hold, gives -1, which the reader takes as no link.
int32_t QVQVOFileWriter::SegmentNumber(const QVSegment* segment) const {
    for (int32_t s = 0; segment && s < object->GetNumSegments(); ++s) {
        if (object->GetSegment(s) == segment) {
            return s;
        }
    }
    return -1;
}

// The count goes first because the reader creates that many segments before it reads their
// records.
void QVQVOFileWriter::Write_Segments() {
    const size_t chunk = WriteChunk(QVO_SEGMENTS);
    Write_dword(static_cast<uint32_t>(object->GetNumSegments()));
    for (int32_t s = 0; s < object->GetNumSegments(); ++s) {
        Write_Segment(s);
    }
    EndChunk(chunk);
}

// Sets currentSegment, which the helpers called below depend on. The name goes first because the
// reader moves to the next segment when it meets one.
void QVQVOFileWriter::Write_Segment(int32_t number) {
    currentSegment = object->GetSegment(number);
    const QVSegment* s = currentSegment;
    auto sub = [&](uint16_t id, auto&& content) {
        const size_t chunk = WriteChunk(id);
        content();
        EndChunk(chunk);
    };
    sub(QVO_SEGMENT_NAME, [&] { Write_string(s->name); });
    sub(QVO_SEGMENT_FLAGS, [&] { Write_dword(s->flags); });
    // The value 4 in the writer's flags leaves out the buffers and 2 the mesh, and 4 wins: flags
    // of 6 write the mesh alone, and 0 writes both if the object has buffers.
    const bool meshOnly = (flags & 4) != 0;
    const bool buffersOnly = !meshOnly && (flags & 2) != 0;
    if (!buffersOnly) {
        // This order must stay: the reader checks face corners against the vertices and sizes the
        // layers by the face count.
        Write_Vertices();
        Write_Faces();
        Write_TexCoords();
    }
    if (!meshOnly && object->segmentBuffers) {
        Write_SegmentBuffer(number);
    }
    sub(QVO_PIVOT, [&] { Write_bytes(&s->pivot, 12); });
    sub(QVO_MATRIX, [&] {
        D3DXMATRIX stored;
        QVEngine::MatrixTranspose(&s->matrix, &stored);
        Write_bytes(&stored, sizeof stored);
    });
    Write_SegmentKeys();
    Write_SegmentLinks();
    sub(QVO_LOD, [&] { Write_dword(0); });
    sub(QVO_SEGMENT_BOX, [&] { WriteBox(s->boundingBox, true); });
}

void QVQVOFileWriter::Write_Vertices() {
    const QVSegment* s = currentSegment;
    // A count without an array is written as 0, so that the chunk does not promise records that
    // are not there.
    const int32_t count = s->vertices ? s->vertexCount : 0;
    const size_t chunk = WriteChunk(QVO_VERTICES);
    Write_dword(static_cast<uint32_t>(count));
    for (int32_t v = 0; v < count; ++v) {
        const QV_VERTEX& vertex = s->vertices[v];
        Write_bytes(&vertex.x, 12);
        for (const float n : {vertex.nx, vertex.ny, vertex.nz}) {
            Write_word(Fixed(n));
        }
    }
    EndChunk(chunk);
}

void QVQVOFileWriter::Write_Faces() {
    const QVSegment* s = currentSegment;
    const int32_t count = s->faces ? s->faceCount : 0;
    const size_t chunk = WriteChunk(QVO_FACES);
    Write_dword(static_cast<uint32_t>(count));
    for (int32_t f = 0; f < count; ++f) {
        const QV_FACE& face = s->faces[f];
        Write_word(static_cast<uint16_t>(GetMaterialNumber(face.frontMaterial)));
        Write_word(static_cast<uint16_t>(GetMaterialNumber(face.backMaterial)));
        for (const QV_VERTEX* corner : face.corners) {
            // The number comes from the corner pointer, not from vertexNumbers, so the pointers
            // must lead into this segment's vertex array.
            Write_dword(corner
                            ? static_cast<uint32_t>(QVEngine::GetVertexNumber(s->vertices, corner))
                            : 0u);
        }
        const QVTexture* texture = face.frontMaterial ? face.frontMaterial->textures[0] : nullptr;
        // Divides out the factor held in the face's coordinates: with a scaleU of 2, fu is 510 and
        // a u of 255 is written as 0.5.
        const float fu = texture ? 255.0f * texture->scaleU : 255.0f;
        const float fv = texture ? 255.0f * texture->scaleV : 255.0f;
        for (const float u : face.u) {
            Write_float(u / fu);
        }
        for (const float v : face.v) {
            Write_float(v / fv);
        }
        Write_bytes(face.colour, 12);
        for (const float n : face.normal) {
            Write_word(Fixed(n));
        }
        Write_byte(face.flags);
        Write_word(face.extra);
    }
    EndChunk(chunk);
}

void QVQVOFileWriter::Write_TexCoords() {
    const QVSegment* s = currentSegment;
    const int32_t layers = std::clamp(s->layerCount, 0, kMaxExtraLayers);
    const size_t chunk = WriteChunk(QVO_TEXCOORDS);
    Write_dword(static_cast<uint32_t>(layers));
    const QV_FACE_LAYER empty{};
    for (int32_t l = 0; l < layers; ++l) {
        for (int32_t f = 0; s->faces && f < s->faceCount; ++f) {
            // A missing layer still gets an empty entry per face, since the reader expects layers
            // times faces of them: 2 layers over 10 faces make 20.
            Write_bytes(s->layers[l] ? &s->layers[l][f] : &empty, kLayerEntry);
        }
    }
    EndChunk(chunk);
}

// Writes nested lists: material runs, a chain of vertex buffers in each, and for each buffer its
// counts, format, values, raw vertices, indices and palette. The caller must have checked that the
// object has segmentBuffers.
void QVQVOFileWriter::Write_SegmentBuffer(int32_t number) {
    const QV_SEGMENTBUFFER& buffer = object->segmentBuffers[number];
    const int32_t count = buffer.materialBuffers ? buffer.count : 0;
    const size_t chunk = WriteChunk(QVO_BUFFER3);
    Write_dword(0);
    Write_dword(static_cast<uint32_t>(count));
    for (int32_t m = 0; m < count; ++m) {
        const QV_MATERIALBUFFER& run = buffer.materialBuffers[m];
        Write_dword(static_cast<uint32_t>(GetMaterialNumber(run.material)));
        // The chain is a linked list, so it is walked once to count it and again to write it.
        uint32_t chain = 0;
        for (const QVVertexBuffer* vb = run.buffers; vb; vb = vb->next) {
            ++chain;
        }
        Write_dword(chain);
        for (const QVVertexBuffer* vb = run.buffers; vb; vb = vb->next) {
            Write_dword(static_cast<uint32_t>(vb->vertexCount));
            Write_dword(static_cast<uint32_t>(vb->indexCount));
            Write_dword(static_cast<uint32_t>(vb->fvf));
            Write_dword(static_cast<uint32_t>(vb->vertexStride));
            for (int32_t v = 0; v < vb->vertexCount; ++v) {
                Write_dword(vb->vertexValues ? vb->vertexValues[v] : 0u);
            }
            const size_t bytes =
                static_cast<size_t>(vb->vertexCount) * static_cast<size_t>(vb->vertexStride);
            // Space is added first and the vertices are copied straight into it; 100 vertices of
            // stride 32 take 3200 bytes. The address is taken after the resize, which may move the
            // storage. If the buffer is missing or cannot be locked, the space remains, so the
            // fields after it keep their place.
            const size_t at = bytes_.size();
            bytes_.resize(at + bytes);
            const void* data = vb->vertexBuffer ? QV.LockVertexBuffer(vb->vertexBuffer) : nullptr;
            if (data) {
                std::memcpy(bytes_.data() + at, data, bytes);
                QV.UnlockVertexBuffer(vb->vertexBuffer);
            }
            for (int32_t i = 0; i < vb->indexCount; ++i) {
                Write_word(vb->indices ? static_cast<uint16_t>(vb->indices[i]) : uint16_t{0});
            }
            const QV_MATRIXPALETTE* palette = vb->matrixPalette;
            const int32_t entries = palette && palette->bones ? palette->count : 0;
            Write_dword(static_cast<uint32_t>(entries));
            // The first register is written only when there are entries, so a palette count of 0
            // ends this buffer's record.
            if (entries > 0) {
                Write_dword(static_cast<uint32_t>(palette->firstRegister));
                Write_bytes(palette->bones, static_cast<size_t>(entries) * 4);
            }
        }
    }
    EndChunk(chunk);
}

// Writes all three tracks, even those without keys. The helper track writes the count and each
// key's header, then leaves the rest to values, whose cast is right only for the list it is passed
// with.
void QVQVOFileWriter::Write_SegmentKeys() {
    const QVKeyframeSet& keys = currentSegment->keyframes;
    const uint8_t reserved[kKeyReserved] = {};
    auto track = [&](uint16_t id, const QVKeyframeList& list, auto&& values) {
        const size_t chunk = WriteChunk(id);
        Write_dword(static_cast<uint32_t>(list.GetNumKeys()));
        for (int32_t k = 0; k < list.GetNumKeys(); ++k) {
            WriteKeyHeader(*list.GetKeyframe(k));
            values(list.GetKeyframe(k));
        }
        EndChunk(chunk);
    };
    track(QVO_ROTATION_KEYS, *keys.rotations, [&](const QVKeyframe* key) {
        // The rotation relative to the key before, as the readers fill it.
        const QVQuaternion& r = static_cast<const QVRotationKeyframe*>(key)->second;
        for (const float value : {r.x, r.y, r.z, r.w}) {
            Write_float(value);
        }
        // The reader skips these bytes and the axis and angle after them, but they are part of the
        // key's length and must be written.
        Write_bytes(reserved, sizeof reserved);
        D3DXVECTOR3 axis;
        float angle = 0.0f;
        AxisAngle(r, &axis, &angle);
        Write_bytes(&axis, 12);
        Write_float(angle);
    });
    track(QVO_POSITION_KEYS, *keys.positions, [&](const QVKeyframe* key) {
        Write_bytes(&static_cast<const QVPositionKeyframe*>(key)->position, 12);
        Write_bytes(reserved, sizeof reserved);
    });
    track(QVO_SCALE_KEYS, *keys.scales, [&](const QVKeyframe* key) {
        Write_bytes(&static_cast<const QVScaleKeyframe*>(key)->scale, 12);
        Write_bytes(reserved, sizeof reserved);
    });
}

// The order first child, next sibling, parent must match LQVO_Parse_SegmentLinks, as the numbers
// carry no label.
void QVQVOFileWriter::Write_SegmentLinks() {
    const size_t chunk = WriteChunk(QVO_LINKS);
    for (const QVSegment* link :
         {currentSegment->firstChild, currentSegment->nextSibling, currentSegment->parent}) {
        Write_dword(static_cast<uint32_t>(SegmentNumber(link)));
    }
    EndChunk(chunk);
}

} // namespace Quorvane
