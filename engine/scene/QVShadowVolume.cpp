// A caster's shadow volume on the device: one volume buffer per vertex buffer
// of its mesh, built from the locked mesh buffers for a light and drawn from
// a vertex buffer (static volumes) or from memory.
#include "engine/scene/QVShadowVolume.h"

#include "engine/core/QVEngine.h"
#include "engine/core/QVMatrixMath.h"
#include "engine/scene/QVCharacter.h"
#include "engine/scene/QVCharacterEntity.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSegment.h"

#include <cstring>
#include <vector>

namespace Quorvane {
namespace {

// Three packed floats, 12 bytes, which is the vertex layout D3DFVF_XYZ describes.
constexpr int32_t kVolumeStride = sizeof(D3DXVECTOR3);

// Every vertex buffer of the object, segment by segment, in drawing order.
template <class F> void ForEachBuffer(QVObject* object, F&& f) {
    // The order matters: InitializeEntityVolume and BuildMeshVolume both walk the mesh this way
    // and pair the n-th buffer visited with buffers[n].
    for (size_t s = 0; s < object->segments.size(); ++s) {
        const QV_SEGMENTBUFFER& segment = object->segmentBuffers[s];
        for (int32_t m = 0; m < segment.count; ++m) {
            for (QVVertexBuffer* vb = segment.materialBuffers[m].buffers; vb; vb = vb->next) {
                f(static_cast<int32_t>(s), vb);
            }
        }
    }
}

// The buffer's indices widened to 32 bits, read from its locked index buffer.
std::vector<uint32_t> ReadIndices(QVVertexBuffer* vb) {
    std::vector<uint32_t> out;
    const bool wide = vb->indexBits == 32;
    const void* data = vb->indexBuffer
                           ? QV.LockIndexBuffer(vb->indexBuffer, vb->indexCount * (wide ? 4 : 2))
                           : nullptr;
    // No index buffer or a failed lock gives an empty list, which the callers treat as a mesh of
    // zero triangles.
    if (!data) {
        return out;
    }
    out.resize(static_cast<size_t>(vb->indexCount));
    for (int32_t i = 0; i < vb->indexCount; ++i) {
        out[static_cast<size_t>(i)] =
            wide ? static_cast<const uint32_t*>(data)[i] : static_cast<const uint16_t*>(data)[i];
    }
    QV.UnlockIndexBuffer(vb->indexBuffer);
    return out;
}

// The light in the segment's space: a direction ignores the translation.
D3DXVECTOR3 LightInSegment(const D3DXVECTOR3& light, const D3DXMATRIX& world, bool directional) {
    D3DXMATRIX inverse = world;
    matrix::Inverse(world, inverse);
    if (directional) {
        // D3DXVec3Transform takes the input as a point with w = 1, so a translation would bend a
        // direction. With a segment moved to (10, 0, 0), the direction (0, 1, 0) would come out as
        // (-10, 1, 0).
        inverse._41 = inverse._42 = inverse._43 = 0.0f;
    }
    D3DXVECTOR4 out;
    D3DXVec3Transform(&out, &light, &inverse);
    return D3DXVECTOR3(out.x, out.y, out.z);
}

// The first vertex buffer of the segment's first material buffer.
QVVertexBuffer* FirstBuffer(QVObject* object, int32_t segment) {
    const QV_SEGMENTBUFFER& buffer = object->segmentBuffers[segment];
    return buffer.count > 0 ? buffer.materialBuffers[0].buffers : nullptr;
}

} // namespace

QVShadowVolume::~QVShadowVolume() {
    // QV_VOLUMEBUFFER does not release its device buffer itself, so the volume owns that reference
    // and gives it up here. This is why copying is deleted. The caster is only pointed to and
    // stays alive.
    for (QV_VOLUMEBUFFER& b : buffers) {
        if (b.vertexBuffer) {
            b.vertexBuffer->Release();
        }
    }
}

void QVShadowVolume::InitializeEntityVolume(QVEntity* caster, long options, float reach) {
    if (!caster || !caster->object || !caster->object->segmentBuffers) {
        return;
    }
    QVObject* object = caster->object;
    int32_t count = 0;
    // Counts first, so that the list is sized once before the second walk fills it.
    ForEachBuffer(object, [&count](int32_t, QVVertexBuffer*) { ++count; });
    flags = static_cast<int32_t>(options);
    entity = caster;
    extrusion = reach;
    bufferCount = count;
    buffers.resize(static_cast<size_t>(count));
    size_t next = 0;
    ForEachBuffer(object, [&](int32_t, QVVertexBuffer* vb) {
        QV_VOLUMEBUFFER& b = buffers[next++];
        // Room for the worst case at 8 vertices per index: 300 indices are 100 triangles, giving
        // 2400 vertices or 24 per triangle. Build does not check the size of its output, so this
        // bound has to hold.
        const int32_t room = kVolumeVerticesPerIndex * vb->indexCount;
        if (flags & QV_VOLUME_STATIC) {
            // The setting is raised for this one creation and lowered again so that buffers made
            // later do not inherit it.
            QV.settings.writeOnlyBuffers = 1;
            b.vertexBuffer = QV.MakeVertexBuffer(D3DFVF_XYZ, kVolumeStride, room, 0);
            QV.settings.writeOnlyBuffers = 0;
        }
        // Whether vertexBuffer is null decides the storage from here on: BuildBuffer then writes
        // to the vector and Render draws from memory.
        if (!b.vertexBuffer) { // also a static buffer too large for 16-bit indices
            b.vertices.assign(static_cast<size_t>(room), D3DXVECTOR3());
        }
        const std::vector<uint32_t> indices = ReadIndices(vb);
        // Neighbours depend on the indices alone, not on positions, so one search serves each
        // later build, even when the mesh moves or morphs.
        b.adjacency =
            volume::FindNeighbours(indices.data(), static_cast<int32_t>(indices.size() / 3));
    });
}

void QVShadowVolume::InitializeCharacterVolume(QVCharacterEntity* character, long options,
                                               float reach) {
    if (!character || !character->characterType || character->LayerCount() == 0) {
        return;
    }
    const QV_CHARACTER_MESHLAYER* layer = character->characterType->Layer(0);
    // A missing layer becomes kind -1, which matches neither branch and leaves the volume as it
    // was.
    const int32_t kind = layer ? layer->motionData.kind : -1;
    if (kind == QV_ANIMATION_ANM || kind == QV_ANIMATION_ANS || kind == QV_ANIMATION_ANB) {
        InitializeEntityVolume(character->MeshEntity(0), options, reach);
    } else if (kind == QV_ANIMATION_MRP) {
        // The static bit must go: a morph build writes to memory, while Render prefers a vertex
        // buffer whenever one exists and would draw that instead.
        InitializeEntityVolume(character->MeshEntity(0),
                               (options & ~QV_VOLUME_STATIC) | QV_VOLUME_MORPH, reach);
        characterEntity = character;
        // BuildVolume tests entity first, so it has to be cleared for the morph path to be
        // reached.
        entity = nullptr;
        extrusion = reach;
    }
}

void QVShadowVolume::BuildVolume(D3DXVECTOR3 light) {
    // The light is given in world space. In light mode 1 it is a direction pointing towards the
    // light, otherwise a position. A volume that was not initialized has neither caster and builds
    // nothing.
    if (entity) {
        BuildMeshVolume(light, (flags & QV_VOLUME_STATIC) != 0);
    } else if (characterEntity) {
        BuildDynamicMRPVolume(light);
    }
}

void QVShadowVolume::BuildMeshVolume(D3DXVECTOR3 light, bool fromStatic) {
    QVObject* object = entity->object;
    if (!object || !object->segmentBuffers || !entity->segmentTransforms) {
        return;
    }
    const bool directional = QV.shadowEngine.lightMode == 1;
    size_t next = 0;
    int32_t lastSegment = -1;
    D3DXVECTOR3 local;
    ForEachBuffer(object, [&](int32_t s, QVVertexBuffer* vb) {
        // The entity's object is read anew at each build and may hold more buffers than were
        // counted at initialization; the surplus gets no volume.
        if (next >= buffers.size()) {
            return;
        }
        const D3DXMATRIX* world = &entity->segmentTransforms[s].worldMatrix;
        // Buffers of one segment follow each other, so the matrix inversion is done once per
        // segment rather than once per buffer.
        if (s != lastSegment) {
            lastSegment = s;
            local = LightInSegment(light, *world, directional);
        }
        if (fromStatic && world->_11 == 0.0f) { // not transformed yet
            entity->Transform();
            world = &entity->segmentTransforms[s].worldMatrix;
        }
        BuildBuffer(buffers[next++], vb, nullptr, *world, local, fromStatic);
    });
}

void QVShadowVolume::BuildDynamicMRPVolume(D3DXVECTOR3 light) {
    QV.SetD3DPipeline(0);
    characterEntity->Animate(0.0f);
    // Animating only picks the frames; the positions the volume follows are
    // blended here, as software drawing would.
    characterEntity->MorphLayer(0);
    QV.SetD3DPipeline(1);
    // Has to come after MorphLayer and before the loop below: it copies the blended positions into
    // the vertex buffers which the loop hands to BuildBuffer.
    ConvertMRPToVBuf();
    const QV_CHARACTER_MESHLAYER* layer = characterEntity->characterType->Layer(0);
    QVEntity* meshEntity = characterEntity->MeshEntity(0);
    QVObject* mesh = layer->mesh;
    if (!mesh || !mesh->segmentBuffers || !meshEntity || !meshEntity->segmentTransforms) {
        return;
    }
    const auto& sets = layer->motionData.morphSets;
    const bool directional = QV.shadowEngine.lightMode == 1;
    size_t next = 0;
    for (int32_t s = 0; s < mesh->GetNumSegments() && next < buffers.size(); ++s) {
        IDirect3DVertexBuffer9* positions =
            s < static_cast<int32_t>(sets.size()) && !sets[static_cast<size_t>(s)].frames.empty()
                ? sets[static_cast<size_t>(s)].frames[0].meshBuffer
                : nullptr;
        // A morph set supplies positions only; indices, stride and vertex count come from the
        // mesh's own buffer.
        QVVertexBuffer* indices = FirstBuffer(mesh, s);
        if (!positions || !indices) {
            continue;
        }
        const D3DXMATRIX& world = meshEntity->segmentTransforms[s].worldMatrix;
        BuildBuffer(buffers[next++], indices, positions, world,
                    LightInSegment(light, world, directional), false);
    }
}

void QVShadowVolume::ConvertMRPToVBuf() {
    const QV_CHARACTER_MESHLAYER* layer = characterEntity->characterType->Layer(0);
    QVObject* mesh = layer ? layer->mesh : nullptr;
    if (!mesh || !mesh->segmentBuffers) {
        return;
    }
    const auto& sets = layer->motionData.morphSets;
    // Segments and morph sets are matched by number, so the shorter of the two lists ends the
    // loop.
    for (int32_t i = 0; i < static_cast<int32_t>(sets.size()) && i < mesh->GetNumSegments(); ++i) {
        const auto& frames = sets[static_cast<size_t>(i)].frames;
        QVVertexBuffer* b = FirstBuffer(mesh, i);
        const QVSegment* segment = mesh->GetSegment(i);
        if (frames.empty() || !frames[0].meshBuffer || !b || !b->sourceVertices || !segment) {
            continue;
        }
        auto* target = static_cast<uint8_t*>(QV.LockVertexBuffer(frames[0].meshBuffer));
        if (!target) {
            continue;
        }
        for (int32_t j = 0; j < b->vertexCount; ++j) {
            // Maps a device vertex back to the segment vertex it came from; several device
            // vertices may name the same one. A number outside the segment leaves that device
            // vertex unchanged.
            const int32_t from = b->sourceVertices[j];
            if (from < 0 || from >= segment->vertexCount) {
                continue;
            }
            const QV_VERTEX& v = segment->vertices[from];
            const float p[3] = {v.x, v.y, v.z};
            // Only the leading 12 bytes of each vertex are replaced and the rest of the stride is
            // kept. At a stride of 32, vertex 2 is written at bytes 64 to 75.
            std::memcpy(target + static_cast<size_t>(j) * static_cast<size_t>(b->vertexStride), p,
                        sizeof p);
        }
        QV.UnlockVertexBuffer(frames[0].meshBuffer);
    }
}

void QVShadowVolume::BuildBuffer(QV_VOLUMEBUFFER& target, QVVertexBuffer* source,
                                 IDirect3DVertexBuffer9* positions, const D3DXMATRIX& world,
                                 const D3DXVECTOR3& light, bool fromStatic) {
    // Render draws with this stored matrix, so the volume stays where the caster was at the last
    // build until it is built again.
    target.matrix = world;
    // Cleared before any lock, so that a failed one leaves an empty volume rather than the counts
    // of the previous light.
    target.vertexCount = 0;
    target.triangleCount = 0;
    const std::vector<uint32_t> indices = ReadIndices(source);
    IDirect3DVertexBuffer9* data = positions ? positions : source->vertexBuffer;
    const auto* vertices = data ? static_cast<const uint8_t*>(QV.LockVertexBuffer(data)) : nullptr;
    // Build indexes the adjacency by triangle, and the output was sized for the triangles known at
    // initialization. Taking the smaller count keeps both within bounds if the mesh's index count
    // has changed since.
    const int32_t triangles = std::min(static_cast<int32_t>(indices.size() / 3),
                                       static_cast<int32_t>(target.adjacency.size()));
    const bool toBuffer = fromStatic && target.vertexBuffer;
    auto* out = toBuffer ? static_cast<D3DXVECTOR3*>(QV.LockVertexBuffer(target.vertexBuffer))
                         : target.vertices.data();
    if (vertices && out) {
        volume::BuildInput in;
        in.vertices = vertices;
        in.stride = source->vertexStride;
        in.vertexCount = source->vertexCount;
        in.indices = indices.data();
        in.triangleCount = triangles;
        in.light = light;
        in.extrusion = extrusion;
        in.lightMode = QV.shadowEngine.lightMode;
        in.flags = flags;
        target.vertexCount = volume::Build(in, target.adjacency.data(), out, &target.box);
    }
    // Each unlock is tied to its own lock having succeeded, since either one can fail while the
    // other is held.
    if (toBuffer && out) {
        QV.UnlockVertexBuffer(target.vertexBuffer);
    }
    if (vertices) {
        QV.UnlockVertexBuffer(data);
    }
    target.triangleCount = target.vertexCount / 3;
}

bool QVShadowVolume::Outside(const QV_VOLUMEBUFFER& buffer) const {
    // Row vectors: the segment's world matrix applies first, then the camera.
    const D3DXMATRIX m = buffer.matrix * QV.worldMatrix[kCameraMatrix];
    QVBoundingBox box = buffer.box;
    int32_t codes[kBoxCorners] = {};
    box.Transform(codes, kBoxCorners, m, 1);
    int32_t all = ~0;
    for (const int32_t code : codes) {
        // A bit survives only if every corner has it. Codes 1, 3 and 5 leave 1, so the box counts
        // as outside; codes 1 and 2 leave 0 and the volume is drawn, even if no corner is in view.
        all &= code;
    }
    return all != 0;
}

void QVShadowVolume::Render() {
    QV.SetD3DPipeline(1);
    for (QV_VOLUMEBUFFER& b : buffers) {
        if ((flags & QV_VOLUME_BOXED) && Outside(b)) {
            continue;
        }
        QV.SetWorldTransform(&b.matrix);
        // A vertex shader left bound by earlier drawing would take the place of the fixed
        // transform that the matrix above relies on.
        QV.device->SetVertexShader(nullptr);
        QV.device->SetFVF(D3DFVF_XYZ);
        if (b.vertexBuffer) {
            QV.SetStreamSource(0, b.vertexBuffer, kVolumeStride);
            QV.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(b.triangleCount));
        } else {
            QV.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(b.triangleCount),
                                       b.vertices.data(), kVolumeStride);
        }
        // Counts submitted buffers; those skipped by the box test are left out.
        ++QV.drawCallCount;
    }
}

} // namespace Quorvane
