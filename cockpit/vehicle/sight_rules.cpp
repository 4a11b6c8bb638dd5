/*
 * Derives reticle colours and magnifications from a sight record and a zoom or fade value, without
 * keeping any state.
 */
#include "cockpit/vehicle/sight_rules.h"

#include <algorithm>

#include "api/outside/sightman.h"

namespace cockpit {

namespace {

constexpr u32 faded_towards = 0xff202020u;
constexpr u32 alpha_mask = 0xff000000u;

} // namespace

u32 faded_second_colour(u32 second, float fade)
{
    // Written as a negation so that NaN also returns the colour unchanged.
    if (!(fade > 0.0f))
        return second;
    fade = std::min(fade, 1.0f);
    u32 out = 0;
    for (u32 shift = 0; shift < 32; shift += 8) {
        const float a = static_cast<float>((second >> shift) & 0xffu);
        const float b = static_cast<float>((faded_towards >> shift) & 0xffu);
        // Each byte, alpha included, is blended and cut to a whole number: 0xff at fade 0.5 gives
        // 127.5 + 16 = 143.
        out |= static_cast<u32>(a * (1.0f - fade) + b * fade) << shift;
    }
    return out;
}

u32 step_colour(const sight_record& s, u32 step)
{
    return ((step == 1 ? s.lit_colour : s.colour) & ~alpha_mask) | (s.colour & alpha_mask);
}

bool has_lit_colour(const sight_record& s)
{
    return (s.lit_colour & alpha_mask) != 0;
}

float magnification(const sight_record& s, float zoom)
{
    if (s.min_magnification == 0.0f)
        return 1.0f;
    // With magnifications 4 to 8, zoom 0.5 gives 1.5 here and 6 in zoomed_magnification.
    return 1.0f + zoom * (s.max_magnification - s.min_magnification) / s.min_magnification;
}

float zoomed_magnification(const sight_record& s, float zoom)
{
    return (1.0f - zoom) * s.min_magnification + zoom * s.max_magnification;
}

} // namespace cockpit
