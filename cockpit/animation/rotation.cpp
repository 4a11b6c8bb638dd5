/*
 * Converts angles to matrices, and matrices to quaternions and back. All three functions share one
 * layout, in which element (row, column) is at row * 4 + column and the translation fills the last
 * row, so a sign changed in one must change in the others.
 */
#include "cockpit/animation/rotation.h"

#include <cmath>

namespace cockpit {

// A yaw of a quarter turn alone gives the rows (0, 0, -1), (0, 1, 0) and (1, 0, 0), so the x axis
// turns to -z.
void ypr_matrix(float yaw, float pitch, float roll, float* out)
{
    const float cy = std::cos(yaw), sy = std::sin(yaw);
    const float cp = std::cos(pitch), sp = std::sin(pitch);
    const float cr = std::cos(roll), sr = std::sin(roll);
    const float m[16] = {
        cr * cy + sr * sp * sy,
        sr * cp,
        sr * sp * cy - cr * sy,
        0,
        cr * sp * sy - sr * cy,
        cr * cp,
        sr * sy + cr * sp * cy,
        0,
        cp * sy,
        -sp,
        cp * cy,
        0,
        0,
        0,
        0,
        1,
    };
    for (int i = 0; i < 16; ++i)
        out[i] = m[i];
}

// The trace method: from the largest of the trace and the three diagonal terms, so that the
// square root is always taken of a value of at least a quarter.
void quaternion_from_matrix(const float* m, float* q)
{
    const auto at = [m](int row, int column) { return m[row * 4 + column]; };
    const float trace = at(0, 0) + at(1, 1) + at(2, 2);
    if (trace > 0.0f) {
        // s is four times w: the identity has trace 3, so s = 4, w = 1 and the differences are 0.
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q[3] = 0.25f * s;
        q[0] = (at(1, 2) - at(2, 1)) / s;
        q[1] = (at(2, 0) - at(0, 2)) / s;
        q[2] = (at(0, 1) - at(1, 0)) / s;
    } else if (at(0, 0) > at(1, 1) && at(0, 0) > at(2, 2)) {
        // A half turn about x has the diagonal 1, -1, -1 and trace -1; here s = 4, giving x = 1
        // and w = 0, where the first branch would divide by zero.
        const float s = std::sqrt(1.0f + at(0, 0) - at(1, 1) - at(2, 2)) * 2.0f;
        q[3] = (at(1, 2) - at(2, 1)) / s;
        q[0] = 0.25f * s;
        q[1] = (at(1, 0) + at(0, 1)) / s;
        q[2] = (at(2, 0) + at(0, 2)) / s;
    } else if (at(1, 1) > at(2, 2)) {
        const float s = std::sqrt(1.0f + at(1, 1) - at(0, 0) - at(2, 2)) * 2.0f;
        q[3] = (at(2, 0) - at(0, 2)) / s;
        q[0] = (at(1, 0) + at(0, 1)) / s;
        q[1] = 0.25f * s;
        q[2] = (at(2, 1) + at(1, 2)) / s;
    } else {
        const float s = std::sqrt(1.0f + at(2, 2) - at(0, 0) - at(1, 1)) * 2.0f;
        q[3] = (at(0, 1) - at(1, 0)) / s;
        q[0] = (at(2, 0) + at(0, 2)) / s;
        q[1] = (at(2, 1) + at(1, 2)) / s;
        q[2] = 0.25f * s;
    }
    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (int i = 0; i < 4; ++i)
        q[i] /= length;
}

void matrix_from_quaternion(const float* q, const float* t, float* out)
{
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float m[16] = {
        1 - 2 * (y * y + z * z),
        2 * (x * y + z * w),
        2 * (x * z - y * w),
        0,
        2 * (x * y - z * w),
        1 - 2 * (x * x + z * z),
        2 * (y * z + x * w),
        0,
        2 * (x * z + y * w),
        2 * (y * z - x * w),
        1 - 2 * (x * x + y * y),
        0,
        t[0],
        t[1],
        t[2],
        1,
    };
    // Copied after all sixteen are computed, so out may overlap q or t.
    for (int i = 0; i < 16; ++i)
        out[i] = m[i];
}

} // namespace cockpit
