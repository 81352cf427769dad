// The shape builder's primitives: box, cone, cylinder, sphere and grid.
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSceneMath.h"
#include "engine/scene/QVShapeBuilder.h"

#include <cmath>

namespace Quorvane {
namespace {

constexpr uint32_t kWhiteCorners = 0x00FFFFFF;
// Used by the box, cone, cylinder and sphere when they get a texture; the grid has its own value
// below.
constexpr int32_t kTexturedMethod = 32;
constexpr int32_t kGridTexturedMethod = 8;
constexpr int32_t kPlainMethod = 1;
// A rim point turned by +δ (or −δ) from the previous one.
struct Rim {
    // The point on the unit circle as cosine and sine, starting at angle 0; the builders scale it
    // by their radius.
    float c = 1.0f;
    float s = 0.0f;
    // Applies the angle-sum formulas to one precomputed cosine and sine of δ, so the loops need no
    // trigonometric call per side. A quarter turn takes (1, 0) to (0, 1) with sign 1 and to (0,
    // -1) with sign -1.
    void Turn(float cosD, float sinD, float sign) {
        // The new cosine waits in c2 because the next line still needs the old c.
        const float c2 = c * cosD - sign * s * sinD;
        s = s * cosD + sign * c * sinD;
        c = c2;
    }
};

} // namespace

// The caller's name goes to the material, while the object gets the fixed objectName. The two
// counts must match what the builder then writes, since the segment is set up with them before its
// first vertex.
void QVShapeBuilder::BeginPrimitive(const std::string& material, QVTexture* texture, int32_t method,
                                    const char* objectName, int32_t faces, int32_t vertices) {
    // This is engine-wide state and is not put back here.
    QV.textureFormat = 0;
    auto* m = static_cast<QVMaterial*>(QV.CreateResource(material, QV_RESOURCE_MATERIAL));
    if (m) {
        // Without a texture the plain method replaces the one the builder asked for.
        m->SetRenderMethod(texture ? method : kPlainMethod);
        m->SetTexture(0, texture);
        m->SetColor(255.0f, 255.0f, 255.0f);
        m->SetAlpha(255);
        m->SetSpecular(255.0f, 255.0f, 255.0f, 0.0f);
        m->SetEnvironmentMap(0);
    }
    BeginObject(objectName, 0);
    BeginSegment("MAINSEG", faces, vertices);
    // Both sides of each face share the material. If it could not be created, the faces are still
    // built, with null materials.
    frontMaterial = backMaterial = m;
    faceFlags = QV_FACE_MADE;
}

// uv holds three u, v pairs in the order of corners a, b and c. The colours go straight through
// faceCursor, so they must be written before EndFace.
void QVShapeBuilder::Face(int32_t a, int32_t b, int32_t c, const float* uv, uint32_t colour) {
    SetFaceVertices(a, b, c);
    SetFaceUV(uv[0], uv[1], uv[2], uv[3], uv[4], uv[5]);
    faceCursor->colour[0] = faceCursor->colour[1] = faceCursor->colour[2] = colour;
    EndFace();
}

// Call it after the last face: boxes and normals are worked out from the finished segment, and the
// conversion comes last so that it sees the normals. BuildSphere runs these steps itself to change
// the normals in between.
QVObject* QVShapeBuilder::EndPrimitive(bool convert) {
    EndSegment();
    object->CalculateBoundingBox();
    object->InitializeFaceNormals();
    object->InitializeVertexNormals();
    if (convert) {
        object->ConvertToTnL();
    }
    return object;
}

QVObject* QVShapeBuilder::BuildCube(const std::string& name, QVTexture* texture, float sx, float sy,
                                    float sz) {
    // Six sides of two triangles make 12 faces. Each of the 8 corners serves three sides, so
    // texture coordinates are given per face corner and not per vertex.
    BeginPrimitive(name, texture, kTexturedMethod, "CUBE", 12, 8);
    const float a = sx / 2.0f, b = sy / 2.0f, c = sz / 2.0f;
    const float corners[8][3] = {{-a, -b, c},  {a, -b, c},  {a, b, c},  {-a, b, c},
                                 {-a, -b, -c}, {a, -b, -c}, {a, b, -c}, {-a, b, -c}};
    for (const auto& p : corners) {
        SetVertex(p[0], p[1], p[2]);
    }
    // Each row walks round one side, and its triangles q0 q1 q2 and q0 q2 q3 share a diagonal. Row
    // 1, corners 1, 5, 6 and 2, is the side at x = a.
    const int32_t quads[6][4] = {{0, 1, 2, 3}, {1, 5, 6, 2}, {5, 4, 7, 6},
                                 {4, 0, 3, 7}, {4, 5, 1, 0}, {3, 2, 6, 7}};
    // A tiling of 2 runs u and v from 0 to 2 on each side, whatever its size.
    const float t = tiling;
    const float first[6] = {0, 0, t, 0, t, t};
    const float second[6] = {0, 0, t, t, 0, t};
    for (const auto& q : quads) {
        Face(q[0], q[1], q[2], first, kWhiteCorners);
        Face(q[0], q[2], q[3], second, kWhiteCorners);
    }
    return EndPrimitive(true);
}

QVObject* QVShapeBuilder::BuildCone(const std::string& name, QVTexture* texture, float height,
                                    float radius, float offset, int32_t sides) {
    // The vertices are the apex, the base centre and sides + 1 rim points, the last lying on the
    // first. With 4 sides that is 7 vertices and 8 faces.
    BeginPrimitive(name, texture, kTexturedMethod, "CONE", 2 * sides, sides + 3);
    const float delta = 2.0f * scene::kPi / static_cast<float>(sides);
    const float cosD = std::cos(delta), sinD = std::sin(delta);
    // The axis runs along x, and offset is the middle of the height.
    const float top = offset + height / 2.0f, base = offset - height / 2.0f;
    SetVertex(top, 0.0f, 0.0f);
    SetVertex(base, 0.0f, 0.0f);
    Rim rim;
    for (int32_t i = 0; i <= sides; ++i) {
        SetVertex(base, radius * rim.c, radius * rim.s);
        rim.Turn(cosD, sinD, -1.0f);
    }
    const float n = static_cast<float>(sides);
    for (int32_t i = 1; i <= sides; ++i) {
        // Rim point i - 1 is vertex i + 1 and rim point i is vertex i + 2. With 4 sides, the first
        // side spans u from 0 to 0.25; the repeated last point lets the fourth end at 1.
        const float ui = static_cast<float>(i) / n, up = static_cast<float>(i - 1) / n;
        const float side[6] = {0.5f, 0.0f, ui, 1.0f, up, 1.0f};
        const float bottom[6] = {0.5f, 0.0f, up, 1.0f, ui, 1.0f};
        Face(0, i + 2, i + 1, side, kWhiteCorners);
        // The rim corners are swapped against the side face, which turns the base the other way,
        // away from the apex.
        Face(1, i + 1, i + 2, bottom, kWhiteCorners);
    }
    return EndPrimitive(true);
}

QVObject* QVShapeBuilder::BuildCylinder(const std::string& name, QVTexture* texture, float height,
                                        float radius, float offset, int32_t sides) {
    // The wall takes 2 * (sides + 1) vertices and each cap sides + 2. With 8 sides that is 18 + 10
    // + 10 = 38.
    BeginPrimitive(name, texture, kTexturedMethod, "CYLINDER", 4 * sides, 4 * sides + 6);
    // GenerateUV reads these settings for the faces below. They replace the caller's values and
    // stay on the builder afterwards.
    projectionCentre[0] = projectionCentre[1] = projectionCentre[2] = 0.5f;
    projectionSize[0] = projectionSize[1] = projectionSize[2] = 1.0f;
    tilesU = tilesV = 1.0f;
    projectionType = QV_PROJECT_CYLINDRICAL;
    projectionAxis = 2;
    const float delta = 2.0f * scene::kPi / static_cast<float>(sides);
    const float cosD = std::cos(delta), sinD = std::sin(delta);
    const float top = offset + height / 2.0f, base = offset - height / 2.0f;
    // Taken before any SetVertex, so that first[k] is vertex k when the faces look up positions.
    QV_VERTEX* first = vertexCursor;
    Rim rim;
    for (int32_t k = 0; k <= sides; ++k) {
        SetVertex(top, radius * rim.c, radius * rim.s);
        SetVertex(base, radius * rim.c, radius * rim.s);
        rim.Turn(cosD, sinD, 1.0f);
    }
    // With 8 sides the top centre is vertex 18, its rim 19 to 27, and the base centre 28.
    const int32_t topCentre = 2 * (sides + 1);
    const int32_t baseCentre = topCentre + sides + 2;
    // The base rim turns backwards, so the one cap loop below winds both caps outward.
    for (const auto& [x, sign] : {std::pair{top, 1.0f}, std::pair{base, -1.0f}}) {
        SetVertex(x, 0.0f, 0.0f);
        Rim end;
        for (int32_t j = 0; j <= sides; ++j) {
            SetVertex(x, radius * end.c, radius * end.s);
            end.Turn(cosD, sinD, sign);
        }
    }
    auto face = [&](int32_t a, int32_t b, int32_t c) {
        float uv[6];
        const int32_t corners[3] = {a, b, c};
        for (int32_t k = 0; k < 3; ++k) {
            const QV_VERTEX& p = first[corners[k]];
            GenerateUV(p.x, p.y, p.z, &uv[2 * k], &uv[2 * k + 1]);
        }
        Face(a, b, c, uv, kWhiteCorners);
    };
    for (int32_t k = 1; k <= sides; ++k) {
        // Even vertices are on the top rim and odd ones on the base: for k = 1 the faces are 0, 1,
        // 3 and 0, 3, 2.
        face(2 * (k - 1), 2 * (k - 1) + 1, 2 * k + 1);
        face(2 * (k - 1), 2 * k + 1, 2 * k);
    }
    for (const int32_t centre : {topCentre, baseCentre}) {
        for (int32_t j = 1; j <= sides; ++j) {
            face(centre, centre + j, centre + j + 1);
        }
    }
    return EndPrimitive(true);
}

QVObject* QVShapeBuilder::BuildSphere(const std::string& name, QVTexture* texture, float radius,
                                      int32_t rings, int32_t segments) {
    // The extra column repeats the first at a full turn, so that u can reach 1 there. 4 rings of 8
    // segments give 45 vertices and 72 faces.
    const int32_t columns = segments + 1;
    BeginPrimitive(name, texture, kTexturedMethod, "SPHERE", 2 * rings * columns,
                   (rings + 1) * columns);
    const float m = static_cast<float>(rings), n = static_cast<float>(segments);
    QV_VERTEX* first = vertexCursor;
    for (int32_t i = 0; i <= rings; ++i) {
        // Rows run from the pole at +y to the pole at -y; columns start at +z and turn toward +x.
        const float phi = static_cast<float>(i) * scene::kPi / m;
        for (int32_t j = 0; j <= segments; ++j) {
            const float theta = static_cast<float>(j) * 2.0f * scene::kPi / n;
            SetVertex(std::sin(theta) * radius * std::sin(phi), radius * std::cos(phi),
                      std::cos(theta) * radius * std::sin(phi));
        }
    }
    auto u = [&](int32_t k) { return static_cast<float>(k % columns) / n; };
    auto v = [&](int32_t k) { return static_cast<float>(k / columns) / m; };
    for (int32_t i = 0; i < rings; ++i) {
        for (int32_t j = 0; j <= segments; ++j) {
            const int32_t k = i * columns + j;
            const int32_t a = k + segments + 1, c = k + segments;
            float one[6] = {u(a), v(a), u(k), v(k), u(c), v(c)};
            // Here c is the last column of the same row, at the same position as k, and its u
            // would be 1. One step left of 0 replaces it, -0.125 with 8 segments.
            if (j == 0) {
                one[4] = -1.0f / n;
            }
            Face(a, k, c, one, kWhiteCorners);
            const int32_t b = k + 1;
            float two[6] = {u(a), v(a), u(b), v(b), u(k), v(k)};
            // Here b wraps to column 0 of the next row, where u would be 0; one step past 1 keeps
            // u rising, 1.125 with 8 segments.
            if (j == segments) {
                two[2] = 1.0f + 1.0f / n;
            }
            Face(a, b, k, two, kWhiteCorners);
        }
    }
    EndSegment();
    object->CalculateBoundingBox();
    object->InitializeFaceNormals();
    object->InitializeVertexNormals();
    for (int32_t i = 0; i <= rings; ++i) {
        const float phi = static_cast<float>(i) * scene::kPi / m;
        for (int32_t j = 0; j <= segments; ++j) {
            const float theta = static_cast<float>(j) * 2.0f * scene::kPi / n;
            // The exact outward direction, the position without its radius, replaces the computed
            // normal. Both seam columns thus agree, and this must happen before ConvertToTnL.
            QV_VERTEX& p = first[i * columns + j];
            p.nx = std::sin(theta) * std::sin(phi);
            p.ny = std::cos(phi);
            p.nz = std::cos(theta) * std::sin(phi);
        }
    }
    object->ConvertToTnL();
    return object;
}

QVObject* QVShapeBuilder::BuildGrid(const std::string& name, QVTexture* texture, int32_t pointsX,
                                    int32_t pointsZ, float sizeX, float sizeZ, float tilesAlongU,
                                    float tilesAlongV) {
    // Fewer than two points on either axis give no cells: the loop is skipped, the divisions by
    // zero steps below go unused, and the segment stays empty.
    const int32_t cells = pointsX > 1 && pointsZ > 1 ? (pointsX - 1) * (pointsZ - 1) : 0;
    BeginPrimitive(name, texture, kGridTexturedMethod, "GRID", 2 * cells, 6 * cells);
    const float stepsX = static_cast<float>(pointsX - 1), stepsZ = static_cast<float>(pointsZ - 1);
    // u runs from 0 to tilesAlongU + 1 over the whole grid: a value of 3 over 5 points gives steps
    // of 1, ending at 4.
    const float du = (tilesAlongU + 1.0f) / stepsX, dv = (tilesAlongV + 1.0f) / stepsZ;
    int32_t k = 0;
    for (int32_t row = 0; cells > 0 && row < pointsZ - 1; ++row) {
        for (int32_t col = 0; col < pointsX - 1; ++col) {
            const float fc = static_cast<float>(col), fr = static_cast<float>(row);
            // The grid is centred on the origin. A cell's far edge uses the same expression as its
            // neighbour's near edge, so the two meet.
            const float x0 = fc * sizeX / stepsX - sizeX / 2.0f;
            const float x1 = (fc + 1.0f) * sizeX / stepsX - sizeX / 2.0f;
            const float z0 = fr * sizeZ / stepsZ - sizeZ / 2.0f;
            const float z1 = (fr + 1.0f) * sizeZ / stepsZ - sizeZ / 2.0f;
            // Cells share no vertices: each writes six, three per triangle, which is why k
            // advances by 6.
            const float points[6][2] = {{x0, z0}, {x0, z1}, {x1, z1}, {x0, z0}, {x1, z1}, {x1, z0}};
            for (const auto& p : points) {
                SetVertex(p[0], 0.0f, p[1]);
            }
            const float u0 = fc * du, u1 = (fc + 1.0f) * du;
            const float v0 = fr * dv, v1 = (fr + 1.0f) * dv;
            const float one[6] = {u0, v0, u0, v1, u1, v1};
            const float two[6] = {u0, v0, u1, v1, u1, v0};
            Face(k, k + 1, k + 2, one, 0);
            Face(k + 3, k + 4, k + 5, two, 0);
            k += 6;
        }
    }
    return EndPrimitive(false);
}

} // namespace Quorvane
