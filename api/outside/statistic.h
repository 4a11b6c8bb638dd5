#pragma once
// i_statistic: unit statistics, linked as "i_statistic":"statistic".
#include <cstddef>

#include "core/object.h"

// A unit's statistics record.
struct unit_stats {
    u8 reserved_0[96];
    u32 allowed_events; // the random events that may befall the unit, one bit each
};
static_assert(offsetof(unit_stats, allowed_events) == 96);

class i_statistic : public base::i_object {
public:
    using base::i_object::i_object;

    // Null for a unit without statistics.
    virtual const unit_stats* get_unit_stats(u32 unit_id) = 0;
};
