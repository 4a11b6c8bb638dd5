#pragma once
// The player's orders under the mouse cursor: a move point for the tank or its group, or an enemy
// target for the crew.
#include "cockpit/reports/context.h"
#include "cockpit/vehicle/members.h"

struct coldet_hit;
class unit;

namespace cockpit {

// The cursor's ray through the camera up to the visibility distance, ignoring the own vehicle;
// false when it hits nothing.
bool point_under_cursor(const report_context& c, coldet_hit* hit);

// Stores the point under the cursor and, inside the play area, orders the vehicle (or its group)
// to move there. True when the order was given.
bool designate_point(const report_context& c, cockpit_members* m);

// A target designation, in its steps:
// the living, designatable enemy under the cursor (its linked object when it has one), or null;
unit* pick_target(const report_context& c);
// the vehicle's target becomes picked; a dropped target is cancelled aloud, a new one awaits its
// acceptance phrase. Returns the old target;
unit* change_target(const report_context& c, unit* picked);
// with group orders the group is given the target (or none);
void assign_group_target(const report_context& c, unit* picked);
// a new target is named with its direction, and the commander's estimate starts over.
void announce_target(const report_context& c, cockpit_members* m, unit* picked, unit* old);

} // namespace cockpit
