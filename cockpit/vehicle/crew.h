#pragma once
// The crew of a vehicle: which unit sits at which of the five places.
#include "cockpit/vehicle/vehicle.h"

namespace cockpit {

// The crew place of a crew role, -1 for roles that have no place.
i32 place_of_role(u32 role);

// Fills the crew masks, members and crew record indexes of v from its unit's crew records. A later
// record of the same role replaces the earlier one.
void scan_crew(cocpit_vehicle* v);

} // namespace cockpit
