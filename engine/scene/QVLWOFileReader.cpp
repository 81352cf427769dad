/*
 * Reads an LWO2 file into an object: Load checks the header, Parse walks the top-level chunks, and
 * a handler chosen by chunk type fills the current segment. Handlers depend on what earlier chunks
 * left behind: polygons index the points, and polygon tags index both the polygon list and the
 * surface names. Refusing does not unwind by itself, so loops test Refused and Load decides the
 * outcome at the end. A refused load is logged and its new resources are deleted; a file that
 * cannot be opened or lacks the FORM tag just returns null.
 */
#include "engine/scene/QVLWOFileReader.h"

#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVArrays.h"
#include "engine/scene/QVLWOFormat.h"
#include "engine/scene/QVObject.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace Quorvane {

using lwo::Tag;

namespace {

constexpr int32_t kMethodPlain = 5;

} // namespace

QVObject* QVEngine::LoadLWO(const std::string& name, float scale, long options) {
    auto reader = std::make_unique<QVLWOFileReader>(name, scale, static_cast<int32_t>(options));
    return reader->Load();
}

QVLWOFileReader::QVLWOFileReader(const std::string& name, float factor, int32_t optionBits)
    : fileName(name), scale(factor), options(optionBits) {}

QVObject* QVLWOFileReader::Load() {
    if (!OpenInput(fileName)) {
        return nullptr;
    }
    // Twelve bytes hold the FORM tag, its length and the file type, the least that the reads below
    // need.
    if (size_ < 12 || ReadTag() != Tag("FORM")) {
        CloseInput();
        return nullptr;
    }
    // Taken before Parse makes the object, so that Undo covers what Parse registers.
    const QVForeignLoad load;
    ReadDword();
    const uint32_t type = ReadTag();
    if (type == Tag("LWOB")) {
        Refuse("Invalid file format!  The file is using the old LWO format which is no "
               "longer supported.");
    } else if (type != Tag("LWO2")) {
        Refuse("Unknown file format!");
    } else {
        Parse();
    }
    CloseInput();
    if (Refused()) {
        refusal.Log("LoadLWO", fileName);
        load.Undo();
        return nullptr;
    }
    foreign::FinishObject(object);
    return object;
}

void QVLWOFileReader::Parse() {
    object = static_cast<QVObject*>(QV.CreateResource(fileName, QV_RESOURCE_OBJECT));
    if (!object) {
        Refuse("no object could be made");
        return;
    }
    segment = object->AddSegment("lwo");
    while (!Refused() && position_ < size_) {
        LWOChunk chunk{};
        if (!BeginChunk(&chunk, size_)) {
            break;
        }
        // Reads inside a handler stop at its chunk's end. Afterwards the cursor jumps there
        // whatever the handler consumed, so handlers may return early and unknown chunk types are
        // passed over.
        limit_ = chunk.end;
        switch (chunk.type) {
        case Tag("PNTS"):
            ParseVertices(chunk);
            break;
        case Tag("TAGS"):
            ParseMaterialnames(chunk);
            break;
        case Tag("POLS"):
            ParseFaces(chunk);
            break;
        case Tag("SURF"):
            ParseMaterial(chunk);
            break;
        case Tag("PTAG"):
            ParsePtags(chunk);
            break;
        case Tag("CLIP"):
            ParseClips(chunk);
            break;
        case Tag("VMAP"):
            ParseVmap(chunk);
            break;
        case Tag("LAYR"):
            ParseLayer(chunk);
            break;
        default:
            break;
        }
        limit_ = size_;
        position_ = chunk.end;
    }
    if (!Refused()) {
        LinkLayers();
        ApplySmoothing();
    }
}

// Reads a tag and a 4-byte or 2-byte length. The stored length is rounded up to even because
// chunks are padded: at offset 100 with a 4-byte length of 5, `length` is 6 and `end` is 100 + 8 +
// 6 = 114.
bool QVLWOFileReader::Begin(LWOChunk* chunk, int64_t parentEnd, int32_t lengthBytes) {
    chunk->start = position_;
    if (parentEnd - position_ < 4 + lengthBytes) {
        Refuse("a chunk shorter than its header");
        return false;
    }
    const int64_t outer = limit_;
    limit_ = parentEnd;
    chunk->type = ReadTag();
    const uint32_t length = lengthBytes == 4 ? ReadDword() : ReadWord();
    limit_ = outer;
    chunk->length = length + (length & 1);
    chunk->end = chunk->start + 4 + lengthBytes + static_cast<int64_t>(chunk->length);
    if (chunk->end > parentEnd) {
        Refuse("a chunk running past its parent or the file");
        return false;
    }
    return true;
}

bool QVLWOFileReader::BeginChunk(LWOChunk* chunk, int64_t parentEnd) {
    return Begin(chunk, parentEnd, 4);
}

bool QVLWOFileReader::BeginSubchunk(LWOChunk* chunk, int64_t parentEnd) {
    return Begin(chunk, parentEnd, 2);
}

// Faces hold pointers into the vertices, so the three arrays go together, along with the tables
// that index the faces. Nulling the pointers keeps a later call from freeing them twice.
void QVLWOFileReader::DropGeometry() {
    QV.free(segment->faces);
    QV.free(segment->vertexData);
    QV.free(segment->vertices);
    segment->faces = nullptr;
    segment->vertexData = nullptr;
    segment->vertices = nullptr;
    segment->faceCount = 0;
    segment->vertexCount = 0;
    polygonFaces.clear();
    facePolygons.erase(segment);
}

void QVLWOFileReader::ParseVertices(const LWOChunk& chunk) {
    DropGeometry();
    const auto count = static_cast<int32_t>(chunk.length / 12);
    segment->vertices = AllocArray<QV_VERTEX>(count);
    segment->vertexData = AllocArray<QV_VERTEX_DATA>(count);
    if (!segment->vertices || !segment->vertexData) {
        Refuse("no memory for the points");
        return;
    }
    segment->vertexCount = count;
    for (int32_t v = 0; v < count; ++v) {
        QV_VERTEX& vertex = segment->vertices[v];
        vertex.x = ReadFloat() * scale;
        vertex.y = ReadFloat() * scale;
        vertex.z = ReadFloat() * scale;
        vertex.data = &segment->vertexData[v];
    }
}

void QVLWOFileReader::ParseMaterialnames(const LWOChunk& chunk) {
    materialCount = 0;
    while (!Refused() && position_ < chunk.end) {
        if (materialCount == kMaxTags) {
            Refuse("more than 256 surface tags");
            return;
        }
        const std::string name = foreign::CleanupName(ReadString(), lwo::kSurfaceName);
        auto* material = static_cast<QVMaterial*>(QV.ResourceList(QV_RESOURCE_MATERIAL).Find(name));
        // A material already registered under the cleaned name is reused and keeps its settings.
        // The Refused test prevents a failed string read from creating a material.
        if (!material && !Refused()) {
            material = static_cast<QVMaterial*>(QV.CreateResource(name, QV_RESOURCE_MATERIAL));
            if (material) {
                material->SetRenderMethod(kMethodPlain);
                material->SetColor(255.0f, 255.0f, 255.0f);
            }
        }
        // Stored even when null, so that slot numbers keep matching the tag numbers in the file.
        materials[materialCount++] = material;
    }
}

// Dry run over the polygon list to size the face array, after which the cursor returns to the
// start. Indexes take two or four bytes, so the corners have to be stepped through one by one.
// PolygonFaces must agree with the number of faces MakeFaces produces, or the array would be
// overrun.
int64_t QVLWOFileReader::CountFaces(const LWOChunk& chunk) {
    const int64_t start = position_;
    int64_t faces = 0;
    while (!Refused() && position_ < chunk.end) {
        // The low ten bits are the corner count, at most 1023; the upper six are dropped.
        const int32_t n = ReadWord() & 0x3FF;
        for (int32_t k = 0; k < n && !Refused(); ++k) {
            GetVX();
        }
        faces += PolygonFaces(n);
    }
    position_ = start;
    return Refused() ? -1 : faces;
}

void QVLWOFileReader::ParseFaces(const LWOChunk& chunk) {
    if (ReadTag() != Tag("FACE")) {
        return;
    }
    const int64_t count = CountFaces(chunk);
    if (count < 0 || count > INT32_MAX) {
        Refuse("a malformed polygon list");
        return;
    }
    QV.free(segment->faces);
    polygonFaces.clear();
    segment->faceCount = 0;
    segment->faces = AllocArray<QV_FACE>(static_cast<int32_t>(count));
    if (!segment->faces) {
        Refuse("no memory for the faces");
        return;
    }
    int32_t cursor = 0;
    std::vector<int32_t> corners;
    std::vector<int32_t>& sources = facePolygons[segment];
    sources.assign(static_cast<size_t>(count), -1);
    while (!Refused() && position_ < chunk.end) {
        corners.resize(ReadWord() & 0x3FF);
        for (int32_t& corner : corners) {
            // GetVX gives at most 24 bits, so the cast cannot turn negative and checking the upper
            // bound is enough.
            corner = static_cast<int32_t>(GetVX());
            if (corner >= segment->vertexCount) {
                Refuse("a polygon corner outside the point list");
                return;
            }
        }
        const int32_t made = PolygonFaces(static_cast<int32_t>(corners.size()));
        // The tables run both ways: `sources` gives a face its polygon, and `polygonFaces` gives a
        // polygon its first face and face count. A polygon that makes no faces still gets an
        // entry, so PTAG numbers stay aligned.
        std::fill_n(sources.begin() + cursor, made, static_cast<int32_t>(polygonFaces.size()));
        polygonFaces.emplace_back(cursor, made);
        MakeFaces(corners, &cursor);
    }
    segment->faceCount = cursor;
}

// Two corners give one flat triangle 0, 1, 0; four give 0, 1, 2 and 2, 3, 0; other counts fan out
// from corner 0, so five give (0, 1, 2), (0, 2, 3), (0, 3, 4). Fewer than two give nothing.
void QVLWOFileReader::MakeFaces(const std::vector<int32_t>& corners, int32_t* cursor) {
    const auto n = static_cast<int32_t>(corners.size());
    auto make = [&](int32_t a, int32_t b, int32_t c) {
        QV_FACE& face = segment->faces[(*cursor)++];
        const int32_t numbers[3] = {corners[static_cast<size_t>(a)],
                                    corners[static_cast<size_t>(b)],
                                    corners[static_cast<size_t>(c)]};
        for (int32_t k = 0; k < 3; ++k) {
            face.vertexNumbers[k] = numbers[k];
            face.corners[k] = &segment->vertices[numbers[k]];
        }
    };
    if (n == 2) {
        make(0, 1, 0);
    } else if (n == 4) {
        make(0, 1, 2);
        make(2, 3, 0);
    } else {
        for (int32_t k = 1; k + 1 < n; ++k) {
            make(0, k, k + 1);
        }
    }
}

void QVLWOFileReader::ParsePtags(const LWOChunk& chunk) {
    if (!segment->faces || segment->faceCount == 0) {
        return;
    }
    const bool surfaces = ReadTag() == Tag("SURF");
    while (!Refused() && position_ < chunk.end) {
        const uint32_t polygon = GetVX();
        const uint16_t tag = ReadWord();
        if (!surfaces || Refused()) {
            continue;
        }
        if (polygon >= polygonFaces.size() || tag >= materialCount) {
            Refuse("a polygon tag outside the polygons or the surfaces");
            return;
        }
        const auto [first, count] = polygonFaces[polygon];
        for (int32_t f = first; f < first + count; ++f) {
            segment->faces[f].frontMaterial = materials[tag];
        }
    }
}

void QVLWOFileReader::ParseClips(const LWOChunk& chunk) {
    const auto index = static_cast<int32_t>(ReadDword());
    while (!Refused() && position_ < chunk.end) {
        LWOChunk sub{};
        if (!BeginSubchunk(&sub, chunk.end)) {
            return;
        }
        limit_ = sub.end;
        if (sub.type == Tag("STIL")) {
            const std::string name = foreign::BaseName(ReadString());
            if (clipCount == kMaxClips) {
                Refuse("more than 256 clips");
                return;
            }
            std::strncpy(clipNames[clipCount], name.c_str(), sizeof clipNames[0] - 1);
            clipIds[clipCount++] = index;
        }
        limit_ = chunk.end;
        position_ = sub.end;
    }
}

void QVLWOFileReader::ParseVmap(const LWOChunk& chunk) {
    if (ReadTag() != Tag("TXUV")) {
        return;
    }
    ReadWord();
    ReadString();
    while (!Refused() && position_ < chunk.end) {
        const uint32_t vertex = GetVX();
        const float u = ReadFloat();
        const float v = ReadFloat();
        if (Refused()) {
            return;
        }
        if (vertex >= static_cast<uint32_t>(segment->vertexCount)) {
            Refuse("a UV entry outside the point list");
            return;
        }
        segment->vertexData[vertex].u = u;
        // The vertical texture axis is flipped: 0.25 in the file becomes 0.75.
        segment->vertexData[vertex].v = 1.0f - v;
    }
}

uint32_t QVLWOFileReader::ReadTag() {
    return ReadDword();
}

uint16_t QVLWOFileReader::ReadWord() {
    uint8_t b[2] = {};
    Read(b, 2);
    return static_cast<uint16_t>(b[0] << 8 | b[1]);
}

// Big-endian bytes; the casts come before the shifts because a plain byte is promoted to a signed
// int, whose sign bit a shift by 24 could reach.
uint32_t QVLWOFileReader::ReadDword() {
    uint8_t b[4] = {};
    Read(b, 4);
    return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
           static_cast<uint32_t>(b[2]) << 8 | b[3];
}

float QVLWOFileReader::ReadFloat() {
    return std::bit_cast<float>(ReadDword());
}

// A first byte of 0xFF marks the four-byte form with the index in the low 24 bits: FF 01 00 00 is
// 65536. Otherwise two bytes hold the index, at most 65279.
uint32_t QVLWOFileReader::GetVX() {
    if (position_ < limit_ && data_[position_] == 0xFF) {
        indexSize = 4;
        return ReadDword() & 0x00FFFFFFu;
    }
    indexSize = 2;
    return ReadWord();
}

std::string QVLWOFileReader::ReadString() {
    std::string text = ReadZeroEnded(80);
    // Strings are padded to an even size counting the zero byte: "ab" takes 3 bytes plus one pad,
    // "abc" takes 4 and none.
    if (text.size() % 2 == 0 && !Refused()) {
        position_ = std::min(limit_, position_ + 1);
    }
    return text;
}

// Turns a clip's number from the file into its slot in `clipIds` and `clipNames`; -1 when absent,
// the first match when repeated.
int32_t QVLWOFileReader::FindClip(int32_t index) const {
    for (int32_t i = 0; i < clipCount; ++i) {
        if (clipIds[i] == index) {
            return i;
        }
    }
    return -1;
}

} // namespace Quorvane
