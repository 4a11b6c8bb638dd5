/*
 * Computes trigonometric functions and powers from short polynomials and fractions, and converts
 * rotations between angles, matrices and quaternions. The trigonometric functions reduce the
 * argument to a small interval, evaluate there and handle the sign through the float's bits; the
 * power function works on exponent and mantissa separately. The rotation functions use the
 * standard library's sine, cosine and square root instead.
 */
#include "core/maths.h"

#include <cmath>
#include <cstring>

namespace base {

namespace {

constexpr u32 sign_bit = 0x80000000u;

u32 bits_of(float f)
{
    u32 u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float float_of(u32 u)
{
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// The approximate reciprocal refined by one Newton step.
float rcp_refined(float x)
{
    // If r has relative error e, the step leaves about e squared. At x = 0 it multiplies zero by
    // infinity and gives NaN, which fast_tan has to avoid.
    const float r = approx_reciprocal(x);
    return 2.0f * r - x * r * r;
}

// The sine polynomial over a quarter turn, f in [0, 1] standing for [0, pi/2].
float quarter_sine(float f)
{
    const float f2 = f * f;
    return f * (((-0.0046817539f * f2 + 0.079692625f) * f2 - 0.64596409f) * f2 + 1.5707964f);
}

// t counts quarter turns; sign is the sign bit of the result before the quadrant's own.
float sine_of_quarters(float t, u32 sign)
{
    const i32 q = float_to_int(t);
    // Beyond the range of i32, or for NaN, q is -2147483648 and the cap holds f at 1, inside the
    // polynomial's interval.
    float f = min_f(t - int_to_float(q), 1.0f);
    if (q & 1)
        f = 1.0f - f;
    // Bit 1 of q, moved to bit 31, negates quarters 2 and 3. For t = 3.25, q is 3 and f was
    // reversed to 0.75, so the result is about -0.924.
    sign ^= (static_cast<u32>(q) & 2u) << 30;
    return float_of(bits_of(quarter_sine(f)) ^ sign);
}

// The continued fraction of atan over [-1, 1], divisions by the approximate reciprocal.
float atan_unit(float x)
{
    const float u = x * x;
    // Built from the innermost denominator outwards. At x = 1 the last d is about 16.41, giving
    // 0.7854, or pi/4.
    float d = u + 1.2797564f;
    d = u + 2.197217f - 0.09164612f * approx_reciprocal(d);
    d = u + 6.8193064f - 1.3956946f * approx_reciprocal(d);
    d = u + 28.205206f - 94.393929f * approx_reciprocal(d);
    return 12.888383f * x * approx_reciprocal(d);
}

} // namespace

float fast_sin(float x)
{
    const u32 sign = bits_of(x) & sign_bit;
    const float a = float_of(bits_of(x) & ~sign_bit);
    return sine_of_quarters(a * 0.63661975f, sign);
}

float fast_cos(float x)
{
    // Cosine is even, so the sign can go; adding a quarter turn makes it a sine.
    const float a = float_of(bits_of(x) & ~sign_bit);
    return sine_of_quarters((a + 1.5707964f) * 0.63661975f, 0);
}

float fast_tan(float x)
{
    const u32 sign = bits_of(x) & sign_bit;
    const float a = float_of(bits_of(x) & ~sign_bit);
    // i counts steps of pi/4 and j rounds odd ones up, so f is the offset from the nearest
    // multiple of pi/2. Bit 1 of k marks the odd multiples, where the result is -1/tan(f). For x =
    // 2, i, j and k are 2, f is 0.429 and the result about -2.185.
    const i32 i = float_to_int(a * 1.2732395f);
    const i32 j = i + (i & 1);
    const i32 k = (i & 7) + (i & 1);
    const float f = min_f(a - int_to_float(j) * 0.78539819f, 1.0f);
    const float g = float_of(bits_of(f) ^ sign);
    const float f2 = f * f;
    const float p = ((-13093.694f * f2 + 1153516.6f) * f2 - 17956526.0f) * f2;
    const float q = (((f2 + 13681.296f) * f2 - 1320892.4f) * f2 + 25008380.0f) * f2 - 53869576.0f;
    const float t = g + g * p * rcp_refined(q);
    if (!(k & 2))
        return t;
    // With f zero, t is zero too and rcp_refined would give NaN, so a large finite value stands
    // for the pole.
    if (f2 == 0.0f)
        return float_of(0x60000000u | ((bits_of(t) & sign_bit) ^ sign_bit)); // 2^65, sign opposite to t's
    return -rcp_refined(t);
}

float fast_atan(float x)
{
    const u32 sign = bits_of(x) & sign_bit;
    const float a = float_of(bits_of(x) & ~sign_bit);
    if (a <= 1.0f)
        return atan_unit(x);
    // Uses atan(x) = pi/2 - atan(1/x), with pi/2 taking the sign of x; x = 2 gives 1.571 - 0.464 =
    // 1.107.
    const float half_pi = float_of(bits_of(1.5707964f) | sign);
    return half_pi - atan_unit(approx_reciprocal(x));
}

float fast_pow(float x, float y)
{
    // The negated test makes NaN return 0 as well.
    if (!(x > 0.0f))
        return 0.0f;
    // Subnormals become the smallest normal float, because the split below assumes an implicit
    // leading 1.
    x = max_f(x, 1.1754944e-38f);
    const u32 xb = bits_of(x);
    const i32 e = static_cast<i32>((xb >> 23) & 0xFF) - 127;
    const float m = float_of((xb & 0x007FFFFFu) | 0x3F800000u);
    const float z = 2.0f * (m - 1.0f) * approx_reciprocal(m + 1.0f);
    const float w = z * z;
    const float ln_m = z + z * w * (-0.78958029f * w * w + 16.386665f * w - 64.140999f) *
                               approx_reciprocal(-35.672279f * w * w + 312.09378f * w - 769.69196f);
    float t = y * (int_to_float(e) + 1.442695f * ln_m);
    // Keeps n within -127..127, so n + 127 fits the exponent field; at -127 that field and the
    // result are 0. A NaN t becomes the lower bound.
    t = min_f(max_f(t, -127.49999f), 127.49999f);
    const float rounded = t + 0.5f;
    i32 n = float_to_int(rounded);
    if (int_to_float(n) > rounded)
        --n; // floor for negative values
    // f stays within about half of zero. For x = 8 and y = 0.5, t is 1.5, n is 2 and f is -0.5,
    // giving 4 x 0.7071 = 2.828.
    const float f = t - int_to_float(n);
    const float f2 = f * f;
    const float p = f * (0.023093348f * f2 * f2 + 20.202066f * f2 + 1513.9069f);
    const float q = 233.1842f * f2 + 4368.2114f;
    const float two_f = 1.0f + 2.0f * p * approx_reciprocal(q - p);
    return float_of(static_cast<u32>(n + 127) << 23) * two_f;
}

// --- Rotations ----------------------------------------------------------------------------------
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
        // For a rotation the trace is 4w^2 - 1, so s is 4w; the other branches likewise get four
        // times x, y or z. The identity has trace 3, s = 4 and w = 1.
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q[3] = 0.25f * s;
        q[0] = (at(1, 2) - at(2, 1)) / s;
        q[1] = (at(2, 0) - at(0, 2)) / s;
        q[2] = (at(0, 1) - at(1, 0)) / s;
    } else if (at(0, 0) > at(1, 1) && at(0, 0) > at(2, 2)) {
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
    // The matrix is complete in m before anything is written, so q and t may lie inside out.
    for (int i = 0; i < 16; ++i)
        out[i] = m[i];
}

} // namespace base
