#include "core/maths.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

namespace {

// The approximate reciprocal differs between processors, so every check allows for it.
TEST(FastMaths, TrigonometryNearItsReferencePoints)
{
    const float half_pi = 1.5707964f;
    EXPECT_EQ(base::fast_sin(0.0f), 0.0f);
    EXPECT_NEAR(base::fast_sin(half_pi), 0.99984f, 0.00002f);
    EXPECT_NEAR(base::fast_sin(-half_pi), -0.99984f, 0.00002f);
    EXPECT_NEAR(base::fast_cos(0.0f), 0.99984f, 0.00002f);
    EXPECT_NEAR(base::fast_sin(1.0f), 0.84147f, 0.0002f);
    EXPECT_EQ(base::fast_tan(0.0f), 0.0f);
    EXPECT_NEAR(base::fast_atan(1.0f), 0.7854f, 0.0005f);
    EXPECT_NEAR(base::fast_atan(-1000.0f), -1.5698f, 0.0005f);
}

TEST(FastMaths, AgreeWithLibraryOverSeveralTurns)
{
    for (float x = -12.0f; x <= 12.0f; x += 0.173f) {
        EXPECT_NEAR(base::fast_sin(x), std::sin(x), 0.0003f) << x;
        EXPECT_NEAR(base::fast_cos(x), std::cos(x), 0.0003f) << x;
        EXPECT_NEAR(base::fast_atan(x), std::atan(x), 0.0005f) << x;
        if (std::fabs(std::cos(x)) > 0.2f) {
            EXPECT_NEAR(base::fast_tan(x), std::tan(x), 0.002f * (1.0f + std::fabs(std::tan(x)))) << x;
        }
    }
}

TEST(FastMaths, TanAtHalfPiIsLargeNotADivisionByZero)
{
    const float t = base::fast_tan(1.5707964f);
    EXPECT_TRUE(std::isfinite(t));
    EXPECT_GT(std::fabs(t), 1.0e5f);
}

TEST(FastMaths, Pow)
{
    EXPECT_EQ(base::fast_pow(0.0f, 3.0f), 0.0f);
    EXPECT_EQ(base::fast_pow(-1.0f, 2.0f), 0.0f);
    EXPECT_NEAR(base::fast_pow(2.0f, 10.0f), 1024.0f, 0.01f);
    // 3.16228 to within 0.00005 with an exact reciprocal; the processor's approximate one costs
    // up to about 2.5e-4 here.
    EXPECT_NEAR(base::fast_pow(10.0f, 0.5f), 3.16228f, 0.0003f);
    for (float x : {0.01f, 0.7f, 3.3f, 250.0f})
        for (float y : {-2.5f, -0.3f, 0.5f, 1.7f})
            EXPECT_NEAR(base::fast_pow(x, y), std::pow(x, y), 0.0004f * std::pow(x, y)) << x << "^" << y;
}

TEST(FastMaths, ConversionsAndMinMax)
{
    EXPECT_EQ(base::float_to_int(-2.7f), -2);
    EXPECT_EQ(base::float_to_int(3.9f), 3);
    EXPECT_EQ(base::float_to_int(3.0e9f), std::numeric_limits<i32>::min());
    EXPECT_EQ(base::float_to_int(std::numeric_limits<float>::quiet_NaN()), std::numeric_limits<i32>::min());
    EXPECT_EQ(base::round_to_int(2.5f), 2);
    EXPECT_EQ(base::round_to_int(-1.6f), -2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(base::min_f(nan, 1.0f), 1.0f);
    EXPECT_TRUE(std::isnan(base::max_f(1.0f, nan)));
    EXPECT_EQ(base::min_f(1.0f, 2.0f), 1.0f);
}

base::mat4 sample(float seed)
{
    base::mat4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = seed + static_cast<float>(r * 4 + c) * 0.5f - static_cast<float>(c * c);
    return m;
}

TEST(Mat4, ProductOfRowsAndInPlaceForms)
{
    const base::mat4 a = sample(1.0f), b = sample(-2.0f);
    base::mat4 expected;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.m[r][k] * b.m[k][c];
            expected.m[r][c] = sum;
        }
    base::mat4 out;
    base::mat4_mul(&out, &a, &b);
    base::mat4 in_a = a;
    base::mat4_mul(&in_a, &in_a, &b);
    base::mat4 in_b = b;
    base::mat4_mul(&in_b, &a, &in_b);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(out.m[r][c], expected.m[r][c]);
            EXPECT_EQ(in_a.m[r][c], out.m[r][c]);
            EXPECT_EQ(in_b.m[r][c], out.m[r][c]);
        }
}

TEST(Colour, ArgbBecomesRgbaFloats)
{
    const base::color4 c = base::argb_to_color4(0x80FF0033u);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 0.0f);
    EXPECT_FLOAT_EQ(c.b, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(c.a, 0x80 / 255.0f);
}

} // namespace
