/*
 * Builds and combines 4x4 matrices and planes for row vectors, where a product applies its left
 * factor first. The functions share no state and can be called in any order. Inverse and the two
 * plane functions still give the right result when the output is the same object as the input,
 * because they read what they need before they overwrite it.
 */
#include "engine/core/QVMatrixMath.h"

#include <cmath>
#include <utility>

namespace Quorvane::matrix {

D3DXMATRIX Translation(float x, float y, float z) {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    m(3, 0) = x;
    m(3, 1) = y;
    m(3, 2) = z;
    return m;
}

D3DXMATRIX Scaling(float x, float y, float z) {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    m(0, 0) = x;
    m(1, 1) = y;
    m(2, 2) = z;
    return m;
}

// Each axis gets its own matrix, and z * x * y applies them to a row vector from left to right.
// With yaw at 90 degrees and the other angles 0, (0, 0, 1) picks row 2 of y and becomes (1, 0, 0).
D3DXMATRIX RotationYawPitchRoll(float yaw, float pitch, float roll) {
    const float cy = std::cos(yaw), sy = std::sin(yaw);
    const float cp = std::cos(pitch), sp = std::sin(pitch);
    const float cr = std::cos(roll), sr = std::sin(roll);
    const D3DXMATRIX z(cr, sr, 0, 0, -sr, cr, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    const D3DXMATRIX x(1, 0, 0, 0, 0, cp, sp, 0, 0, -sp, cp, 0, 0, 0, 0, 1);
    const D3DXMATRIX y(cy, 0, -sy, 0, 0, 1, 0, 0, sy, 0, cy, 0, 0, 0, 0, 1);
    return z * x * y;
}

D3DXMATRIX Transpose(const D3DXMATRIX& m) {
    D3DXMATRIX out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out(r, c) = m(c, r);
        }
    }
    return out;
}

// Gauss-Jordan elimination with partial pivoting, in double precision.
bool Inverse(const D3DXMATRIX& m, D3DXMATRIX& out) {
    // The left half holds m and the right half the identity. The row steps that turn the left half
    // into the identity turn the right half into the inverse.
    double a[4][8] = {};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m(r, c);
        }
        a[r][4 + r] = 1.0;
    }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r) {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) {
                pivot = r;
            }
        }
        // Only an exact zero counts as singular; a nearly singular matrix passes and gives very
        // large values.
        if (a[pivot][col] == 0.0) {
            return false;
        }
        std::swap(a[pivot], a[col]);
        const double scale = 1.0 / a[col][col];
        for (double& v : a[col]) {
            v *= scale;
        }
        // Clears the column above the pivot as well as below it, so no back substitution is
        // needed.
        for (int r = 0; r < 4; ++r) {
            if (r == col) {
                continue;
            }
            const double factor = a[r][col];
            for (int c = 0; c < 8; ++c) {
                a[r][c] -= factor * a[col][c];
            }
        }
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out(r, c) = static_cast<float>(a[r][4 + c]);
        }
    }
    return true;
}

void PlaneNormalize(const float in[4], float out[4]) {
    const float length = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
    // A zero normal gives scale 0 and so an all-zero plane instead of a division by zero.
    // Otherwise d is scaled too: (0, 0, 2, 6) becomes (0, 0, 1, 3).
    const float scale = length > 0.0f ? 1.0f / length : 0.0f;
    for (int i = 0; i < 4; ++i) {
        out[i] = in[i] * scale;
    }
}

// To move a plane along with points transformed by M, pass the transpose of M's inverse, not M
// itself.
void PlaneTransform(const float in[4], const D3DXMATRIX& m, float out[4]) {
    float result[4];
    for (int c = 0; c < 4; ++c) {
        result[c] = in[0] * m(0, c) + in[1] * m(1, c) + in[2] * m(2, c) + in[3] * m(3, c);
    }
    for (int c = 0; c < 4; ++c) {
        out[c] = result[c];
    }
}

} // namespace Quorvane::matrix
