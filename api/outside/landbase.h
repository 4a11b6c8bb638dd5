#pragma once
// i_landbase: the game's terrain, linked as "i_landbase":"landbase".
#include "core/object.h"

class i_landbase : public base::i_object {
public:
    using base::i_object::i_object;

    virtual float get_margin() = 0;                   // world units around the map
    virtual float get_height(const float* point) = 0; // of the ground under the point
};
