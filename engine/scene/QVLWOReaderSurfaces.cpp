// The surfaces of a LightWave object: colour, transparency, luminosity,
// sidedness and smoothing angle, old-style surface images and image blocks
// with the coordinates their projection gives.
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/render/Rendering/QV_Texture.h"
#include "engine/scene/QVLWOFileReader.h"
#include "engine/scene/QVLWOFormat.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSceneMath.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Quorvane {

using lwo::Tag;

namespace {

constexpr uint16_t kDoubleSided = 3;
constexpr int32_t kCubicProjection = 3;
constexpr float kQuarterTurn = 1.57075f;

// Gives the part of v above the next lower whole number, also for negative input: 1.75 rounds to
// 2, leaving -0.25, which becomes 0.75; 2.25 gives 0.25 directly.
float fract(float v) {
    const float f = v - std::nearbyint(v);
    return f < 0.0f ? f + 1.0f : f;
}

// Heading around the axis, running from a quarter turn below zero to just under three quarters of
// a turn. atan covers only half a circle, so negative z adds pi: (1, 1) gives -pi/4 and (1, -1)
// gives 5pi/4. The jump between the two ends lies at z = 0 with positive x. The zero tests come
// first because x / z would otherwise divide by zero.
float xyztoh(float x, float z) {
    if (x == 0.0f && z == 0.0f) {
        return 0.0f;
    }
    if (z == 0.0f) {
        return x < 0.0f ? kQuarterTurn : -kQuarterTurn;
    }
    const float h = -std::atan(x / z);
    return z < 0.0f ? h + scene::kPi : h;
}

// Heading plus pitch, the pitch being positive for positive y. On the axis itself the heading is
// undefined and the square root is zero, so that case is settled first: heading 0 and a quarter
// turn up or down, or 0 at the centre point.
void xyztohp(float x, float y, float z, float* h, float* p) {
    if (x == 0.0f && z == 0.0f) {
        *h = 0.0f;
        *p = y == 0.0f ? 0.0f : y < 0.0f ? -kQuarterTurn : kQuarterTurn;
        return;
    }
    *h = xyztoh(x, z);
    *p = std::atan(y / std::sqrt(x * x + z * z));
}

// A tiling of 1 passes the value through without wrapping it, so coordinates outside 0 to 1
// survive and stay continuous across a triangle.
float Tiled(float value, float tiling) {
    return tiling == 1.0f ? value : fract(value) * tiling;
}

} // namespace

void QVLWOFileReader::ParseMaterial(const LWOChunk& chunk) {
    const std::string name = foreign::CleanupName(ReadString(), lwo::kSurfaceName);
    ReadString();
    // The name is cut to the same surface name length before the lookup, and a surface without a
    // registered material is ignored; its subchunks are then left unread.
    auto* material = static_cast<QVMaterial*>(QV.ResourceList(QV_RESOURCE_MATERIAL).Find(name));
    if (!material || Refused()) {
        return;
    }
    material->SetRenderMethod(5);
    material->SetAlpha(255);
    // Reset per surface, so that one surface's luminosity does not decide the render method of the
    // next.
    luminous = 0;
    while (!Refused() && position_ < chunk.end) {
        LWOChunk sub{};
        if (!BeginSubchunk(&sub, chunk.end)) {
            return;
        }
        limit_ = sub.end;
        switch (sub.type) {
        case Tag("COLR"): {
            float rgb[3];
            for (float& c : rgb) {
                c = ReadFloat() * 256.0f;
            }
            material->SetColor(rgb[0], rgb[1], rgb[2]);
            break;
        }
        // A size also resets the tiling and the centre, so a TCTR takes effect only when it
        // follows the TSIZ; one ahead of it is wiped.
        case Tag("TSIZ"):
            for (float& s : mapSize) {
                s = ReadFloat();
            }
            widthTiling = heightTiling = 1.0f;
            std::fill(std::begin(mapCentre), std::end(mapCentre), 0.0f);
            break;
        case Tag("TCTR"):
            for (float& c : mapCentre) {
                c = ReadFloat();
            }
            break;
        case Tag("TIMG"):
            ParseSurfaceImage(material);
            break;
        case Tag("BLOK"):
            ParseBlok(sub, material);
            break;
        case Tag("TRAN"):
            // The value is a transparency, so it is inverted: 0.25 gives 255 - 63.75 = 191.25
            // before truncation. The render method set here is replaced if an image block with a
            // known clip follows.
            material->SetAlpha(
                static_cast<uint8_t>(scene::Truncate(255.0f - ReadFloat() * 255.0f)));
            material->SetRenderMethod(71);
            break;
        // Reduced to a flag: 0.05 gives 12.75 and counts as luminous, 0.03 gives 7.65 and does
        // not. ParseImag reads the flag, so it matters only to image blocks that come later in the
        // surface.
        case Tag("LUMI"):
            luminous = ReadFloat() * 255.0f > 10.0f ? 1 : 0;
            break;
        case Tag("SIDE"):
            material->cull = ReadWord() == kDoubleSided ? QV_CULL_NONE : QV_CULL_BACK;
            break;
        case Tag("SMAN"): {
            const float angle = ReadFloat();
            // A NaN angle would make the cosine comparison in ApplySmoothing fail for every pair
            // of faces, so such an entry is dropped and the surface counts as having no angle.
            if (std::isfinite(angle)) {
                smoothingAngles[material] = angle;
            }
            break;
        }
        default:
            break;
        }
        // The limit widens back to the surface and the cursor jumps to the subchunk's end, which
        // skips unknown types and whatever a handler left unread.
        limit_ = chunk.end;
        position_ = sub.end;
    }
}

void QVLWOFileReader::ParseSurfaceImage(QVMaterial* material) {
    std::string name = ReadString();
    if (options & 4 || Refused()) {
        material->SetTexture(0, nullptr);
        return;
    }
    name = foreign::BaseName(name);
    // Cut at the first dot, not the last: "wood.panel.tga" becomes "WOOD" plus the engine's
    // texture extension. A name that starts with a dot becomes empty and clears the texture.
    name = name.substr(0, name.find('.'));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // The extension is read as at most four characters, so it need not end in a zero byte.
    const std::string extension(QV.textureExtension, strnlen(QV.textureExtension, 4));
    material->SetTexture(0, name.empty() ? nullptr : QV.LoadTexture(name + "." + extension));
}

void QVLWOFileReader::ParseBlok(const LWOChunk& block, QVMaterial* material) {
    LWOChunk header{};
    if (!BeginSubchunk(&header, block.end)) {
        return;
    }
    // The centre starts at zero for each block, while projection, axis and size keep their last
    // values until a subchunk replaces them.
    std::fill(std::begin(mapCentre), std::end(mapCentre), 0.0f);
    if (header.type != Tag("IMAP")) {
        return;
    }
    limit_ = header.end;
    // The cursor stays just behind this string instead of moving to header.end, so the loop below
    // walks the header's own subchunks as well as those after the header.
    ReadString();
    while (!Refused() && position_ < block.end) {
        LWOChunk sub{};
        if (!BeginSubchunk(&sub, block.end)) {
            return;
        }
        limit_ = sub.end;
        switch (sub.type) {
        case Tag("PROJ"):
            projection = ReadWord();
            break;
        case Tag("AXIS"):
            axis = ReadWord();
            break;
        case Tag("TMAP"):
            ParseTmap(sub);
            break;
        // The coordinates are computed at once from the projection, axis, centre and size as they
        // stand, so PROJ, AXIS and TMAP must come before IMAG to affect this image.
        case Tag("IMAG"):
            ParseImag(material);
            break;
        default:
            break;
        }
        limit_ = block.end;
        position_ = sub.end;
    }
}

void QVLWOFileReader::ParseTmap(const LWOChunk& chunk) {
    while (!Refused() && position_ < chunk.end) {
        LWOChunk sub{};
        if (!BeginSubchunk(&sub, chunk.end)) {
            return;
        }
        limit_ = sub.end;
        if (sub.type == Tag("CNTR")) {
            for (float& c : mapCentre) {
                c = ReadFloat();
            }
        } else if (sub.type == Tag("SIZE")) {
            for (float& s : mapSize) {
                s = ReadFloat();
            }
            widthTiling = heightTiling = 1.0f;
        }
        limit_ = chunk.end;
        position_ = sub.end;
    }
}

void QVLWOFileReader::ParseImag(QVMaterial* material) {
    const int32_t clip = FindClip(static_cast<int32_t>(GetVX()));
    // FindClip returns a slot in clipNames, not the file's clip number; a negative result leaves
    // the material without this image.
    if (clip < 0 || Refused()) {
        return;
    }
    QV.SetTextureFormat(0);
    QVTexture* texture = QV.LoadTexture(clipNames[clip]);
    material->SetTexture(0, texture);
    material->SetRenderMethod(material->diffuse[3] == 255.0f ? 8 : luminous ? 10 : 34);
    SetTexture(texture, material);
}

// Projects the geometry read so far, so the points and faces must already be loaded. The vertex
// coordinates act as scratch space, overwritten for each image across all segments; what lasts per
// surface is the copy in the corners of the faces that use the material. The cubic projection
// leaves the vertices alone and works per face, hence its need for face normals.
void QVLWOFileReader::SetTexture(QVTexture* texture, QVMaterial* material) {
    for (const auto& s : object->segments) {
        for (int32_t v = 0; v < s->vertexCount; ++v) {
            const QV_VERTEX& vertex = s->vertices[v];
            GenerateUV(vertex.x, vertex.y, vertex.z, &vertex.data->u, &vertex.data->v);
        }
    }
    if (projection == kCubicProjection) {
        object->InitializeFaceNormals();
    }
    for (const auto& s : object->segments) {
        if (projection == kCubicProjection) {
            CubicUV(s.get(), texture, material);
        } else {
            FixTextureScaleHardware(s.get(), texture, material);
        }
    }
}

void QVLWOFileReader::CubicUV(QVSegment* s, const QVTexture* texture,
                              const QVMaterial* material) const {
    // A texture that did not load has no scale to apply, so the faces then keep their coordinates.
    for (int32_t f = 0; texture && f < s->faceCount; ++f) {
        QV_FACE& face = s->faces[f];
        if (face.frontMaterial != material) {
            continue;
        }
        const float* n = face.normal;
        const float lean[3] = {std::fabs(n[0]), std::fabs(n[1]), std::fabs(n[2])};
        // Ties go to x, then y: a normal of (0.5, -0.7, 0.5) picks y, while (0.5, 0.5, 0) picks x.
        const int32_t along = lean[0] >= lean[1] && lean[0] >= lean[2] ? 0
                              : lean[1] >= lean[2]                     ? 1
                                                                       : 2;
        for (int32_t k = 0; k < 3; ++k) {
            const QV_VERTEX& corner = *face.corners[k];
            float u = 0.0f;
            float v = 0.0f;
            ProjectUV(0, along, corner.x, corner.y, corner.z, &u, &v);
            face.u[k] = u * 255.0f * texture->scaleU;
            face.v[k] = v * 255.0f * texture->scaleV;
        }
    }
}

void QVLWOFileReader::FixTextureScaleHardware(QVSegment* s, const QVTexture* texture,
                                              const QVMaterial* material) {
    for (int32_t f = 0; texture && f < s->faceCount; ++f) {
        QV_FACE& face = s->faces[f];
        if (face.frontMaterial != material) {
            continue;
        }
        for (int32_t k = 0; k < 3; ++k) {
            face.u[k] = face.corners[k]->data->u * 255.0f * texture->scaleU;
            face.v[k] = face.corners[k]->data->v * 255.0f * texture->scaleV;
        }
    }
}

void QVLWOFileReader::GenerateUV(float x, float y, float z, float* u, float* v) const {
    ProjectUV(projection, axis, x, y, z, u, v);
}

void QVLWOFileReader::ProjectUV(int32_t kind, int32_t onAxis, float x, float y, float z, float* u,
                                float* v) const {
    x -= mapCentre[0];
    y -= mapCentre[1];
    z -= mapCentre[2];
    const float sx = mapSize[0];
    const float sy = mapSize[1];
    const float sz = mapSize[2];
    // The projection's (a, b, c) for xyztoh and xyztohp, by axis.
    const float a[3] = {z, -x, -x};
    const float b[3] = {x, y, z};
    const float c[3] = {-y, z, -y};
    if (onAxis < 0 || onAxis > 2) {
        return;
    }
    // Planar coordinates ignore the size along the projection axis. On the z axis with sizes of 2
    // and the centre at 0, the point (1, 1) gives u = 0.5 + 0.5 = 1 and v = 0.5 - 0.5 = 0, so v
    // falls as y rises.
    if (kind == 0) {
        const float planarU[3] = {z / sz, x / sx, x / sx};
        const float planarV[3] = {0.5f - y / sy, 0.5f - z / sz, 0.5f - y / sy};
        *u = planarU[onAxis] + 0.5f;
        *v = planarV[onAxis];
    } else if (kind == 1) {
        // One full turn spans one unit of u. On the y axis, a point at +z has heading 0 and u = 1,
        // one at -z has heading pi and u = 0.5, and one at -x gets about 1.25.
        const float h = xyztoh(a[onAxis], c[onAxis]);
        const float cylinderV[3] = {0.5f - x / sx, 0.5f - y / sy, 0.5f - z / sz};
        *u = Tiled(1.0f - h / (2.0f * scene::kPi), widthTiling);
        *v = cylinderV[onAxis];
    } else if (kind == 2) {
        float h = 0.0f;
        float p = 0.0f;
        xyztohp(a[onAxis], b[onAxis], c[onAxis], &h, &p);
        *u = Tiled(1.0f - h / (2.0f * scene::kPi), widthTiling);
        *v = Tiled(0.5f - p / scene::kPi, heightTiling);
    }
}

} // namespace Quorvane
