// The model reader's segment list: names, flags, vertices, faces, texture
// layers, keys, links, boxes and ready-made Direct3D buffers.
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVArrays.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVQVOFileReader.h"
#include "engine/scene/QVSceneMath.h"

#include <bit>
#include <cstring>

namespace Quorvane {

// Reads a model's segment list: all segments are created up front, then filled by the chunks that
// follow each name. A name chunk moves currentSegment on, and the later parse methods write to
// that segment. Vertices must be read before faces, whose corners become pointers into the vertex
// array, and faces before texture layers, which are sized by the face count. Counts from the data
// are tested with Fits before memory is allocated or keys are added.
QVSegment* QVQVOFileReader::Current(const char* what) {
    if (!currentSegment) {
        Refuse(what);
    }
    return currentSegment;
}

QVSegment* QVQVOFileReader::SegmentNumber(int32_t number, const char* what) {
    QVSegment* segment = object->GetSegment(number);
    if (!segment) {
        Refuse(what);
    }
    return segment;
}

void QVQVOFileReader::LQVO_Parse_Segments(QV_CHUNKHEADER* header) {
    const int32_t count = LQVO_Read_dword();
    if (count == 0) {
        return;
    }
    // Every segment brings at least its 0x1010 chunk of 7 bytes.
    if (!Fits(count, kChunkHeader + 1, "more segments than the segment list holds")) {
        return;
    }
    // All segments exist before a record is read, so that a link may name a segment whose own
    // record comes later.
    for (int32_t s = 0; s < count; ++s) {
        object->AddSegment("seg");
    }
    // Each name chunk steps the index before using it, so the first name gives 0.
    int32_t index = -1;
    Walk(header->end, [&](const QV_CHUNKHEADER& h) { ParseSegmentChunk(h, &index); });
}

void QVQVOFileReader::ParseSegmentChunk(const QV_CHUNKHEADER& h, int32_t* index) {
    if (h.id == QVO_SEGMENT_NAME) {
        // With 2 segments, a third name would step the index to 2 and is refused.
        if (++*index >= object->GetNumSegments()) {
            Refuse("more segment records than the segment count");
            return;
        }
        currentSegment = object->GetSegment(*index);
        currentSegment->name = LQVO_Read_string();
        currentSegment->index = *index;
        currentSegment->layerCount = 0;
        return;
    }
    // Ids outside this list are passed over before Current is asked, so an unknown chunk ahead of
    // the first name does no harm, while a known one there is refused.
    const bool known = h.id == QVO_SEGMENT_FLAGS || h.id == QVO_SEGMENT_BOX ||
                       h.id == QVO_VERTICES || h.id == QVO_FACES || h.id == QVO_TEXCOORDS ||
                       (h.id >= QVO_BUFFER1 && h.id <= QVO_BUFFER3) || h.id == QVO_PIVOT ||
                       h.id == QVO_MATRIX || h.id == QVO_ROTATION_KEYS ||
                       h.id == QVO_POSITION_KEYS || h.id == QVO_SCALE_KEYS || h.id == QVO_LINKS;
    if (!known || !Current("a segment record before the first segment name")) {
        return;
    }
    QVSegment* s = currentSegment;
    switch (h.id) {
    case QVO_SEGMENT_FLAGS:
        s->flags = static_cast<uint32_t>(LQVO_Read_dword());
        break;
    case QVO_SEGMENT_BOX:
        LQVO_Parse_SegmentBBox();
        break;
    case QVO_VERTICES:
        LQVO_Parse_Vertices();
        break;
    case QVO_FACES:
        LQVO_Parse_Faces();
        break;
    case QVO_TEXCOORDS:
        LQVO_Parse_TexCoords();
        break;
    case QVO_BUFFER1:
        LQVO_Parse_SegmentBuffer(s->index, 1);
        break;
    case QVO_BUFFER2:
        LQVO_Parse_SegmentBuffer(s->index, 2);
        break;
    case QVO_BUFFER3:
        LQVO_Parse_SegmentBuffer(s->index, 3);
        break;
    case QVO_PIVOT:
        Read(&s->pivot, 12);
        break;
    case QVO_MATRIX: {
        // The file holds the matrix transposed, so it is read into a temporary and turned round;
        // the writer does the reverse.
        D3DXMATRIX stored;
        Read(&stored, sizeof stored);
        QVEngine::MatrixTranspose(&stored, &s->matrix);
        break;
    }
    case QVO_ROTATION_KEYS:
        LQVO_Parse_SegmentRotKeys();
        break;
    case QVO_POSITION_KEYS:
        LQVO_Parse_SegmentPosKeys();
        break;
    case QVO_SCALE_KEYS:
        LQVO_Parse_SegmentSclKeys();
        break;
    case QVO_LINKS:
        LQVO_Parse_SegmentLinks();
        break;
    default:
        break;
    }
}

void QVQVOFileReader::LQVO_Parse_Vertices() {
    QVSegment* s = currentSegment;
    const int32_t n = LQVO_Read_dword();
    // Faces already read point into the vertices they were read with.
    if (s->vertices) {
        Refuse("a segment's vertices given twice");
        return;
    }
    if (!Fits(n, kVertexRecord, "more vertices than their chunk holds")) {
        return;
    }
    s->vertexCount = n;
    s->vertices = AllocArray<QV_VERTEX>(n);
    s->vertexData = AllocArray<QV_VERTEX_DATA>(n);
    if (!s->vertices || !s->vertexData) {
        // With the count back at 0, a face corner read later is refused instead of pointing into a
        // missing array.
        s->vertexCount = 0;
        return;
    }
    for (int32_t v = 0; v < n; ++v) {
        QV_VERTEX& vertex = s->vertices[v];
        Read(&vertex.x, 12);
        vertex.nx = static_cast<float>(LQVO_Read_word()) / kNormalScale;
        vertex.ny = static_cast<float>(LQVO_Read_word()) / kNormalScale;
        vertex.nz = static_cast<float>(LQVO_Read_word()) / kNormalScale;
        vertex.data = &s->vertexData[v];
    }
}

// Replaces the segment's faces from records of 61 bytes: two material words, three corner dwords,
// 36 bytes of texture coordinates and colours, three normal words, a flag byte and a word. The
// materials must already be in materialTable, since the texture scale comes from them too.
void QVQVOFileReader::LQVO_Parse_Faces() {
    QVSegment* s = currentSegment;
    const int32_t n = LQVO_Read_dword();
    if (!Fits(n, kFaceRecord, "more faces than their chunk holds")) {
        return;
    }
    // Layers read before hold entries for other faces.
    QV.free(s->faces);
    for (QV_FACE_LAYER*& layer : s->layers) {
        QV.free(layer);
        layer = nullptr;
    }
    s->faceCount = n;
    s->faces = AllocArray<QV_FACE>(n);
    if (!s->faces) {
        s->faceCount = 0;
        return;
    }
    for (int32_t f = 0; f < n && !Refused(); ++f) {
        QV_FACE& face = s->faces[f];
        const auto materialNumber = [&](int32_t number) -> QVMaterial* {
            return number < kMaxFileMaterials && materialCount > 0 ? materialTable[number]
                                                                   : nullptr;
        };
        // The cast keeps the number from being negative: 0xFFFF becomes 65535, whereas -1 would
        // pass the upper bound and index before the table.
        face.frontMaterial = materialNumber(static_cast<uint16_t>(LQVO_Read_word()));
        face.backMaterial = materialNumber(static_cast<uint16_t>(LQVO_Read_word()));
        for (int32_t k = 0; k < 3; ++k) {
            const auto number = static_cast<uint32_t>(LQVO_Read_dword());
            // The unsigned comparison also catches negative numbers: -1 becomes 4294967295, past
            // any vertex count.
            if (number >= static_cast<uint32_t>(s->vertexCount) || !s->vertices) {
                Refuse("a face corner names no vertex");
                return;
            }
            face.vertexNumbers[k] = static_cast<int32_t>(number);
            face.corners[k] = s->vertices + number;
        }
        Read(face.u, 12);
        Read(face.v, 12);
        Read(face.colour, 12);
        for (float& component : face.normal) {
            component = static_cast<float>(LQVO_Read_word()) / kNormalScale;
        }
        face.flags = LQVO_Read_byte();
        face.extra = static_cast<uint16_t>(LQVO_Read_word());
        // Coordinates are kept multiplied by 255 and by the scale of the front material's first
        // texture. With a stored u of 0.5 and a scaleU of 2, fu is 510 and u becomes 255. Without
        // a named texture the factor is plain 255.
        float fu = 255.0f, fv = 255.0f;
        const QVTexture* texture = face.frontMaterial ? face.frontMaterial->textures[0] : nullptr;
        if (texture && !texture->name.empty()) {
            fu = 255.0f * texture->scaleU;
            fv = 255.0f * texture->scaleV;
        }
        for (int32_t k = 0; k < 3; ++k) {
            face.u[k] *= fu;
            face.v[k] *= fv;
        }
    }
}

void QVQVOFileReader::LQVO_Parse_TexCoords() {
    QVSegment* s = currentSegment;
    const int32_t layers = LQVO_Read_dword();
    if (layers < 0 || layers > kMaxExtraLayers) {
        Refuse("more than 15 texture layers");
        return;
    }
    // The product is taken in 64 bits, so that large counts cannot wrap round and slip past the
    // check. Each layer holds one entry per face, which is why reading faces again discards the
    // layers.
    if (!Fits(static_cast<int64_t>(layers) * s->faceCount, kLayerEntry,
              "more texture layers than their chunk holds")) {
        return;
    }
    for (QV_FACE_LAYER*& layer : s->layers) {
        QV.free(layer);
        layer = nullptr;
    }
    s->layerCount = layers;
    for (int32_t l = 0; l < layers; ++l) {
        s->layers[l] = AllocArray<QV_FACE_LAYER>(s->faceCount);
        if (s->layers[l]) {
            Read(s->layers[l], s->faceCount * kLayerEntry);
        }
    }
}

namespace {

// Steps over a block by reading it into a scratch buffer. The buffer is sized for the reserved
// bytes plus the axis and angle, so a larger count would overrun it.
void Skip(QVQVOFileReader* reader, int32_t bytes) {
    unsigned char skipped[kKeyReserved + kKeyAxisAngle];
    reader->Read(skipped, bytes);
}

} // namespace

// Reads the 26 bytes that begin each segment key and each camera key; the values of the particular
// track follow at once.
void QVQVOFileReader::ReadKeyHeader(QVKeyframe* key) {
    key->frame = LQVO_Read_dword();
    key->flags = static_cast<uint16_t>(LQVO_Read_word());
    key->tension = LQVO_Read_float();
    key->continuity = LQVO_Read_float();
    key->bias = LQVO_Read_float();
    // Ease to and ease from, kept as stored.
    key->values[0] = LQVO_Read_dword();
    key->values[1] = LQVO_Read_dword();
}

void QVQVOFileReader::LQVO_Parse_SegmentRotKeys() {
    const int32_t n = LQVO_Read_dword();
    if (!Fits(n, kRotationKey, "more rotation keys than their chunk holds")) {
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        QVRotationKeyframe* key = currentSegment->keyframes.rotations->AddKey();
        ReadKeyHeader(key);
        // The stored rotation is relative to the key before; the entity
        // composes the absolute ones. The axis-angle form after the
        // reserved block repeats it.
        key->second.x = LQVO_Read_float();
        key->second.y = LQVO_Read_float();
        key->second.z = LQVO_Read_float();
        key->second.w = LQVO_Read_float();
        Skip(this, kKeyReserved + kKeyAxisAngle);
        // Keeps the largest frame over the tracks of all segments, so the keys need not be sorted:
        // from 0, frames 0, 30 and 20 leave 30.
        lastKeyFrame = std::max(lastKeyFrame, key->frame);
    }
}

void QVQVOFileReader::LQVO_Parse_SegmentPosKeys() {
    const int32_t n = LQVO_Read_dword();
    if (!Fits(n, kPositionKey, "more position keys than their chunk holds")) {
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        QVPositionKeyframe* key = currentSegment->keyframes.positions->AddKey();
        ReadKeyHeader(key);
        Read(&key->position, 12);
        Skip(this, kKeyReserved);
        lastKeyFrame = std::max(lastKeyFrame, key->frame);
    }
}

void QVQVOFileReader::LQVO_Parse_SegmentSclKeys() {
    const int32_t n = LQVO_Read_dword();
    if (!Fits(n, kPositionKey, "more scale keys than their chunk holds")) {
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        QVScaleKeyframe* key = currentSegment->keyframes.scales->AddKey();
        ReadKeyHeader(key);
        Read(&key->scale, 12);
        Skip(this, kKeyReserved);
        lastKeyFrame = std::max(lastKeyFrame, key->frame);
    }
}

// Reads first child, next sibling and parent, the order Write_SegmentLinks stores. -1 means no
// link; a number that names no segment refuses the file and leaves the link null.
void QVQVOFileReader::LQVO_Parse_SegmentLinks() {
    QVSegment** links[3] = {&currentSegment->firstChild, &currentSegment->nextSibling,
                            &currentSegment->parent};
    for (QVSegment** link : links) {
        const int32_t number = LQVO_Read_dword();
        *link = number == -1 ? nullptr : SegmentNumber(number, "a link names no segment");
    }
}

void QVQVOFileReader::LQVO_Parse_SegmentBBox() {
    ParseBox(&currentSegment->boundingBox);
}

void QVQVOFileReader::LQVO_Parse_ObjectBBox() {
    ParseBox(&object->boundingBox);
}

// The extremes are stored in pairs by axis, so -1, 1, -2, 2, 0, 5 gives a minimum of (-1, -2, 0)
// and a maximum of (1, 2, 5). Corners and centre are taken as stored, not worked out from the
// extremes.
void QVQVOFileReader::ParseBox(QVBoundingBox* box) {
    float extremes[6];
    Read(extremes, sizeof extremes);
    box->minimum = D3DXVECTOR3(extremes[0], extremes[2], extremes[4]);
    box->maximum = D3DXVECTOR3(extremes[1], extremes[3], extremes[5]);
    Read(box->corners, sizeof box->corners);
    Read(&box->centre, 12);
}

} // namespace Quorvane
