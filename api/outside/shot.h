#pragma once
// A shot object of the game's weapons module, as the cockpit reads it after the gunner fired.
#include <cstring>

#include "core/object.h"

// The shot's effect value, a float at byte 112 of the shot object.
inline float shot_value(const base::i_object* shot)
{
    float value;
    std::memcpy(&value, reinterpret_cast<const char*>(shot) + 112, sizeof value);
    return value;
}
