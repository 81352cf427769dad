/*
 * Checks the math class against values worked out by hand: the random table and the draws from it,
 * fixed-point division, scalars, vectors, transforms, clip flags and morphing. Transformed
 * vertices pass through QV_VERTEX_DATA: TransformVertex writes the camera coordinates, and the
 * clip checks read them and write the flags. Apart from the random table, which depends on the
 * time it was filled, inputs are fixed and most need neither camera nor viewport.
 */
#include "engine/core/QVMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

using Quorvane::QV_VERTEX;
using Quorvane::QV_VERTEX_DATA;
using Quorvane::QVMath;

// The five numbers are the first results of the Microsoft C run-time's rand() after srand(1),
// whose largest value is 32767.
TEST(QVMath, RandomTableIsTheRunTimeGeneratorFromTheSeed) {
    std::vector<int32_t> table(QVMath::kRandomCount);
    QVMath::FillRandomTable(1, table.data());
    EXPECT_EQ(std::vector<int32_t>(table.begin(), table.begin() + 5),
              (std::vector<int32_t>{41, 18467, 6334, 26500, 19169}));
    EXPECT_TRUE(
        std::all_of(table.begin(), table.end(), [](int32_t v) { return v >= 0 && v <= 32767; }));
}

TEST(QVMath, RandomTableWasSeededWithTheLoadTime) {
    const int32_t* table = QVMath::RandomTable();
    std::vector<int32_t> candidate(QVMath::kRandomCount);
    const auto now = static_cast<uint32_t>(std::time(nullptr));
    bool matched = false;
    // The seed is not kept, so the loop refills a candidate table for each second from now back to
    // 3599 seconds ago until one matches. A table filled longer ago than that would not be found.
    for (uint32_t seed = now; seed + 3600 > now && !matched; --seed) {
        QVMath::FillRandomTable(seed, candidate.data());
        matched = std::equal(candidate.begin(), candidate.end(), table);
    }
    EXPECT_TRUE(matched);
}

TEST(QVMath, GetRandRepeatsEveryTenThousandDraws) {
    QVMath math;
    std::vector<int> first(QVMath::kRandomCount);
    for (int& value : first) {
        value = math.GetRand();
    }
    EXPECT_TRUE(std::equal(first.begin(), first.end(), QVMath::RandomTable()));
    // Draw 10001 wraps to the first entry. The position then stands at the third, so the restart
    // below has something to undo.
    EXPECT_EQ(math.GetRand(), first[0]);
    EXPECT_EQ(math.GetRand(), first[1]);
    math.RestartRandom();
    EXPECT_EQ(math.GetRand(), first[0]) << "a restart takes the first value again";
}

TEST(QVMath, RandomRangesStayInside) {
    QVMath math;
    for (int i = 0; i < 200; ++i) {
        const float value = math.GetRandomMinMax(2.0f, 4.0f);
        ASSERT_GE(value, 2.0f);
        ASSERT_LE(value, 4.0f);
        const D3DXVECTOR3 v = math.GetRandomVector();
        ASSERT_NEAR(math.Length(&v), 1.0f, 1e-4f);
    }
}

TEST(QVMath, FixedDivisionHoldsTheDivisorAwayFromZero) {
    struct Case {
        int a, b, result;
    };
    // The result is a * 65536 / b, as for 16.16 numbers. A divisor nearer to zero than 4096 is
    // replaced by 4096 with its own sign, and 0 counts as positive. So 1 / 0 becomes 65536 / 4096
    // = 16, and 65536 / -1 becomes 65536 * 65536 / -4096 = -1048576. The product reaches 2^32
    // here, so it needs more than 32 bits.
    const Case cases[] = {{1, 0, 16},
                          {65536, -1, -1048576},
                          {65536, 4095, 1048576},
                          {65536, 8192, 524288},
                          {-65536, 8192, -524288},
                          {7, -4096, -112}};
    QVMath math;
    for (const Case& c : cases) {
        EXPECT_EQ(math.FixedDivision(c.a, c.b), c.result) << c.a << "/" << c.b;
    }
}

TEST(QVMath, SquareRootsAndScalars) {
    QVMath math;
    EXPECT_EQ(math.FastSqrt(4.0f), 2.0f);
    EXPECT_NEAR(math.FastSqrt(2.0f), 1.41421f, 1e-4f);
    // Zero must come out as exactly 0, with no tolerance, although other roots are approximate.
    EXPECT_EQ(math.FastSqrt(0.0f), 0.0f);
    EXPECT_NEAR(math.FastSqrt(1000.0f), std::sqrt(1000.0f), 0.01f);
    EXPECT_NEAR(math.InvSqrt(4.0f), 0.5f, 1e-4f);
    EXPECT_EQ(math.ClampFloat(5, 0, 1), 1.0f);
    EXPECT_EQ(math.ClampFloat(-1, 0, 1), 0.0f);
    EXPECT_EQ(math.ClampFloat(0.5f, 0, 1), 0.5f);
    EXPECT_FLOAT_EQ(math.Deg2Rad(180.0f), 3.1415927f);
    EXPECT_FLOAT_EQ(math.Rad2Deg(3.1415927f), 180.0f);
    EXPECT_EQ(math.LinearInterpolate(2.0f, 4.0f, 0.25f), 2.5f);
}

TEST(QVMath, VectorOperations) {
    QVMath math;
    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
    D3DXVECTOR3 z;
    math.CrossProduct(&z, &x, &y);
    EXPECT_EQ(z, D3DXVECTOR3(0, 0, 1));
    EXPECT_EQ(math.DotProduct(&x, &y), 0.0f);
    D3DXVECTOR3 v(3, 0, 4);
    EXPECT_EQ(math.Length(&v), 5.0f);
    math.Normalize(&v);
    EXPECT_NEAR(v.x, 0.6f, 1e-6f);
    const D3DXVECTOR2 a(0, 0), b(3, 4);
    EXPECT_EQ(math.Distance2D(&a, &b), 5.0f);
    EXPECT_EQ(math.Distance3D(&x, &y), std::sqrt(2.0f));

    const D3DXVECTOR3 p0(0, 0, 0), p1(10, 0, 0), p2(20, 0, 0), p3(30, 0, 0);
    D3DXVECTOR3 out;
    // The weighted sum is divided by the sum of the weights, 2.125. For x that is (10 + 11.25) /
    // 2.125 = 10.
    math.BezierPath(&out, &p0, &p1, &p2, &p3, 0.0f);
    // Weights 0.5625, 1, 0.5625, 0: near p1, not on it.
    EXPECT_FLOAT_EQ(out.x, (10.0f + 0.5625f * 20.0f) / 2.125f);
}

TEST(QVMath, TransformKeepsTheUndividedPoint) {
    QVMath math;
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    m._41 = 1;
    m._42 = 2;
    m._43 = 3;
    m._44 = 2; // no division by w
    const D3DXVECTOR3 v(1, 1, 1);
    D3DXVECTOR3 out;
    // The translation moves (1, 1, 1) to (2, 3, 4). Dividing by w = 2 would give (1, 1.5, 2)
    // instead.
    math.Transform(&out, &v, &m);
    EXPECT_EQ(out, D3DXVECTOR3(2, 3, 4));
    QV_VERTEX vertex{1, 1, 1, 0, 0, 0, nullptr, 0, 0, 0};
    QV_VERTEX_DATA data{};
    math.TransformVertex(&vertex, &m, &data);
    EXPECT_EQ(data.cameraX, 2.0f);
    EXPECT_EQ(data.cameraY, 3.0f);
    EXPECT_EQ(data.cameraZ, 4.0f);
}

// A point is inside while |x| <= z, |y| <= z and z is within the far distance. The bits are 16 for
// x > z, 8 for x < -z, 4 for y > z, 2 for y < -z and 1 for beyond far. They add up: (20, -20, 15)
// breaks the right and lower limits and gets 16 + 2.
TEST(QVMath, ClipCodes) {
    struct Case {
        float x, y, z;
        uint16_t flags;
    };
    const float far = 100.0f;
    // The smallest float above 10. At z = 10 an x of exactly 10 is still inside, and this next
    // value is out.
    const float above = std::nextafter(10.0f, 20.0f);
    const Case cases[] = {
        {0, 0, 10, 0},         {10, 0, 10, 0},     {above, 0, 10, 16}, {-above, 0, 10, 8},
        {0, above, 10, 4},     {0, -above, 10, 2}, {0, 0, 101, 1},     {-20, 20, 10, 8 + 4},
        {20, -20, 15, 16 + 2}, {-20, 0, 150, 1},
    };
    QVMath math;
    for (const Case& c : cases) {
        QV_VERTEX_DATA data{};
        data.cameraX = c.x;
        data.cameraY = c.y;
        data.cameraZ = c.z;
        math.clipcheck(&data, &far);
        EXPECT_EQ(data.clipFlags, c.flags) << c.x << "," << c.y << "," << c.z;
        EXPECT_EQ(data.reciprocalZ, 1.0f / c.z);
        QV_VERTEX_DATA nodiv = data;
        // A marker value no case would produce: it must survive, since the nodiv variant sets the
        // flags but leaves reciprocalZ alone.
        nodiv.reciprocalZ = -7.0f;
        math.clipcheck_nodiv(&nodiv, &far);
        EXPECT_EQ(nodiv.clipFlags, c.flags);
        EXPECT_EQ(nodiv.reciprocalZ, -7.0f);
    }
}

TEST(QVMath, MorphBlendsPositionsAndWholeNormals) {
    QVMath math;
    const QV_VERTEX a{0, 0, 0, 0, 0, 0, nullptr, 0, 0, 0};
    const QV_VERTEX b{10, 20, 30, 100, -100, 3, nullptr, 0, 0, 0};
    QV_VERTEX out{};
    math.Morph(&a, &b, &out, 1, 0.25f);
    EXPECT_EQ(out.x, 2.5f);
    EXPECT_EQ(out.z, 7.5f);
    // Normals are stored as whole numbers, so the blend is cut towards zero: a quarter of the way
    // from 0 to 3 is 0.75 and becomes 0, while 100 and -100 give 25 and -25.
    math.MorphWithNormals(&a, &b, &out, 1, 0.25f);
    EXPECT_EQ(out.y, 5.0f);
    EXPECT_EQ(out.nx, 25.0f);
    EXPECT_EQ(out.ny, -25.0f);
    EXPECT_EQ(out.nz, 0.0f); // 0.75 truncated
}
