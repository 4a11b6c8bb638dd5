#pragma once
// Byte-wise arithmetic on ARGB words, for the colours of lamps, add-ins and markers.
#include <cmath>

#include "core/types.h"

namespace cockpit {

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

// Each byte trunc(a x (1 - f) + b x f), kept within 0..255 when f lies outside 0..1.
inline u32 argb_blend(u32 a, u32 b, float f)
{
    u32 out = 0;
    for (u32 i = 0; i < 4; ++i) {
        const float v = static_cast<float>(argb_byte(a, i)) * (1.0f - f) + static_cast<float>(argb_byte(b, i)) * f;
        const float kept = v > 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f; // NaN gives 0
        out |= static_cast<u32>(std::trunc(kept)) << (8 * i);
    }
    return out;
}

} // namespace cockpit
