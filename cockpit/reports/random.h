#pragma once
// The cockpit's own random generator: a 32-bit linear congruential state that every random choice
// of the cockpit advances, so that a saved game replays the same choices.
#include <cstring>

#include "core/types.h"

namespace cockpit {

// Advances the state once and returns the new state.
inline u32 advance_random(u32* state)
{
    *state = *state * 1664525u + 1013904223u;
    return *state;
}

// One draw in [0, 1): the new state's top 23 bits as the mantissa of a float in [1, 2), minus 1.
inline float draw(u32* state)
{
    const u32 bits = (advance_random(state) >> 9) | 0x3F800000u;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value - 1.0f;
}

// One draw as the new state modulo n.
inline u32 draw_mod(u32* state, u32 n)
{
    return advance_random(state) % n;
}

} // namespace cockpit
