#pragma once
// i_target: visible targets and target assignment, linked as "i_target":"target".
#include <cstddef>

#include "core/array.h"
#include "core/object.h"

class unit;
struct unit_group;

// How well an observer sees a unit.
struct target_visibility {
    u8 reserved_0[48];
    float visibility; // 1.0 or more: clearly seen
    unit* target;
};
#if defined(__i386__)
static_assert(offsetof(target_visibility, target) == 52);
#endif

class i_target : public base::i_object {
public:
    using base::i_object::i_object;

    // What the observer sees; entries may be null. Valid until the next call.
    virtual const base::h_array<const target_visibility*>* get_visible(u32 observer_id) = 0;
    // The group's target, or none for an empty list.
    virtual void assign(const unit_group* group, const base::h_array<unit*>* targets, u32 reserved) = 0;
};
