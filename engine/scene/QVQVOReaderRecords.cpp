// The model reader's ready-made Direct3D buffers, scene camera and shader
// lists.
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVArrays.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVQVOFileReader.h"

#include <cstring>

namespace Quorvane {

// Fills one segment's entry in an array made on first use with a slot per segment, so the segments
// must be known by then. The segment number is checked before it is used as an index.
void QVQVOFileReader::LQVO_Parse_SegmentBuffer(long segment, int32_t version) {
    if (!object->segmentBuffers) {
        object->segmentBuffers = AllocArray<QV_SEGMENTBUFFER>(object->GetNumSegments());
    }
    if (!object->segmentBuffers ||
        !SegmentNumber(static_cast<int32_t>(segment), "a buffer names no segment")) {
        return;
    }
    const int32_t pairs = LQVO_Read_dword();
    if (pairs != 0) {
        // The leading block is skipped unread: 8 bytes a pair, plus 4 from version 2 on, so 3
        // pairs in version 2 take 28 bytes. A count of zero has no extra 4 bytes either.
        const int64_t skipped = 8 * static_cast<int64_t>(pairs) + (version >= 2 ? 4 : 0);
        if (!Fits(skipped, 1, "a buffer record shorter than its leading block")) {
            return;
        }
        position_ += static_cast<int32_t>(skipped);
    }
    const int32_t count = LQVO_Read_dword();
    // Each material buffer needs at least its material number and chain count, 8 bytes, so this
    // bounds the allocation by what the chunk can hold.
    if (!Fits(count, 8, "more material buffers than their chunk holds")) {
        return;
    }
    QV_SEGMENTBUFFER& buffer = object->segmentBuffers[segment];
    // A second record for the same segment replaces the first.
    QVObject::FreeSegmentBuffer(&buffer);
    buffer.materialBuffers = AllocArray<QV_MATERIALBUFFER>(count);
    buffer.count = buffer.materialBuffers ? count : 0;
    buffer.vertexTotal = buffer.triangleTotal = 0;
    int32_t software = 0;
    for (int32_t m = 0; m < buffer.count && !Refused(); ++m) {
        int32_t number = LQVO_Read_dword();
        // A number past the table falls back to the last material: with 4 materials, 9 becomes 3.
        // A negative number, or an empty table, leaves the buffer without a material.
        number = number >= materialCount ? materialCount - 1 : number;
        QVMaterial* material = number >= 0 ? materialTable[number] : nullptr;
        buffer.materialBuffers[m].material = material;
        // Direct3D encodes vertex shader version 1.0 as 0xFFFE0100, and the cast makes the
        // comparison unsigned. Once set, the flag holds for the remaining buffers of this record.
        if (material && !material->vertexShaderName.empty() &&
            static_cast<uint32_t>(QV.capabilities.vertexShaderVersion) < 0xFFFE0100u) {
            software = 1;
        }
        const int32_t chain = LQVO_Read_dword();
        if (!Fits(chain, 16, "more vertex buffers than their chunk holds")) {
            return;
        }
        // Points at the field that receives the next buffer, so the chain keeps file order without
        // a special case for the first one.
        QVVertexBuffer** link = &buffer.materialBuffers[m].buffers;
        for (int32_t k = 0; k < chain && !Refused(); ++k) {
            QVVertexBuffer* vb = ParseVertexBuffer(version, material, software);
            if (!vb) {
                return;
            }
            // Vertices are numbered across the whole segment: after a first buffer of 100, the
            // second starts at base 100.
            vb->baseVertex = buffer.vertexTotal;
            buffer.vertexTotal += vb->vertexCount;
            buffer.triangleTotal += vb->indexCount / 3;
            *link = vb;
            link = &vb->next;
        }
    }
}

QVVertexBuffer* QVQVOFileReader::ParseVertexBuffer(int32_t version, QVMaterial* material,
                                                   int32_t software) {
    const int64_t vertices = static_cast<uint32_t>(LQVO_Read_dword());
    const int64_t indices = static_cast<uint32_t>(LQVO_Read_dword());
    const int32_t fvf = LQVO_Read_dword();
    const int64_t size = static_cast<uint32_t>(LQVO_Read_dword());
    if (size < QVVertexBuffer::FormatBytes(fvf)) {
        Refuse("a vertex size below what its format needs");
        return nullptr;
    }
    // Each factor is bounded by the chunk first, so their product cannot overflow.
    if (vertices > Left() || size > Left()) {
        Refuse("a vertex buffer longer than its chunk");
        return nullptr;
    }
    // From version 2 on, each vertex also has a 4-byte value stored ahead of the vertex data. 100
    // vertices of 32 bytes with 300 indices need 100 * 36 + 600 = 4200 bytes.
    const int64_t bytes = vertices * (size + (version >= 2 ? 4 : 0)) + 2 * indices;
    if (!Fits(bytes, 1, "a vertex buffer longer than its chunk")) {
        return nullptr;
    }
    auto* vb = new QVVertexBuffer;
    vb->vertexCount = static_cast<int32_t>(vertices);
    vb->indexCount = static_cast<int32_t>(indices);
    vb->fvf = fvf;
    vb->vertexStride = static_cast<int32_t>(size);
    vb->vertexValues = AllocArray<uint32_t>(vb->vertexCount);
    if (version >= 2 && vb->vertexValues) {
        Read(vb->vertexValues, 4 * vb->vertexCount);
    }
    vb->CreateBuffer(fvf, vb->vertexStride, vb->vertexCount, vb->indexCount, software,
                     material ? material->vertexShader : nullptr);
    vb->softwareProcessing = software;
    const int32_t dataBytes = vb->vertexCount * vb->vertexStride;
    void* target = vb->vertexBuffer ? QV.LockVertexBuffer(vb->vertexBuffer) : nullptr;
    if (target) {
        Read(target, dataBytes);
        QV.UnlockVertexBuffer(vb->vertexBuffer);
    } else {
        // With no buffer to fill, the cursor still has to pass the vertex data, or the indices
        // would be read from the wrong place.
        position_ += dataBytes;
    }
    vb->indices = vb->indexCount > 0 ? AllocArray<int16_t>(vb->indexCount) : nullptr;
    for (int32_t i = 0; i < vb->indexCount; ++i) {
        // Indices are unsigned in the file: 40000 is compared as 40000, then stored as -25536 with
        // the same bits. A bad index does not return early, so the caller still receives the
        // buffer and links it into the chain that owns it.
        const auto index = static_cast<uint16_t>(LQVO_Read_word());
        if (index >= vertices) {
            Refuse("an index names no vertex of its buffer");
        }
        if (vb->indices) {
            vb->indices[i] = static_cast<int16_t>(index);
        }
    }
    vb->WriteIndices();
    // These bits of a Direct3D vertex format hold the number of texture coordinate sets. 0x212 has
    // 2 sets, which raises the segment's layer count to at least 1, as the first set is not
    // counted.
    const int32_t sets = (fvf & 0xF00) >> 8;
    if (sets >= 1 && sets <= 8 && currentSegment) {
        currentSegment->layerCount = std::max(currentSegment->layerCount, sets - 1);
    }
    if (version >= 3 && !Refused()) {
        const int32_t entries = LQVO_Read_dword();
        if (entries != 0) {
            const int64_t first = LQVO_Read_dword();
            // Each entry takes three shader registers, and the range must end within 256: from
            // register 10, 82 entries end exactly at 256, while 83 are refused.
            if (!Fits(entries, 4, "a palette longer than its chunk") || first < 0 ||
                first + 3 * static_cast<int64_t>(entries) > kShaderConstantRegisters) {
                Refuse("a palette outside the shader constants");
            } else {
                auto* palette = AllocArray<QV_MATRIXPALETTE>(1);
                int32_t* bones = AllocArray<int32_t>(entries);
                for (int32_t e = 0; e < entries; ++e) {
                    const int32_t bone = LQVO_Read_dword();
                    if (bone < 0 || bone >= object->GetNumSegments()) {
                        Refuse("a palette entry names no segment");
                    } else if (bones) {
                        bones[e] = bone;
                    }
                }
                // If the bone array could not be allocated, the palette records 0 entries, so its
                // count never promises numbers that are not there.
                if (palette) {
                    *palette = {bones, bones ? entries : 0, static_cast<int32_t>(first)};
                }
                vb->matrixPalette = palette;
            }
        }
    }
    return vb;
}

} // namespace Quorvane
