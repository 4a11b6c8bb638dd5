#pragma once
// i_gamespec: the game's specification, linked as "i_gamespec":"gamespec".
#include "core/object.h"

class i_gamespec : public base::i_object {
public:
    using base::i_object::i_object;

    // Two opposite corners (x, z, x, z) of the play area, in any order.
    virtual const float* get_map_rect() = 0;
};
