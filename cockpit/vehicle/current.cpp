/*
 * Turns the current vehicle's index into pointers to the records behind it, and resizes the
 * vehicle list. The vehicle and place pointers lead into that list, so they must be fetched again
 * after a resize that moves or removes records.
 */
#include "cockpit/vehicle/current.h"

namespace cockpit {

current_refs find_current(std::vector<cocpit_vehicle>* vehicles, desc_table* descs, i32 current_vehicle)
{
    if (current_vehicle < 0 || static_cast<u32>(current_vehicle) >= vehicles->size())
        return {};
    cocpit_vehicle& v = (*vehicles)[static_cast<u32>(current_vehicle)];
    if (!v.unit || v.desc_index < 0 || static_cast<u32>(v.desc_index) >= descs->size())
        return {};
    if (v.current_place < 0 || static_cast<u32>(v.current_place) >= crew_place_count)
        return {};
    cocpit_desc_body& body = (*descs)[static_cast<u32>(v.desc_index)].body;
    const u32 place = static_cast<u32>(v.current_place);
    return {&v, &v.places[place], &body, &body.places[place]};
}

void resize_vehicles(std::vector<cocpit_vehicle>* vehicles, u32 n)
{
    // Reserving n first keeps resize from picking a larger capacity by its own growth rule.
    if (n > vehicles->capacity())
        vehicles->reserve(n);
    vehicles->resize(n);
}

} // namespace cockpit
