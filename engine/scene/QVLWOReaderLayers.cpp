// The layers of a LightWave object, a segment each with its pivot and parent
// layer, and the smoothing of surfaces that give a smoothing angle.
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVLWOFileReader.h"
#include "engine/scene/QVObject.h"

#include <cmath>

namespace Quorvane {

namespace {

constexpr size_t kLayerName = 254;

} // namespace

void QVLWOFileReader::ParseLayer(const LWOChunk& chunk) {
    const auto number = static_cast<int32_t>(ReadWord());
    ReadWord();
    D3DXVECTOR3 pivot;
    pivot.x = ReadFloat() * scale;
    pivot.y = ReadFloat() * scale;
    pivot.z = ReadFloat() * scale;
    const std::string name = foreign::CleanupName(ReadString(), kLayerName);
    // The parent word is optional: with fewer than two bytes left, 0xFFFF stands in for it and
    // becomes -1 as int16_t. A negative number means no parent, so no link is recorded below.
    const bool parented = chunk.end - position_ >= 2;
    const auto parent = static_cast<int16_t>(parented ? ReadWord() : 0xFFFF);
    if (Refused()) {
        return;
    }
    // The segment made with the object is reused only by the first layer, and only while it holds
    // no geometry. Points read ahead of any layer chunk keep that segment, and the layer gets a
    // new one.
    const bool empty = !segment->vertices && !segment->faces;
    if (layerRead || !empty) {
        segment = object->AddSegment(name.empty() ? "lwo" : name);
        // The polygon ranges index faces of the segment just left, so they must not carry over to
        // the new one.
        polygonFaces.clear();
    } else if (!name.empty()) {
        segment->name = name;
    }
    layerRead = true;
    segment->pivot = pivot;
    // A repeated layer number keeps its first segment here, so children link to that one.
    layers.emplace(number, segment);
    if (parent >= 0) {
        layerParents.emplace_back(segment, parent);
    }
}

void QVLWOFileReader::LinkLayers() {
    for (const auto& [child, number] : layerParents) {
        const auto parent = layers.find(number);
        if (parent == layers.end() || !foreign::LinkChild(child, parent->second)) {
            QV.LogMessage(QV_LOG_WARNING, "LoadLWO: %s: layer %s not linked under layer %d",
                          fileName.c_str(), child->name.c_str(), number);
        }
    }
}

void QVLWOFileReader::ApplySmoothing() {
    if (smoothingAngles.empty()) {
        return;
    }
    object->InitializeFaceNormals();
    for (const auto& s : object->segments) {
        QVSegment* each = s.get();
        const std::vector<int32_t>& polygons = facePolygons[each];
        const auto smooth = [&](int32_t a, int32_t b) {
            const QVMaterial* surface = each->faces[a].frontMaterial;
            const auto angle = smoothingAngles.find(surface);
            const auto other = smoothingAngles.find(each->faces[b].frontMaterial);
            if (angle == smoothingAngles.end() && other == smoothingAngles.end()) {
                return true;
            }
            // Past this test both faces share one surface that has an angle, so `angle` can be
            // dereferenced below.
            if (surface != each->faces[b].frontMaterial) {
                return false;
            }
            // Triangles cut from one polygon stay joined whatever their angle, so a bent quad gets
            // no crease along its diagonal. The size test keeps the lookups in range when the list
            // does not cover the segment's faces.
            if (polygons.size() == static_cast<size_t>(each->faceCount) &&
                polygons[static_cast<size_t>(a)] == polygons[static_cast<size_t>(b)]) {
                return true;
            }
            const float* na = each->faces[a].normal;
            const float* nb = each->faces[b].normal;
            const float facing = na[0] * nb[0] + na[1] * nb[1] + na[2] * nb[2];
            // The angle is compared by cosine: at 0.5 radians the dot product must reach about
            // 0.8776, so faces 0.7 radians apart (about 0.765) split. The small tolerance keeps
            // coplanar faces joined when rounding leaves their product just under 1.
            return facing >= std::cos(angle->second) - 1e-5f;
        };
        if (!foreign::SplitUnsmoothed(each, smooth)) {
            Refuse("no memory for the smoothed vertices");
            return;
        }
    }
}

} // namespace Quorvane
