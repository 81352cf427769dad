/*
 * Does the vector and matrix arithmetic in plain floats, with no state kept between calls.
 * Functions with an `out` pointer fill it and return the same pointer, so calls can be nested.
 * Their results are complete before `out` is written, which lets `out` be one of the inputs.
 * Pointers are used unchecked and must not be null. The longer operations are built from the
 * shorter ones: the view matrix from cross products, normalising and dot products, the centred
 * orthographic box from the off-centre one.
 */
#include "platform/d3dx9/D3DXMath.h"

#include <cmath>

D3DXVECTOR3& D3DXVECTOR3::operator+=(const D3DXVECTOR3& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
}

D3DXVECTOR3& D3DXVECTOR3::operator-=(const D3DXVECTOR3& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
}

D3DXVECTOR3& D3DXVECTOR3::operator*=(float f) {
    x *= f;
    y *= f;
    z *= f;
    return *this;
}

D3DXMATRIX::D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23,
                       float m24, float m31, float m32, float m33, float m34, float m41, float m42,
                       float m43, float m44)
    : D3DMATRIX{} {
    const float values[16] = {m11, m12, m13, m14, m21, m22, m23, m24,
                              m31, m32, m33, m34, m41, m42, m43, m44};
    for (int i = 0; i < 16; ++i) {
        // The values come row by row, so index 7 (m24) goes to row 7 / 4 = 1, column 7 % 4 = 3.
        m[i / 4][i % 4] = values[i];
    }
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& other) const {
    D3DXMATRIX out;
    D3DXMatrixMultiply(&out, this, &other);
    return out;
}

// Compares exactly, without a tolerance: results that differ by rounding are unequal, and a matrix
// holding a NaN is not even equal to itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& other) const {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (m[r][c] != other.m[r][c]) {
                return false;
            }
        }
    }
    return true;
}

float D3DXVec2Length(const D3DXVECTOR2* v) {
    return std::sqrt(v->x * v->x + v->y * v->y);
}

float D3DXVec3LengthSq(const D3DXVECTOR3* v) {
    return v->x * v->x + v->y * v->y + v->z * v->z;
}

float D3DXVec3Length(const D3DXVECTOR3* v) {
    return std::sqrt(D3DXVec3LengthSq(v));
}

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    // Built in a local because each component reads several inputs, and `out` may be a or b. The
    // order matters: (1,0,0) with (0,1,0) gives (0,0,1), and swapping them flips the sign.
    const D3DXVECTOR3 r(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z,
                        a->x * b->y - a->y * b->x);
    *out = r;
    return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
    // The test on the length below avoids a division by zero; it also fails for a NaN length,
    // which therefore gives the zero vector too.
    const float length = D3DXVec3Length(v);
    *out = length > 0.0f ? *v / length : D3DXVECTOR3();
    return out;
}

D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    const D3DXVECTOR4 r(v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + m->_41,
                        v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + m->_42,
                        v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + m->_43,
                        v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + m->_44);
    *out = r;
    return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    // Transforms into a local first, since w is needed for the division: (2, 4, 6, 2) becomes (1,
    // 2, 3). A w of zero gives the zero vector instead of infinities, and a negative w is divided
    // by as well, which flips the signs.
    D3DXVECTOR4 r;
    D3DXVec3Transform(&r, v, m);
    *out = r.w != 0.0f ? D3DXVECTOR3(r.x / r.w, r.y / r.w, r.z / r.w) : D3DXVECTOR3();
    return out;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
    *out = D3DXMATRIX();
    for (int i = 0; i < 4; ++i) {
        out->m[i][i] = 1.0f;
    }
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
    D3DXMATRIX r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            r.m[row][col] = a->m[row][0] * b->m[0][col] + a->m[row][1] * b->m[1][col] +
                            a->m[row][2] * b->m[2][col] + a->m[row][3] * b->m[3][col];
        }
    }
    *out = r;
    return out;
}

// The camera's axes become the columns, and the negated dot products in the fourth row move `eye`
// to the origin. `eye` must differ from `at`, and `up` must not be parallel to the view direction,
// else an axis normalises to zero and the matrix cannot be inverted.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
    D3DXVECTOR3 zaxis = *at - *eye;
    D3DXVec3Normalize(&zaxis, &zaxis);
    D3DXVECTOR3 xaxis;
    D3DXVec3Cross(&xaxis, up, &zaxis);
    D3DXVec3Normalize(&xaxis, &xaxis);
    D3DXVECTOR3 yaxis;
    // Needs no normalising, as z and x are already perpendicular unit vectors. `up` itself may
    // lean towards the view direction, because y is rebuilt here.
    D3DXVec3Cross(&yaxis, &zaxis, &xaxis);
    *out = D3DXMATRIX(xaxis.x, yaxis.x, zaxis.x, 0.0f, xaxis.y, yaxis.y, zaxis.y, 0.0f, xaxis.z,
                      yaxis.z, zaxis.z, 0.0f, -D3DXVec3Dot(&xaxis, eye), -D3DXVec3Dot(&yaxis, eye),
                      -D3DXVec3Dot(&zaxis, eye), 1.0f);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
    // Maps depth to 0 at zn and 1 at zf after the division by w, which is the incoming z. With zn
    // = 1 and zf = 5, q is 1.25: z = 5 gives (6.25 - 1.25) / 5 = 1. zn and zf must differ.
    const float q = zf / (zf - zn);
    *out = D3DXMATRIX(2.0f * zn / w, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f * zn / h, 0.0f, 0.0f, 0.0f, 0.0f,
                      q, 1.0f, 0.0f, 0.0f, -zn * q, 0.0f);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zn,
                                       float zf) {
    // fovY is in radians. At 90 degrees the half angle's tangent is 1, so yScale is 1, and an
    // aspect of 2 makes the x scale 0.5.
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    const float q = zf / (zf - zn);
    *out = D3DXMATRIX(yScale / aspect, 0.0f, 0.0f, 0.0f, 0.0f, yScale, 0.0f, 0.0f, 0.0f, 0.0f, q,
                      1.0f, 0.0f, 0.0f, -zn * q, 0.0f);
    return out;
}

// Maps l..r and b..t to -1..1 and zn..zf to 0..1, so the two ends of each pair must differ. With l
// = 0 and r = 800, x = 800 gives 2 - 1 = 1. Passing b greater than t turns y upside down.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t,
                                       float zn, float zf) {
    *out = D3DXMATRIX(2.0f / (r - l), 0.0f, 0.0f, 0.0f, 0.0f, 2.0f / (t - b), 0.0f, 0.0f, 0.0f,
                      0.0f, 1.0f / (zf - zn), 0.0f, (l + r) / (l - r), (t + b) / (b - t),
                      zn / (zn - zf), 1.0f);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
    return D3DXMatrixOrthoOffCenterLH(out, -w / 2.0f, w / 2.0f, -h / 2.0f, h / 2.0f, zn, zf);
}

D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v) {
    const float length = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z + v->w * v->w);
    const float f = length > 0.0f ? 1.0f / length : 0.0f;
    *out = D3DXVECTOR4(v->x * f, v->y * f, v->z * f, v->w * f);
    return out;
}

D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    // Copied so that `out` may be v. The result is not normalised again, so any scaling in the
    // matrix changes its length.
    const D3DXVECTOR3 in = *v;
    *out = D3DXVECTOR3(in.x * m->_11 + in.y * m->_21 + in.z * m->_31,
                       in.x * m->_12 + in.y * m->_22 + in.z * m->_32,
                       in.x * m->_13 + in.y * m->_23 + in.z * m->_33);
    return out;
}
