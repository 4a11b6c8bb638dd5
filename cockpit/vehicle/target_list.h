#pragma once
// Target lists: entries kept sorted by unit id, found by bisection.
#include "cockpit/vehicle/vehicle.h"

namespace cockpit {

// The index of the entry of that id, -1 when there is none.
i32 find_target(const target_list& list, u32 unit_id);
// The entry of that id, inserted in id order (zeroed apart from its id) when there is none.
target_entry* find_or_insert_target(target_list* list, u32 unit_id);

} // namespace cockpit
