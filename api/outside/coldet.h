#pragma once
// i_coldet: collision detection, linked as "i_coldet":"coldet".
#include "core/object.h"

class unit;

// An object of the collision world.
class coldet_object {
public:
    virtual unit* get_unit() = 0; // the unit it belongs to, or null
protected:
    ~coldet_object() = default;
};

struct coldet_segment {
    float start[4];
    float end[4];
};

namespace coldet_hit_kinds {
inline constexpr u32 unit_part = 2; // the object belongs to a unit
}

struct coldet_hit {
    float point[4];
    coldet_object* object;
    u32 kind; // coldet_hit_kinds
};

class i_coldet : public base::i_object {
public:
    using base::i_object::i_object;

    // The nearest hit along the segment, ignoring the unit's own objects; false when none.
    virtual bool ray_test(const coldet_segment* segment, coldet_hit* hit, unit* ignore, u32 a, u32 b, u32 c, u32 d) = 0;
};
