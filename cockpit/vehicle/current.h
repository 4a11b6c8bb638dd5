#pragma once
// The records that "current" names: the current vehicle, its current crew place and that place's
// description. Operations without them do nothing and give a neutral result.
#include <vector>

#include "cockpit/description/desc_table.h"
#include "cockpit/vehicle/vehicle.h"

namespace cockpit {

struct current_refs {
    cocpit_vehicle* vehicle = nullptr;
    cocpit_place* place = nullptr;
    cocpit_desc_body* desc = nullptr;
    crew_place_desc* place_desc = nullptr;

    explicit operator bool() const { return vehicle != nullptr; }
};

// All four, or none: a vehicle counts as current only with a unit, a description and a place in
// 0..4.
current_refs find_current(std::vector<cocpit_vehicle>* vehicles, desc_table* descs, i32 current_vehicle);

// Grows to exactly n records when n exceeds the capacity; new records get their construction
// values and surplus records are destroyed.
void resize_vehicles(std::vector<cocpit_vehicle>* vehicles, u32 n);

} // namespace cockpit
