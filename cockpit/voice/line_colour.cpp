/*
 * Works on packed ARGB values: the fade changes alpha alone and the tint only red, green and blue,
 * so a line can take both.
 */
#include "cockpit/voice/line_colour.h"

#include "core/maths.h"

namespace cockpit {

namespace {

u32 scaled_byte(u32 argb, u32 shift, u32 m)
{
    // The rounding keeps 0 at 0; 255 with m = 0xCF gives 52991 >> 8 = 206.
    const u32 c = (argb >> shift) & 0xFF;
    return ((c * m + m - 1) >> 8) << shift;
}

} // namespace

u32 faded_colour(u32 argb, float time_left)
{
    if (!(time_left < 2.0f))
        return argb;
    const float a = base::min_f(base::max_f(time_left * 0.5f, 0.0f), 1.0f);
    return base::argb_blend(argb & 0x00FFFFFFu, argb, a);
}

u32 tinted_colour(u32 argb)
{
    return (argb & 0xFF000000u) | scaled_byte(argb, 16, 0xCF) | scaled_byte(argb, 8, 0xD4) | scaled_byte(argb, 0, 0xE6);
}

} // namespace cockpit
