/*
 * Checks the vector and matrix functions against small cases that can be done in one's head. The
 * results pin down the conventions callers depend on: row vectors, products applied left to right,
 * translation in the fourth row and a left-handed view. Exact comparison is used where the
 * arithmetic has no rounding, and a tolerance elsewhere.
 */
#include "platform/d3dx9/D3DXMath.h"

#include <gtest/gtest.h>

namespace {

D3DXMATRIX Translation(float x, float y, float z) {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}

D3DXMATRIX ScaleX(float s) {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    m._11 = s;
    return m;
}

} // namespace

TEST(D3DXMath, VectorsFollowD3DXRules) {
    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
    D3DXVECTOR3 z;
    D3DXVec3Cross(&z, &x, &y);
    EXPECT_EQ(z, D3DXVECTOR3(0, 0, 1));
    const D3DXVECTOR3 v(3, 4, 0);
    // A 3-4-5 triangle keeps the root exact, so plain equality will do; 0.6 below has no exact
    // float and needs the looser comparison.
    EXPECT_EQ(D3DXVec3Length(&v), 5.0f);
    EXPECT_EQ(D3DXVec3LengthSq(&v), 25.0f);
    EXPECT_EQ(D3DXVec3Dot(&v, &x), 3.0f);
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, &v);
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    const D3DXVECTOR3 zero;
    // A vector of length zero has no direction: it normalises to zero instead of dividing by its
    // length.
    D3DXVec3Normalize(&n, &zero);
    EXPECT_EQ(n, zero);
    const D3DXVECTOR2 a(3, 4);
    EXPECT_EQ(D3DXVec2Length(&a), 5.0f);
}

TEST(D3DXMath, RowVectorsAndMultiplicationOrder) {
    // The left factor acts first: x = 1 is doubled, then moved, 1 * 2 + 1 = 3. The swapped product
    // below moves first: (1 + 1) * 2 = 4.
    const D3DXMATRIX scaleThenMove = ScaleX(2) * Translation(1, 0, 0);
    const D3DXVECTOR3 p(1, 1, 1);
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &p, &scaleThenMove);
    EXPECT_EQ(out, D3DXVECTOR3(3, 1, 1));
    D3DXMATRIX product;
    const D3DXMATRIX a = Translation(1, 0, 0), b = ScaleX(2);
    D3DXMatrixMultiply(&product, &a, &b);
    D3DXVec3TransformCoord(&out, &p, &product);
    EXPECT_EQ(out, D3DXVECTOR3(4, 1, 1));

    D3DXMATRIX w;
    D3DXMatrixIdentity(&w);
    // Makes w come out as 2. Transform keeps it as a fourth component, while TransformCoord
    // divides it away, so 1 becomes 0.5.
    w._44 = 2;
    D3DXVECTOR4 full;
    D3DXVec3Transform(&full, &p, &w);
    EXPECT_EQ(full, D3DXVECTOR4(1, 1, 1, 2));
    D3DXVec3TransformCoord(&out, &p, &w);
    EXPECT_EQ(out, D3DXVECTOR3(0.5f, 0.5f, 0.5f));
}

TEST(D3DXMath, LookAtIsLeftHanded) {
    const D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    const D3DXVECTOR3 origin(0, 0, 0), right(1, 0, 0);
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &origin, &view);
    EXPECT_EQ(out, D3DXVECTOR3(0, 0, 5)); // in front of the camera: positive z
    D3DXVec3TransformCoord(&out, &right, &view);
    // World +x stays +x when looking along +z, and the point is 5 units from the eye.
    EXPECT_EQ(out, D3DXVECTOR3(1, 0, 5));

    // A camera on the x axis turns the view by 90 degrees, which an implementation that only
    // translates would fail.
    const D3DXVECTOR3 side(5, 0, 0);
    D3DXMatrixLookAtLH(&view, &side, &at, &up);
    D3DXVec3TransformCoord(&out, &origin, &view);
    EXPECT_NEAR(out.z, 5.0f, 1e-6f);
    const D3DXVECTOR3 ahead(0, 0, 1);
    D3DXVec3TransformCoord(&out, &ahead, &view);
    EXPECT_NEAR(out.x, 1.0f, 1e-6f); // looking along -x, +z lies to the right
}
