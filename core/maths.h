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

float fast_sin(float x);
float fast_cos(float x);
float fast_tan(float x);
float fast_atan(float x);
// x^y for x > 0; 0 for x <= 0.
float fast_pow(float x, float y);

} // namespace base
