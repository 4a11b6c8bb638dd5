#pragma once
// i_sides: the game's sides, linked as "i_sides":"sides".
#include "core/object.h"

struct side_record {
    const char* language; // the subtitle language id of the side's crews
};

class i_sides : public base::i_object {
public:
    using base::i_object::i_object;

    // Null for an unknown side.
    virtual const side_record* get_side(u32 side_id) = 0;
    virtual bool is_enemy(u32 own_side, u32 other_side) = 0;
};
