/*
 * Provides vector, interpolation, clipping, fixed-point and random-number helpers. FastSqrt and
 * GetRand read from one set of tables that is built on first use and does not change afterwards.
 * GetRand walks through the random table with randomIndex_, which RestartRandom sets back, and the
 * other random methods draw from it. For clipping, TransformVertex must fill in the camera
 * coordinates before clipcheck or clipcheck_nodiv reads them.
 */
#include "engine/core/QVMath.h"

#include "platform/win32/Random.h"

#include <bit>
#include <cmath>
#include <ctime>
#include <memory>

namespace Quorvane {
namespace {

struct MathTables {
    uint32_t squareRoots[65536];
    int32_t random[QVMath::kRandomCount];
};

// Keeps only the 23 mantissa bits of the root; FastSqrt supplies the exponent.
uint32_t SqrtMantissa(uint32_t bits) {
    return std::bit_cast<uint32_t>(std::sqrt(std::bit_cast<float>(bits))) & 0x007FFFFFu;
}

// The static local makes the first caller build the tables while other threads wait.
// FillRandomTable runs during that build, so it must not call Tables or RandomTable.
const MathTables& Tables() {
    static const std::unique_ptr<const MathTables> tables([] {
        auto built = std::make_unique<MathTables>();
        for (uint32_t i = 0; i < 32768; ++i) {
            // The upper half covers 1 up to 2 and the lower half 2 up to 4, because the lowest
            // exponent bit of the input becomes the top bit of the index.
            built->squareRoots[32768 + i] = SqrtMantissa(0x3F800000u + i * 256u);
            built->squareRoots[i] = SqrtMantissa(0x40000000u + i * 256u);
        }
        uint32_t seed = 0;
        if (!plat::FixedRandomSeed(seed))
            seed = static_cast<uint32_t>(std::time(nullptr));
        QVMath::FillRandomTable(seed, built->random);
        return built;
    }());
    return *tables;
}

float Ratio(int value) {
    return static_cast<float>(value) / 32767.0f;
}

// 1 below -z, 0 inside, 2 above z: one axis of the clip flags.
uint32_t AxisCode(float value, float z) {
    if (value < -z) {
        return 1;
    }
    return value > z ? 2 : 0;
}

} // namespace

// Builds the tables now, so that the cost does not fall on the first lookup.
QVMath::QVMath() {
    Tables();
}

const int32_t* QVMath::RandomTable() {
    return Tables().random;
}

// Reseeds the platform generator as a side effect; the same seed refills the table with the same
// numbers.
void QVMath::FillRandomTable(uint32_t seed, int32_t* table) {
    plat::srand(seed);
    for (int32_t i = 0; i < kRandomCount; ++i) {
        table[i] = plat::rand();
    }
}

// Takes a first guess from the bit pattern and refines it with two Newton steps. Meant for
// positive x; 0 gives a large finite number, not infinity.
float QVMath::InvSqrt(float x) const {
    const int32_t bits = std::bit_cast<int32_t>(x);
    float y = std::bit_cast<float>(0x5F3759DF - (bits >> 1));
    const float h = x * 0.5f;
    y = static_cast<float>(y * (1.5 - static_cast<double>(h) * y * y));
    y = static_cast<float>(y * (1.5L - static_cast<long double>(h) * y * y));
    return y;
}

float QVMath::FastSqrt(float x) const {
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    // Without this case the bit arithmetic would give a tiny non-zero root for 0.
    if (bits == 0) {
        return 0.0f;
    }
    // Halves the exponent around that of 1.0, and the mask drops what the shift spills into other
    // bits. For 4.0 this gives 0x40000000, index 0x8000 holds mantissa 0, and the result is 2.0.
    // The low 8 bits of the input are ignored.
    const uint32_t exponent = (((bits - 0x3F800000u) >> 1) + 0x3F800000u) & 0x7F800000u;
    const uint32_t index = (bits >> 8) & 0xFFFFu;
    return std::bit_cast<float>(exponent | Tables().squareRoots[index]);
}

void QVMath::Normalize(D3DXVECTOR3* v) const {
    D3DXVec3Normalize(v, v);
}

float QVMath::Length(const D3DXVECTOR3* v) const {
    return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
}

float QVMath::DotProduct(const D3DXVECTOR3* a, const D3DXVECTOR3* b) const {
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

void QVMath::CrossProduct(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) const {
    // Copying the inputs first lets out be the same vector as a or b.
    const double ax = a->x, ay = a->y, az = a->z;
    const double bx = b->x, by = b->y, bz = b->z;
    *out = D3DXVECTOR3(static_cast<float>(ay * bz - az * by), static_cast<float>(az * bx - ax * bz),
                       static_cast<float>(ax * by - ay * bx));
}

D3DXVECTOR3 QVMath::LinearInterpolate(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float t) const {
    return {LinearInterpolate(a.x, b.x, t), LinearInterpolate(a.y, b.y, t),
            LinearInterpolate(a.z, b.z, t)};
}

// A weighted average of four points, with weights falling to 0 at distance 2, so t belongs in 0 to
// 1. At t = 0 the weights are 0.5625, 1, 0.5625 and 0: the curve passes near p1, not through it.
// Dividing by the sum, here 2.125, makes the weights add up to 1.
void QVMath::BezierPath(D3DXVECTOR3* out, const D3DXVECTOR3* p0, const D3DXVECTOR3* p1,
                        const D3DXVECTOR3* p2, const D3DXVECTOR3* p3, float t) const {
    const auto kernel = [](float s) -> float {
        return 0.0625f * s * s * s * s - 0.5f * s * s + 1.0f;
    };
    const float w0 = kernel(t + 1.0f);
    const float w1 = kernel(t);
    const float w2 = kernel(t - 1.0f);
    const float w3 = kernel(t - 2.0f);
    const float sum = w0 + w1 + w2 + w3;
    *out = (*p0 * w0 + *p1 * w1 + *p2 * w2 + *p3 * w3) / sum;
}

float QVMath::Distance2D(const D3DXVECTOR2* a, const D3DXVECTOR2* b) const {
    const D3DXVECTOR2 d = *a - *b;
    return D3DXVec2Length(&d);
}

float QVMath::Distance3D(const D3DXVECTOR3* a, const D3DXVECTOR3* b) const {
    const D3DXVECTOR3 d = *a - *b;
    return Length(&d);
}

int QVMath::GetRand() {
    const int32_t* table = RandomTable();
    int32_t index = randomIndex_.load(std::memory_order_relaxed);
    int32_t taken = 0;
    // A failed exchange reloads index and tries again, so concurrent callers do not take the same
    // step. The stored value may reach kRandomCount; the next call then wraps to entry 0. Relaxed
    // order is enough, as the table itself does not change.
    do {
        taken = index < 0 || index >= kRandomCount ? 0 : index;
    } while (!randomIndex_.compare_exchange_weak(index, taken + 1, std::memory_order_relaxed));
    return table[taken];
}

// Replays the same table from its start; the numbers are not drawn anew.
void QVMath::RestartRandom() {
    randomIndex_.store(0, std::memory_order_relaxed);
}

float QVMath::GetRandomMinMax(float min, float max) {
    return min + (max - min) * Ratio(GetRand());
}

// An even height z and an even angle spread the directions evenly over the unit sphere. Each call
// uses two table entries, z first.
D3DXVECTOR3 QVMath::GetRandomVector() {
    const float z = 2.0f * Ratio(GetRand()) - 1.0f;
    const float r = std::sqrt(1.0f - z * z);
    const float angle = Ratio(GetRand()) * 6.2831855f - 3.1415927f;
    return {std::cos(angle) * r, std::sin(angle) * r, z};
}

// Divides 16.16 fixed-point numbers: 65536 / 131072 (1.0 / 2.0) gives 32768, or 0.5. Divisors
// nearer to 0 than 4096 are moved out to 4096 with their sign, and 0 counts as positive, so no
// division by zero occurs.
int QVMath::FixedDivision(int a, int b) const {
    if (b >= 0 && b < 4096) {
        b = 4096;
    } else if (b < 0 && b > -4096) {
        b = -4096;
    }
    // The product needs 64 bits: 65536 * 65536 already exceeds 32.
    return static_cast<int32_t>(static_cast<int64_t>(a) * 65536 / b);
}

// The point is taken with w = 1 and the resulting w is dropped without a division, so a projection
// matrix does not give projected coordinates here.
void QVMath::Transform(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) const {
    D3DXVECTOR4 r;
    D3DXVec3Transform(&r, v, m);
    *out = D3DXVECTOR3(r.x, r.y, r.z);
}

void QVMath::TransformVertex(const QV_VERTEX* vertex, const D3DXMATRIX* m,
                             QV_VERTEX_DATA* data) const {
    const D3DXVECTOR3 position(vertex->x, vertex->y, vertex->z);
    D3DXVECTOR3 camera;
    Transform(&camera, &position, m);
    data->cameraX = camera.x;
    data->cameraY = camera.y;
    data->cameraZ = camera.z;
}

void QVMath::clipcheck_nodiv(QV_VERTEX_DATA* data, const float* farClip) const {
    const float z = data->cameraZ;
    const uint32_t far = z > *farClip ? 1 : 0;
    // Bit 0 is the far plane, bits 1 and 2 are y, bits 3 and 4 are x, and 0 means inside. For x =
    // 5, y = 0, z = 2 and a farther far plane the code is (2 * 4 + 0) * 2 = 16.
    const uint32_t code = (AxisCode(data->cameraX, z) * 4 + AxisCode(data->cameraY, z)) * 2 + far;
    data->clipFlags = static_cast<uint16_t>(code);
}

void QVMath::clipcheck(QV_VERTEX_DATA* data, const float* farClip) const {
    clipcheck_nodiv(data, farClip);
    data->reciprocalZ = 1.0f / data->cameraZ;
}

float QVMath::ClampFloat(float value, float low, float high) const {
    if (value < low) {
        return low;
    }
    return value > high ? high : value;
}

// Writes positions only; the other fields of out stay as they were. out may be a or b itself.
void QVMath::Morph(const QV_VERTEX* a, const QV_VERTEX* b, QV_VERTEX* out, int32_t count,
                   float t) const {
    for (int32_t i = 0; i < count; ++i) {
        out[i].x = a[i].x * (1.0f - t) + b[i].x * t;
        out[i].y = a[i].y * (1.0f - t) + b[i].y * t;
        out[i].z = a[i].z * (1.0f - t) + b[i].z * t;
    }
}

void QVMath::MorphWithNormals(const QV_VERTEX* a, const QV_VERTEX* b, QV_VERTEX* out, int32_t count,
                              float t) const {
    const auto whole = [](float value) -> float {
        // Written as a negated comparison so that NaN also ends up as 0.
        if (!(std::fabs(value) < 2147483648.0f)) {
            return 0.0f;
        }
        const auto truncated = static_cast<int64_t>(std::trunc(value));
        // Drops the fraction and wraps to 16 bits: 40000.7 becomes -25536, and 0.7 becomes 0, so
        // normals must be on an integer scale, not of unit length.
        return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(truncated)));
    };
    Morph(a, b, out, count, t);
    for (int32_t i = 0; i < count; ++i) {
        out[i].nx = whole(a[i].nx * (1.0f - t) + b[i].nx * t);
        out[i].ny = whole(a[i].ny * (1.0f - t) + b[i].ny * t);
        out[i].nz = whole(a[i].nz * (1.0f - t) + b[i].nz * t);
    }
}

} // namespace Quorvane
