#pragma once
// i_cursor: the game's mouse cursor, linked as "i_cursor":"cursor".
#include "core/object.h"

class i_cursor : public base::i_object {
public:
    using base::i_object::i_object;

    virtual void show(bool visible) = 0;
    // xy_out = (x, y) in [-1, 1], x to the right, y up.
    virtual void get_position(float* xy_out) = 0;
};
