#pragma once
// The steps of the cockpit's control tick that belong to no other folder: random events, the map
// boundary warning, the integration and smoothing of inputs, the gear and rotation animations,
// and the devices' on-states and read-outs.
#include "cockpit/reports/context.h"
#include "cockpit/vehicle/members.h"

class i_statistic;
struct unit_state_block;
class unit;

namespace cockpit {

// Round half away from zero; not a number and values beyond 32 bits give 0.
i32 nearest(float x);

// Counts down to the vehicle's next random event and then sets one new event bit that its
// statistics allow, searching from a random bit.
void advance_random_events(cocpit_vehicle* v, i_statistic* statistic, u32* random_state, float dt);

// Warns the player who has left the play area: at once, then every 60 s inside the warning area
// and every 30 s beyond it.
void boundary_warning(const report_context& c, cockpit_members* m, float dt);

// The rates of pitch, yaw, azimuth, range, aim and third axis applied over dt, within their limits.
void integrate_inputs(cocpit_vehicle* v, const cocpit_desc_body& desc, float dt);

// head_base and head_extra follow the state block's values, at most 1000 and 1 units per second.
void smooth_head(cocpit_vehicle* v, const unit_state_block& block, float dt);

// Takes a new gear value: at once for a jump of more than one gear, else only once the timer of
// the last gear change has run out. True when the gear animation is to play.
bool take_gear(cocpit_vehicle* v, const unit_state_block& block, u32* random_state);

// The half-second clock; true on the tick that completes half a second.
bool half_second_tick(cocpit_vehicle* v, float dt);

// Head and gun rotation animations of a place, from its rotation accumulated over half a second.
struct rotation_anims {
    const char* head = nullptr; // to play, null none
    const char* gun = nullptr;
};
void accumulate_rotation(cocpit_place* p, u32 fractions);
rotation_anims take_rotation(cocpit_place* p, const crew_place_desc& desc);

// The place's first weapon: a change of its state is kept, and an emptied weapon (state -1) leaves
// its value as the place's pending event.
void take_ammo_event(cocpit_place* p, unit* vehicle, i32 crew_id);

// The device that another place's member uses: the first view of its sight list whose device has
// that id; 0 when none has.
u32 device_of_place(const cocpit_place& p, const base::h_array<cocpit_device>& devices, u32 device_id);

// What the devices' on-states and read-outs are made of, read once per tick.
struct device_inputs {
    u32 switches = 0;           // unit_state_block::switches
    float heading = 0.0f;       // unit_state_block::heading
    float turret_angle = 0.0f;  // of the commander's place
    bool lights_allowed = true; // by the local lighting settings
    bool crew_out = false;      // the current member is out of his hatch
};

// The turret points within 5 degrees of the hull.
bool is_turret_aligned(float turret_angle);

// The device's on-state by its tag; other tags keep theirs.
bool device_on(const cocpit_device& d, const cocpit_vehicle& v, const device_inputs& in);

// The device's read-out text by its tag; other tags keep theirs.
void write_readout(cocpit_device* d, const cocpit_vehicle& v, const cocpit_desc_body& desc, const device_inputs& in);

} // namespace cockpit
