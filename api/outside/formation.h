#pragma once
// i_formation: formations and their move orders, linked as "i_formation":"formation".
#include "core/object.h"

struct unit_group;

// Where to go: the point and the horizontal unit direction from the mover to it.
struct move_point_block {
    float point[4];
    float direction[4];
    u32 reserved[2];
};

struct move_order {
    u32 reserved_0;
    u32 group_orders; // the whole group moves
    u32 option_a;
    u32 one;
    u8 flags[6];
};

class i_formation : public base::i_object {
public:
    using base::i_object::i_object;

    virtual void order_move(const move_point_block* where, const unit_group* group, const move_order* order,
                            u32 reserved) = 0;
};
