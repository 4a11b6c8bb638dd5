#pragma once
// Rules of the crew places: who sits where, who is out of his hatch, who can speak, and the
// ammunition entries of a place.
#include "cockpit/vehicle/vehicle.h"

struct unit_crew_record;

namespace cockpit {

// Out early when climbing out and in late when climbing in, so the view never flickers at the
// hatch.
bool is_out(const unit_crew_record& crew);
// Fully out of the vehicle.
bool is_fully_out(const unit_crew_record& crew);

// Alive, conscious and linked to its vehicle.
bool unit_can_speak(unit* u);

// The crew record of place p, null when the place has none.
const unit_crew_record* crew_record(const cocpit_vehicle& v, u32 place);

// Recomputes alive_mask and out_mask from the crew.
void update_crew_masks(cocpit_vehicle* v);

// The place to sit in: the current one when it is manned, else the first of commander, gunner,
// driver, loader and radioman that can speak, else the first that is manned; -1 for none.
i32 find_free_place(const cocpit_vehicle& v);

// The override of the current place: the commander's for place 2, the gunner's for place 1.
bool place_override(const cocpit_vehicle& v);

// What a vehicle forgets when the player leaves or enters it: range announcements, the pitch,
// yaw, range, aim and third-axis rates, the pitch value, the gear timer, the damage report and a
// pending acceptance phrase.
void reset_inputs(cocpit_vehicle* v);

// Ammunition entries of a place; indexes outside 0..3 (weapons 0..1) give -1 and change nothing.
i32 place_ammo(const cocpit_place& r, u32 i); // the alternate entry when its bit is set
i32 place_ammo_weapon(const cocpit_place& r, u32 i);
i32 place_weapon(const cocpit_place& r, u32 i);
i32 place_current_ammo(const cocpit_place& r);
// Setting the bit needs an alternate entry; false when refused.
bool set_alternate_ammo(cocpit_place* r, u32 i, bool on);
bool uses_alternate_ammo(const cocpit_place& r, u32 i);
// Selects ammunition i when the place's first weapon fires it; i outside 0..3 selects none.
void select_ammo(cocpit_place* r, u32 i);

} // namespace cockpit
