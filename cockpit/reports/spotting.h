#pragma once
// What the crew sees: the observations that they report once each, and the lists of spotted units
// and their groups that the cockpit rebuilds every few seconds.
#include "cockpit/reports/context.h"

namespace cockpit {

// The group key of a unit id.
inline constexpr u32 group_key(u32 unit_id)
{
    return unit_id & 0x0FFFFF00u;
}

// Each tick: counts down to the next look round; then every member who can speak observes, and the
// most important new sighting is reported.
void spotting_pass(const report_context& c, float dt);

// Each tick after the spotting pass: counts down, then rebuilds spotted_list and group_list from
// what the vehicle and its crew see.
void rebuild_spotted_lists(const report_context& c, float dt);

} // namespace cockpit
