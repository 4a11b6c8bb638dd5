#pragma once
// The time step of the sample's main loop.
#include <cmath>

namespace sample {

// The seconds that one frame moves the game by: the time since the last frame, at most cap (after
// a longer pause, a dragged window say, the game moves no further), and never below 0 (a clock
// that reads earlier than before moves nothing back; neither does a reading that is no number).
inline float frame_seconds(double elapsed, float cap)
{
    return elapsed > 0 ? static_cast<float>(std::fmin(elapsed, double{cap})) : 0.0f;
}

} // namespace sample
