#pragma once
// Angle conversions of the description files, which hold degrees.
#include <algorithm>

namespace cockpit {

inline constexpr float radians_per_degree = 0.017453292f;

inline float degrees_to_radians(float degrees)
{
    return degrees * radians_per_degree;
}

// The value within [low, high]; low wins when the limits cross.
inline float clamp_to_limits(float value, float low, float high)
{
    return std::max(std::min(value, high), low);
}

} // namespace cockpit
