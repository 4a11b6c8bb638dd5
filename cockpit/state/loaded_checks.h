#pragma once
// Checks of a vehicle record just read from a saved game against what its indexes name: its own
// arrays and its description. Every index that names nothing is counted as an error and set to
// its "none" value (or to the first entry where none is not allowed), so that the cockpit can run
// on whatever was loaded.
#include "api/cockpit/desc.h"
#include "cockpit/vehicle/vehicle.h"
#include "core/state.h"

namespace cockpit {

void check_vehicle(base::h_state_buf* in, cocpit_vehicle* v, const cocpit_desc_body* desc);

} // namespace cockpit
