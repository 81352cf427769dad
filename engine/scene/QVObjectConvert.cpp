// Converting an object's segments into Direct3D vertex and index buffers: one
// chain of buffers per run of faces sharing a material, corners shared where
// their texture coordinates agree, skinned vertices with their bone palettes.
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVArrays.h"
#include "engine/scene/QVObject.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Quorvane {
namespace {

// Bounds both tables of the palette. A bone number outside 0 to 255 fails ValidBone, so it is
// never used as an index into slotOfBone.
constexpr int32_t kPaletteSize = 256;

// The engine-wide palette of the segment being converted.
struct Palette {
    // Bone numbers in order of entry; entries from count onwards are -1 after a reset.
    int32_t ids[kPaletteSize];
    int32_t count;
    // The way back from bone number to slot. A bone that was never added reads 0, the same as the
    // bone in slot 0, so membership has to be asked of InPalette.
    int32_t slotOfBone[kPaletteSize];
};
// File-level state shared by the palette methods, AddFace and ConvertBufferToDX, so only one
// segment can be in conversion at a time. It has to be reset whenever a new buffer of a skinned
// segment begins.
Palette gPalette;

bool ValidBone(int32_t bone) {
    return bone >= 0 && bone < kPaletteSize;
}

// Searches only the first count ids; slotOfBone cannot tell an absent bone from slot 0.
bool InPalette(int32_t bone) {
    return std::find(gPalette.ids, gPalette.ids + gPalette.count, bone) !=
           gPalette.ids + gPalette.count;
}

// Position, normal and the rest of a vertex in Direct3D order.
class VertexWriter {
public:
    explicit VertexWriter(uint8_t* slot) : at_(slot) {}
    void Float(float value) { Put(&value, 4); }
    void Word(uint32_t value) { Put(&value, 4); }
    // Steps over a field without writing it: the bytes keep what the buffer held, and the next
    // field still lands at its proper offset.
    void Skip() { offset_ += 4; }

private:
    void Put(const void* value, int32_t bytes) {
        std::memcpy(at_ + offset_, value, static_cast<size_t>(bytes));
        offset_ += bytes;
    }
    uint8_t* at_;
    int32_t offset_ = 0;
};

// Bits 8 to 11 of a Direct3D vertex format hold the number of texture coordinate sets: 0x252 gives
// 2. Counts above the eight sets that a build vertex carries are treated as none.
int32_t FormatSets(int32_t fvf) {
    const int32_t sets = (fvf & 0xF00) >> 8;
    return sets >= 1 && sets <= 8 ? sets : 0;
}

// The blend values after the position: 1 for 0x6 up to 5 for 0xE.
int32_t BlendValues(int32_t fvf) {
    // The position bits 0x2 and 0x4 stand for formats without blend values and give 0; 0x8 gives
    // (8 - 4) / 2 = 2.
    const int32_t position = fvf & 0xE;
    return position >= 0x6 ? (position - 0x4) / 2 : 0;
}

// Gives 0 for a vertex without influences and, from the second weight on, for positions past its
// count, so a format with more weights than the vertex has is padded with zeros.
float Weight(const QV_VERTEX_INFO* info, int32_t j) {
    return info && (j == 0 || info->count > j) && info->influences ? info->influences[j].weight
                                                                   : 0.0f;
}

} // namespace

// Touches only the file-level palette, nothing in the object. Buffers already built are
// unaffected, because each one took its own copy of the ids.
void QVObject::ResetMatrixPalette() {
    std::fill(std::begin(gPalette.ids), std::end(gPalette.ids), -1);
    std::fill(std::begin(gPalette.slotOfBone), std::end(gPalette.slotOfBone), 0);
    gPalette.count = 0;
}

// Counts without adding, so a bone that is named twice counts twice. Three corners that share one
// new bone add 3 to the caller's sum: the sum is an upper bound, and it can split a buffer early
// but never too late.
int32_t QVObject::CountNewMatrices(const QV_VERTEX_INFO* influences) {
    int32_t fresh = 0;
    for (int32_t i = 0; influences && influences->influences && i < influences->count; ++i) {
        const int32_t bone = influences->influences[i].bone;
        fresh += ValidBone(bone) && !InPalette(bone) ? 1 : 0;
    }
    return fresh;
}

// Each bone gets the next free slot. Since InPalette is asked again after every addition, repeats
// drop out: bones 12, 3, 12 put into an empty palette give ids 12, 3 and the slots 0 and 1.
void QVObject::AddNewMatrices(const QV_VERTEX_INFO* influences) {
    for (int32_t i = 0; influences && influences->influences && i < influences->count; ++i) {
        const int32_t bone = influences->influences[i].bone;
        if (ValidBone(bone) && !InPalette(bone) && gPalette.count < kPaletteSize) {
            gPalette.slotOfBone[bone] = gPalette.count;
            gPalette.ids[gPalette.count++] = bone;
        }
    }
}

// buildVertex is a position in buildVertices, not a segment vertex number. The slots read here
// were stored by AddFace while the palette of this buffer was being filled.
uint32_t QVObject::MakePackedBoneIndex(const QV_VERTEX_INFO* influences,
                                       int32_t buildVertex) const {
    if (!influences) {
        return 0;
    }
    uint32_t index[4] = {};
    // At most four influences fit in the word; bytes for missing ones stay 0.
    for (int32_t j = 0; j < 4 && j < influences->count; ++j) {
        index[j] = static_cast<uint32_t>(conversion.buildVertices[buildVertex].slots[j] + 4) & 0xFF;
    }
    // The byte order is that of a Direct3D colour: first influence in red, second in green, third
    // in blue, fourth in alpha. Slots 0, 1, 2, 3 become 4, 5, 6, 7 and pack to 0x07040506.
    return index[3] << 24 | index[0] << 16 | index[1] << 8 | index[2];
}

// Null for an unskinned segment, where conversion.influences is not set, and for a number outside
// the mesh. Callers treat null as a vertex without bones.
const QV_VERTEX_INFO* QVObject::Influences(int32_t vertex) const {
    return conversion.influences && vertex >= 0 && vertex < conversion.influenceCount
               ? &conversion.influences[vertex]
               : nullptr;
}

// The old buffers go first, because the new array replaces the only pointer to them. Each segment
// is paired with the entry at its own position, and influences come from the engine's current
// deformed mesh.
void QVObject::ConvertToTnL() {
    FreeD3DPipelineData();
    segmentBuffers = AllocArray<QV_SEGMENTBUFFER>(GetNumSegments());
    for (int32_t s = 0; segmentBuffers && s < GetNumSegments(); ++s) {
        ConvertSegmentToTnL(segments[static_cast<size_t>(s)].get(), &segmentBuffers[s],
                            QV.deformedMesh);
    }
}

// Takes no deformed mesh, so these buffers carry no bone palettes. In exchange each vertex keeps
// its segment number as its place in the buffer.
void QVObject::ConvertToTnLFast() {
    FreeD3DPipelineData();
    segmentBuffers = AllocArray<QV_SEGMENTBUFFER>(GetNumSegments());
    for (int32_t s = 0; segmentBuffers && s < GetNumSegments(); ++s) {
        ConvertSegmentToTnLFast(segments[static_cast<size_t>(s)].get(), &segmentBuffers[s]);
    }
}

namespace {

// The first face of every material run (a leading run without material is
// none); each run ends before the next one's start.
std::vector<int32_t> RunStarts(const QVSegment& segment) {
    std::vector<int32_t> starts;
    // Starting from null is what drops the leading faces without material. For materials none,
    // none, A, A, B the starts are 2 and 4, and faces 0 and 1 reach no buffer.
    const QVMaterial* previous = nullptr;
    for (int32_t f = 0; segment.faces && f < segment.faceCount; ++f) {
        if (segment.faces[f].frontMaterial != previous) {
            starts.push_back(f);
        }
        previous = segment.faces[f].frontMaterial;
    }
    return starts;
}

} // namespace

// An entry of -1 means that this segment vertex has no place in the current buffer yet. The fast
// path allocates no remap and does not consult it.
void QVObject::ClearRemap() {
    std::fill(conversion.remap, conversion.remap + conversion.remapCount, -1);
}

// Turns the collected vertices and indices into one buffer of the run and empties the working
// state for the next. The growth is a parameter because the fast path ends a run by adding the
// segment's whole vertex count, not the number of corners it wrote.
void QVObject::Flush(QV_MATERIALBUFFER* buffer, QV_SEGMENTBUFFER* totals, int32_t vertexGrowth) {
    // Must come before the resets, since it reads buildCount, indexCount and highestSlot. The
    // total passed is still the one from before this buffer, which makes it the buffer's base
    // vertex.
    ConvertBufferToDX(buffer, totals->vertexTotal);
    totals->triangleTotal += conversion.indexCount / 3;
    totals->vertexTotal += vertexGrowth;
    conversion.buildCount = 0;
    conversion.indexCount = 0;
    // With -1, highestSlot + 1 is 0, so in the sharing path buildCount alone sets the size of the
    // next buffer.
    conversion.highestSlot = -1;
    // The remembered positions belong to the buffer just finished; kept, they would lead new
    // indices to vertices that the next buffer does not hold.
    ClearRemap();
}

// Works through the material runs face by face. A run is cut into several buffers when the next
// face might overfill the bone palette or when enough vertices have gathered; cuts fall only
// between faces, so no triangle is divided.
void QVObject::ConvertSegmentToTnL(QVSegment* segment, QV_SEGMENTBUFFER* buffer,
                                   const QV_DEFORMED_MESH* mesh) {
    conversion = Conversion{};
    conversion.segmentIndex = segment->index;
    // Has to precede RunStarts: the starts are face numbers in the sorted order, and nothing may
    // reorder the faces until the loop below is done.
    segment->SortMaterials();
    const std::vector<int32_t> starts = RunStarts(*segment);
    // Without a face that has a material the buffer entry is left untouched and the segment is not
    // marked as converted.
    if (starts.empty()) {
        return;
    }
    const int32_t runs = static_cast<int32_t>(starts.size());
    conversion.remapCount = segment->vertexCount;
    conversion.remap = AllocArray<int32_t>(segment->vertexCount);
    buffer->materialBuffers = AllocArray<QV_MATERIALBUFFER>(runs);
    conversion.buildVertices = AllocArray<QV_BUILDVERTEX>(kBuildVertices);
    // On a failed allocation the two working arrays are released here. A material array that was
    // obtained stays with the segment buffer and is released by FreeSegmentBuffer.
    if (!conversion.remap || !buffer->materialBuffers || !conversion.buildVertices) {
        QV.free(conversion.remap);
        QV.free(conversion.buildVertices);
        conversion = Conversion{};
        return;
    }
    buffer->count = runs;
    buffer->vertexTotal = 0;
    buffer->triangleTotal = 0;
    // The face's own coordinates plus one set for each extra layer.
    conversion.setCount = segment->layerCount + 1;
    const bool skinned =
        mesh && mesh->segments && segment->index >= 0 && segment->index < mesh->segmentCount;
    if (skinned) {
        conversion.influences = mesh->segments[segment->index].vertices;
        conversion.influenceCount = mesh->segments[segment->index].vertexCount;
        // Bones left over from an earlier segment would otherwise take up slots in this one.
        ResetMatrixPalette();
    }
    for (int32_t r = 0; r < runs; ++r) {
        const int32_t first = starts[static_cast<size_t>(r)];
        // Exclusive end: the start of the next run, or the face count for the last run.
        const int32_t last = r + 1 < runs ? starts[static_cast<size_t>(r) + 1] : segment->faceCount;
        QV_MATERIALBUFFER* run = &buffer->materialBuffers[r];
        run->material = segment->faces[first].frontMaterial;
        // Sized for the whole run. AddFace writes three indices per face, and a flush starts again
        // at the front, so a run cut into several buffers needs no more room.
        conversion.indices = AllocArray<uint16_t>(6 * (last - first));
        conversion.indexCount = 0;
        ClearRemap();
        for (int32_t f = first; conversion.indices && f < last; ++f) {
            if (skinned) {
                // Starts from the bones already present and ends as the most that the palette
                // could hold after this face: 18 present and 4 counted as new give 22.
                int32_t fresh = gPalette.count;
                for (const int32_t number : segment->faces[f].vertexNumbers) {
                    fresh += CountNewMatrices(Influences(number));
                }
                // With an empty palette a flush could not make room, so a face that is too large
                // by itself goes through instead of being retried.
                if (fresh > kMaxPaletteBones && gPalette.count > 0) {
                    if (conversion.buildCount > 0) {
                        Flush(run, buffer, conversion.buildCount);
                    }
                    ResetMatrixPalette();
                }
                // Must precede AddFace, which copies the slots of these bones into the build
                // vertices.
                for (const int32_t number : segment->faces[f].vertexNumbers) {
                    AddNewMatrices(Influences(number));
                }
            }
            AddFace(segment, f);
            // Tested after a whole face, which adds at most three vertices, so the count can pass
            // the limit by two. buildVertices needs room for that overshoot.
            if (conversion.buildCount >= kBufferSplit) {
                Flush(run, buffer, conversion.buildCount);
                if (skinned) {
                    ResetMatrixPalette();
                }
            }
        }
        // What is left at the end of the run is written now, since a buffer belongs to a single
        // material.
        if (conversion.buildCount > 0) {
            Flush(run, buffer, conversion.buildCount);
            if (skinned) {
                ResetMatrixPalette();
            }
        }
        QV.free(conversion.indices);
        conversion.indices = nullptr;
    }
    QV.free(conversion.buildVertices);
    QV.free(conversion.remap);
    conversion = Conversion{};
    segment->flags |= QV_SEGMENT_CONVERTED;
}

// Joins the data of the vertex, which faces share, with the colour and coordinates of this face's
// corner. One segment vertex can therefore give different build vertices on different faces.
QV_BUILDVERTEX QVObject::BuildCorner(const QVSegment* segment, int32_t face, int32_t corner) const {
    const QV_FACE& f = segment->faces[face];
    const QV_VERTEX* vertex = f.corners[corner];
    QV_BUILDVERTEX b{};
    if (vertex) {
        b.position[0] = vertex->x;
        b.position[1] = vertex->y;
        b.position[2] = vertex->z;
        b.normal[0] = vertex->nx;
        b.normal[1] = vertex->ny;
        b.normal[2] = vertex->nz;
        b.source = QVEngine::GetVertexNumber(segment->vertices, vertex);
    }
    const uint32_t c = f.colour[corner];
    // Swaps red and blue for Direct3D's order and sets alpha to full: 0x00112233 becomes
    // 0xFF332211.
    b.diffuse = 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    b.u[0] = f.u[corner];
    b.v[0] = f.v[corner];
    // Set 0 is the face's own, so layer k goes to set k + 1 and the last usable set is 7. A
    // missing layer leaves its set as initialised.
    for (int32_t k = 0; k < segment->layerCount && k < kMaxExtraLayers && k + 1 < 8; ++k) {
        if (segment->layers[k]) {
            b.u[k + 1] = segment->layers[k][face].u[corner];
            b.v[k + 1] = segment->layers[k][face].v[corner];
        }
    }
    return b;
}

// For skinned segments the face's bones must already be in the palette, as the slots are looked up
// here and stored with the vertex. Bone numbers out of range fall back to slot 0.
void QVObject::AddFace(const QVSegment* segment, int32_t face) {
    for (int32_t corner = 0; corner < 3; ++corner) {
        QV_BUILDVERTEX b = BuildCorner(segment, face, corner);
        const QV_VERTEX_INFO* info = Influences(b.source);
        for (int32_t j = 0; info && info->influences && j < 4 && j < info->count; ++j) {
            const int32_t bone = info->influences[j].bone;
            b.slots[j] = ValidBone(bone) ? gPalette.slotOfBone[bone] : 0;
        }
        conversion.indices[conversion.indexCount++] = static_cast<uint16_t>(AddVertex(b));
    }
}

namespace {

// Compares exactly, without tolerance, and only the sets in use.
bool SameCoordinates(const QV_BUILDVERTEX& a, const QV_BUILDVERTEX& b, int32_t sets) {
    for (int32_t k = 0; k < sets && k < 8; ++k) {
        if (a.u[k] != b.u[k] || a.v[k] != b.v[k]) {
            return false;
        }
    }
    return true;
}

} // namespace

// Returns the place of the vertex in the current buffer. A segment vertex not yet placed is
// appended without any search, even if another one has the same position; only a repeated one is
// compared.
int32_t QVObject::AddVertex(const QV_BUILDVERTEX& vertex) {
    const bool known = vertex.source >= 0 && vertex.source < conversion.remapCount;
    const int32_t earlier = known ? conversion.remap[vertex.source] : -1;
    if (earlier != -1) {
        if (SameCoordinates(conversion.buildVertices[earlier], vertex, conversion.setCount)) {
            return earlier;
        }
        // remap remembers just the latest copy. Say vertex 7 sits at 3 and, with other
        // coordinates, again at 9: a corner with the first coordinates misses at 9 and is found at
        // 3 by this search. Normal, colour and bone slots are not compared, so those of the stored
        // vertex stand.
        for (int32_t i = 0; i < conversion.buildCount; ++i) {
            const QV_BUILDVERTEX& b = conversion.buildVertices[i];
            if (std::memcmp(b.position, vertex.position, sizeof b.position) == 0 &&
                SameCoordinates(b, vertex, conversion.setCount)) {
                return i;
            }
        }
    }
    // The array bound is not tested here; the caller keeps to it by flushing at kBufferSplit.
    const int32_t index = conversion.buildCount++;
    conversion.buildVertices[index] = vertex;
    if (known) {
        conversion.remap[vertex.source] = index;
    }
    return index;
}

// Chooses the vertex format, creates the Direct3D pair, writes indices and vertices, attaches a
// copy of the bone palette and appends the result to the run's chain. It leaves the working state
// alone; Flush resets that afterwards.
void QVObject::ConvertBufferToDX(QV_MATERIALBUFFER* buffer, int32_t baseVertex) {
    QVMaterial* material = buffer->material;
    QVVertexShader* shader = material ? material->vertexShader : nullptr;
    const int32_t sets = conversion.setCount;
    // Position 12, normal 12 and diffuse 4 bytes make 28, and each coordinate set adds 8. Two sets
    // give a stride of 44 and the format 0x252.
    long stride = 28 + 8 * sets;
    long fvf = sets >= 1 && sets <= 8 ? 0x52 | (sets << 8) : 0x52;
    // A shader that carries a format text decides both the format and the stride in place of the
    // defaults.
    if (shader && shader->extraText && shader->extraText[0] != '\0') {
        fvf = QV.ParseFVF(shader->extraText, &stride);
    }
    // Bounded on both sides: no more sets than the format has room for, and no more than were
    // built.
    const int32_t written = std::min(FormatSets(static_cast<int32_t>(fvf)), sets);
    // A stride too small for the format's fields would let each vertex
    // overwrite the next, or the last one run past the buffer.
    const int32_t fields = static_cast<int32_t>(fvf) & 0x40FE;
    // The position is written even for a format without one.
    const int32_t needed =
        QVVertexBuffer::FormatBytes(fields | written << 8) + ((fields & 0x400E) == 0 ? 12 : 0);
    stride = std::max<long>(stride, needed);
    // 0xFFFE0100 is Direct3D's token for vertex shader 1.0. The comparison is unsigned because
    // such tokens have the top bit set and would be negative as int32_t.
    const bool software = shader && !shader->name.empty() &&
                          static_cast<uint32_t>(QV.capabilities.vertexShaderVersion) < 0xFFFE0100u;
    auto* vb = new QVVertexBuffer;
    // The sharing path fills places without gaps, so buildCount fits. The fast path may leave
    // gaps: one triangle on vertices 0, 5 and 9 has a count of 3 but needs 10 places.
    vb->vertexCount = std::max(conversion.buildCount, conversion.highestSlot + 1);
    vb->indexCount = conversion.indexCount;
    vb->fvf = static_cast<int32_t>(fvf);
    vb->vertexStride = static_cast<int32_t>(stride);
    vb->baseVertex = baseVertex;
    vb->indices = AllocArray<int16_t>(conversion.indexCount);
    vb->sourceVertices = AllocArray<int32_t>(vb->vertexCount);
    if (vb->indices && conversion.indexCount > 0) {
        // A byte copy, so indices above 32767 keep their bits in the signed array.
        std::memcpy(vb->indices, conversion.indices,
                    static_cast<size_t>(conversion.indexCount) * sizeof(uint16_t));
    }
    vb->CreateBuffer(vb->fvf, vb->vertexStride, vb->vertexCount, vb->indexCount, software ? 1 : 0,
                     shader);
    vb->softwareProcessing = software ? 1 : 0;
    vb->WriteIndices();
    auto* bytes =
        static_cast<uint8_t*>(vb->vertexBuffer ? QV.LockVertexBuffer(vb->vertexBuffer) : nullptr);
    // If the buffer could not be locked the loop is skipped, and sourceVertices is then not filled
    // either.
    for (int32_t i = 0; bytes && i < vb->vertexCount; ++i) {
        const QV_BUILDVERTEX& b = conversion.buildVertices[i];
        if (vb->sourceVertices) {
            vb->sourceVertices[i] = b.source;
        }
        const QV_VERTEX_INFO* info = Influences(b.source);
        // The fields must be written in the order that Direct3D fixes for a vertex format:
        // position, blend values, normal, point size, diffuse, specular, coordinates. Moving one
        // shifts all that follow.
        VertexWriter out(bytes + static_cast<size_t>(i) * static_cast<size_t>(stride));
        for (const float p : b.position) {
            out.Float(p);
        }
        const int32_t blend = BlendValues(vb->fvf);
        // The last blend value is the packed bone word, so one weight fewer is written: position
        // bits 0xC give four values, three weights and the word.
        for (int32_t j = 0; j + 1 < blend; ++j) {
            out.Float(Weight(info, j));
        }
        if (blend > 0) {
            out.Word(MakePackedBoneIndex(info, i));
        }
        if (vb->fvf & 0x10) {
            for (const float n : b.normal) {
                out.Float(n);
            }
        }
        // Point size has no source data, but its four bytes must be stepped over to keep the
        // colour in place; the same goes for specular below.
        if (vb->fvf & 0x20) {
            out.Skip();
        }
        if (vb->fvf & 0x40) {
            out.Word(b.diffuse);
        }
        if (vb->fvf & 0x80) {
            out.Skip();
        }
        for (int32_t k = 0; k < written; ++k) {
            out.Float(b.u[k]);
            out.Float(b.v[k]);
        }
    }
    if (bytes) {
        QV.UnlockVertexBuffer(vb->vertexBuffer);
    }
    if ((vb->fvf & 0x1) && material && material->renderMethod == 131 && vb->vertexBuffer) {
        QV.CreateBasisVectors(vb->vertexBuffer, vb->indexBuffer);
    }
    // The palette is file-level, so its count alone does not show that it belongs to this segment;
    // the influences do.
    if (gPalette.count > 0 && conversion.influences) {
        auto* palette = AllocArray<QV_MATRIXPALETTE>(1);
        if (palette) {
            // The buffer needs its own array, because gPalette is reset for the next one.
            palette->bones = AllocArray<int32_t>(gPalette.count);
            palette->count = palette->bones ? gPalette.count : 0;
            palette->firstRegister = kPaletteRegister;
            if (palette->bones) {
                std::copy(gPalette.ids, gPalette.ids + gPalette.count, palette->bones);
            }
        }
        vb->matrixPalette = palette;
    }
    // Appending at the end keeps the chain in conversion order. Working on the link itself makes
    // the empty chain no special case.
    QVVertexBuffer** link = &buffer->buffers;
    while (*link) {
        link = &(*link)->next;
    }
    *link = vb;
}

// Places every vertex at its segment number and shares nothing by coordinates. When faces disagree
// about a vertex's coordinates or colour, the corner written last stands. Unlike the other path, a
// segment without runs is still marked as converted.
void QVObject::ConvertSegmentToTnLFast(QVSegment* segment, QV_SEGMENTBUFFER* buffer) {
    conversion = Conversion{};
    conversion.segmentIndex = segment->index;
    segment->SortMaterials();
    const std::vector<int32_t> starts = RunStarts(*segment);
    const int32_t runs = static_cast<int32_t>(starts.size());
    buffer->materialBuffers = runs > 0 ? AllocArray<QV_MATERIALBUFFER>(runs) : nullptr;
    conversion.buildVertices = AllocArray<QV_BUILDVERTEX>(kBuildVertices);
    // A count of 0 after a failed allocation keeps the loop below, and later walks over the
    // buffer, away from the null array.
    buffer->count = buffer->materialBuffers ? runs : 0;
    conversion.setCount = segment->layerCount + 1;
    for (int32_t r = 0; conversion.buildVertices && r < buffer->count; ++r) {
        const int32_t first = starts[static_cast<size_t>(r)];
        const int32_t last = r + 1 < runs ? starts[static_cast<size_t>(r) + 1] : segment->faceCount;
        QV_MATERIALBUFFER* run = &buffer->materialBuffers[r];
        run->material = segment->faces[first].frontMaterial;
        conversion.indices = AllocArray<uint16_t>(6 * (last - first));
        for (int32_t f = first; conversion.indices && f < last; ++f) {
            // buildCount counts corners written here, three per accepted face, so a buffer is cut
            // by faces and not by distinct vertices.
            if (AddFaceFast(segment, f) && conversion.buildCount >= kBufferSplit) {
                Flush(run, buffer, conversion.buildCount);
            }
        }
        if (conversion.indices && (conversion.buildCount > 0 || conversion.indexCount > 0)) {
            Flush(run, buffer, segment->vertexCount);
        }
        QV.free(conversion.indices);
        conversion.indices = nullptr;
    }
    QV.free(conversion.buildVertices);
    conversion = Conversion{};
    segment->flags |= QV_SEGMENT_CONVERTED;
}

// All three corners are tested before any is written, so a rejected face leaves no partial
// triangle behind. A number must fit both the segment and the working array, in which it is used
// directly as a place.
bool QVObject::AddFaceFast(const QVSegment* segment, int32_t face) {
    const int32_t* numbers = segment->faces[face].vertexNumbers;
    for (int32_t corner = 0; corner < 3; ++corner) {
        if (numbers[corner] < 0 || numbers[corner] >= segment->vertexCount ||
            numbers[corner] >= kBuildVertices) {
            return false;
        }
    }
    for (int32_t corner = 0; corner < 3; ++corner) {
        AddVertexFast(BuildCorner(segment, face, corner), numbers[corner]);
        conversion.highestSlot = std::max(conversion.highestSlot, numbers[corner]);
        conversion.indices[conversion.indexCount++] = static_cast<uint16_t>(numbers[corner]);
    }
    return true;
}

// Overwrites whatever the slot held and counts the write all the same: two triangles with a common
// edge count 6 for 4 slots.
void QVObject::AddVertexFast(const QV_BUILDVERTEX& vertex, int32_t slot) {
    conversion.buildVertices[slot] = vertex;
    ++conversion.buildCount;
}

// Visits every buffer of every chain; before a conversion there are none, and the call does
// nothing.
void QVObject::Optimize() {
    for (int32_t s = 0; segmentBuffers && s < GetNumSegments(); ++s) {
        const QV_SEGMENTBUFFER& buffer = segmentBuffers[s];
        for (int32_t m = 0; buffer.materialBuffers && m < buffer.count; ++m) {
            for (QVVertexBuffer* vb = buffer.materialBuffers[m].buffers; vb; vb = vb->next) {
                vb->Optimize();
            }
        }
    }
}

} // namespace Quorvane
