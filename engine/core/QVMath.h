// The engine's maths: a table-driven square root, the shared table of random
// numbers, vector helpers, interpolation and the vertex transform and clip codes.
#pragma once

#include "engine/core/QVVertex.h"
#include "platform/d3dx9/D3DXMath.h"

#include <atomic>
#include <cstdint>

namespace Quorvane {

class QVMath {
public:
    static constexpr int32_t kRandomCount = 10000;

    // Seeds the generator and builds both tables, unless an earlier call
    // already needed them.
    QVMath();
    QVMath(const QVMath&) = delete;
    QVMath& operator=(const QVMath&) = delete;

    float InvSqrt(float x) const;
    float FastSqrt(float x) const;
    void Normalize(D3DXVECTOR3* v) const;
    float Length(const D3DXVECTOR3* v) const;
    float DotProduct(const D3DXVECTOR3* a, const D3DXVECTOR3* b) const;
    void CrossProduct(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) const;
    float LinearInterpolate(float a, float b, float t) const { return a + (b - a) * t; }
    D3DXVECTOR3 LinearInterpolate(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float t) const;
    void BezierPath(D3DXVECTOR3* out, const D3DXVECTOR3* p0, const D3DXVECTOR3* p1,
                    const D3DXVECTOR3* p2, const D3DXVECTOR3* p3, float t) const;
    float Distance2D(const D3DXVECTOR2* a, const D3DXVECTOR2* b) const;
    float Distance3D(const D3DXVECTOR3* a, const D3DXVECTOR3* b) const;

    // The next value of the random table (0 .. 32767); the table repeats every
    // 10000 draws. Safe to call from any thread.
    int GetRand();
    // The next GetRand takes the table's first value again: with a fixed
    // seed, a run of draws repeats from here.
    void RestartRandom();
    float GetRandomMinMax(float min, float max);
    D3DXVECTOR3 GetRandomVector();
    // 16.16 quotient with the divisor's size held at 4096 or more.
    int FixedDivision(int a, int b) const;

    void Transform(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) const;
    void TransformVertex(const QV_VERTEX* vertex, const D3DXMATRIX* m, QV_VERTEX_DATA* data) const;
    // Clip flags from the camera coordinates, then 1 / camera z.
    void clipcheck(QV_VERTEX_DATA* data, const float* farClip) const;
    void clipcheck_nodiv(QV_VERTEX_DATA* data, const float* farClip) const;
    // Screen position of a camera-space point through the active viewport.
    D3DXVECTOR2 Project(const D3DXVECTOR3* v) const;
    // Transforms, clip-codes and projects a run of vertices with the active
    // camera's clip distances; the flags of rejected vertices gather in clipUnion.
    void TransformVertexList(const QV_VERTEX* vertices, QV_VERTEX_DATA* data, int32_t count,
                             const D3DXMATRIX* m);

    float Deg2Rad(float degrees) const { return degrees * 3.1415927f / 180.0f; }
    float Rad2Deg(float radians) const { return radians * 180.0f / 3.1415927f; }
    float ClampFloat(float value, float low, float high) const;
    void Morph(const QV_VERTEX* a, const QV_VERTEX* b, QV_VERTEX* out, int32_t count,
               float t) const;
    // As Morph; the normals blend as whole numbers, so only normals stored at an
    // integer scale survive.
    void MorphWithNormals(const QV_VERTEX* a, const QV_VERTEX* b, QV_VERTEX* out, int32_t count,
                          float t) const;

    // The random table, made once per process and seeded with the time of
    // the first use, or with the platform's fixed seed when one is set.
    static const int32_t* RandomTable();
    // 10000 successive values of the run time's generator from `seed`.
    static void FillRandomTable(uint32_t seed, int32_t* table);

    uint32_t clipUnion = 0;

private:
    std::atomic<int32_t> randomIndex_{0};
};

} // namespace Quorvane
