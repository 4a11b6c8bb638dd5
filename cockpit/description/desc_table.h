#pragma once
// The cockpit's descriptions, kept sorted by name in byte-wise unsigned order and found by
// bisection.
#include <vector>

#include "api/cockpit/desc.h"

namespace cockpit {

using desc_table = std::vector<cocpit_desc>;

// The index of the description of that name, -1 when there is none.
i32 find_desc(const desc_table& descs, const fixed_string& name);
// Inserts a copy of body under name after every description whose name sorts at or before it;
// returns its index.
u32 insert_desc(desc_table* descs, const fixed_string& name, const cocpit_desc_body& body);
// The body of the description of that name, inserted with the default body when there is none.
cocpit_desc_body* find_or_insert_desc(desc_table* descs, const fixed_string& name);

} // namespace cockpit
