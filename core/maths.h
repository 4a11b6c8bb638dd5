#pragma once
// The shared vector, matrix, colour and rounding vocabulary, and fast SSE approximations of the
// trigonometric functions and of pow. Matrices are row-major with row vectors (translation in the
// fourth row); vectors and matrix rows are 16-byte aligned for aligned SSE loads and stores.
// The approximations are accurate to a few units in the fourth to sixth decimal place; their
// polynomials and the places that use the approximate reciprocal define the results.
#include <xmmintrin.h>

#include <cmath>

#include "core/types.h"

namespace base {

inline constexpr float pi = 3.14159265f;
inline constexpr float two_pi = 6.28318531f;

struct alignas(16) vec4 {
    float x, y, z, w;
};

struct alignas(16) mat4 {
    float m[4][4];
};

// One colour as effects take it: each byte of an ARGB word times 1/255, in R, G, B, A order.
struct alignas(16) color4 {
    float r, g, b, a;
};

// Truncates toward zero; out of range and NaN give -2147483648.
// (Written as the instruction itself: the compiler would fold a constant argument by the language's
// rules, which leave out-of-range values undefined.)
inline i32 float_to_int(float x)
{
    i32 r;
    __asm__("cvttss2si %1, %0" : "=r"(r) : "x"(x));
    return r;
}

inline float int_to_float(i32 x)
{
    return static_cast<float>(x);
}

// Nearest integer, ties to even; out of range and NaN give -2147483648.
inline i32 round_to_int(float x)
{
    i32 r;
    __asm__("cvtss2si %1, %0" : "=r"(r) : "x"(x));
    return r;
}

// The processor's approximate reciprocal (about 12 bits). The places that take it rather than a
// division define their results by it.
inline float approx_reciprocal(float x)
{
    return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x)));
}

// a when a < b, else b (so b when either is NaN).
inline float min_f(float a, float b)
{
    return a < b ? a : b;
}

// a when a > b, else b.
inline float max_f(float a, float b)
{
    return a > b ? a : b;
}

// out = a x b. All of b and each row of a are read before that row of out is written, so out may
// be a or b.
inline void mat4_mul(mat4* out, const mat4* a, const mat4* b)
{
    const __m128 b0 = _mm_load_ps(b->m[0]);
    const __m128 b1 = _mm_load_ps(b->m[1]);
    const __m128 b2 = _mm_load_ps(b->m[2]);
    const __m128 b3 = _mm_load_ps(b->m[3]);
    for (int i = 0; i < 4; ++i) {
        const __m128 row = _mm_load_ps(a->m[i]);
        __m128 r = _mm_mul_ps(_mm_shuffle_ps(row, row, 0x00), b0);
        r = _mm_add_ps(r, _mm_mul_ps(_mm_shuffle_ps(row, row, 0x55), b1));
        r = _mm_add_ps(r, _mm_mul_ps(_mm_shuffle_ps(row, row, 0xAA), b2));
        r = _mm_add_ps(r, _mm_mul_ps(_mm_shuffle_ps(row, row, 0xFF), b3));
        _mm_store_ps(out->m[i], r);
    }
}

// The dot product of the first three values.
inline float dot3(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline float dot3(const vec4& a, const vec4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline float length3(const float* v)
{
    return std::sqrt(dot3(v, v));
}

inline float length3(const vec4& v)
{
    return std::sqrt(dot3(v, v));
}

// The distance between the points of the first three values.
inline float distance3(const float* a, const float* b)
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return length3(d);
}

inline float distance3(const vec4& a, const vec4& b)
{
    return length3(vec4{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f});
}

inline color4 argb_to_color4(u32 argb)
{
    constexpr float scale = 1.0f / 255.0f;
    return color4{static_cast<float>((argb >> 16) & 0xFF) * scale, static_cast<float>((argb >> 8) & 0xFF) * scale,
                  static_cast<float>(argb & 0xFF) * scale, static_cast<float>(argb >> 24) * scale};
}

// Byte i of an ARGB word: 0 blue, 1 green, 2 red, 3 alpha.
inline u32 argb_byte(u32 argb, u32 byte)
{
    return (argb >> (8 * byte)) & 0xFF;
}

// Each byte the sum of a's and b's, capped at 255.
inline u32 argb_saturated_sum(u32 a, u32 b)
{
    u32 out = 0;
    for (u32 i = 0; i < 4; ++i) {
        const u32 sum = argb_byte(a, i) + argb_byte(b, i);
        out |= (sum < 255 ? sum : 255) << (8 * i);
    }
    return out;
}

// The colour blend: each byte moves from its value in a towards its value in b by the factor f,
// truncated, and is kept within 0..255 when f lies outside 0..1 (NaN gives 0). A byte that is the
// same in a and b stays exactly, whatever f.
inline u32 argb_blend(u32 a, u32 b, float f)
{
    u32 out = 0;
    for (u32 i = 0; i < 4; ++i) {
        const float from = static_cast<float>(argb_byte(a, i));
        const float v = from + (static_cast<float>(argb_byte(b, i)) - from) * f;
        const float kept = v > 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f;
        out |= static_cast<u32>(kept) << (8 * i);
    }
    return out;
}

float fast_sin(float x);
float fast_cos(float x);
float fast_tan(float x);
float fast_atan(float x);
// x^y for x > 0; 0 for x <= 0.
float fast_pow(float x, float y);

// Rotations, for row vectors: roll about z, then pitch about x, then yaw about y. Angles are
// radians; quaternions are (x, y, z, w).

// out = the rotation R(yaw, pitch, roll) as a 4x4 matrix with no translation.
void ypr_matrix(float yaw, float pitch, float roll, float* out);

// q = the unit quaternion of the rotation part of m.
void quaternion_from_matrix(const float* m, float* q);

// out = the rotation of the quaternion q, taken as it is (not normalised), with the translation
// (t[0], t[1], t[2]). The inverse of quaternion_from_matrix for unit quaternions.
void matrix_from_quaternion(const float* q, const float* t, float* out);

} // namespace base
