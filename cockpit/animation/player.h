#pragma once
// Playing the cockpit animations of a vehicle: keyed rotations and positions of cockpit mesh
// nodes, with sounds at keys that follow their nodes, and conditions that make pairs of
// animations alternate (open, then close). The description holds the animations (anim_reader.h);
// the vehicle holds where each one stands (anim_states), the conditions and the sounds.
//
// Called by the cockpit object: setup_animations at "generate" for every vehicle with a
// description, play_animation from i_cocpits::play_anim, tick_animations from the control tick
// for every living vehicle. Each takes the vehicle's own description.
#include "api/cockpit/desc.h"
#include "cockpit/vehicle/vehicle.h"

class i_audioman;
class i_gobjects;

namespace cockpit {

struct anim_services {
    i_gobjects* gobjects = nullptr; // moves the nodes
    i_audioman* audioman = nullptr; // plays the key sounds
};

// The first animation named exactly name; the animation count when there is none.
u32 find_animation(const cocpit_desc_body& desc, const char* name);

// One stopped state per animation, one instance per track with the track's node found in its
// cockpit mesh (-1 when it is missing or the mesh selector is past the four cockpit meshes), and
// the conditions that the tracks' first keys name. Built afresh, so a second "generate" leaves
// the same records.
void setup_animations(cocpit_vehicle* v, const cocpit_desc_body& desc, i_gobjects* gobjects);

// Starts the animation named name from its first keys, or stops it when stop is set. point (four
// floats, never null) is where the sounds of keys flagged at_point play. False when the name is
// unknown or the animation is running already (it is not restarted); true when it started, was
// stopped, or was cancelled because a condition stood the other way.
bool play_animation(cocpit_vehicle* v, const cocpit_desc_body& desc, const char* name, bool stop, const float* point,
                    const anim_services& services);

// Advances every running animation of v by dt seconds. Only the current (bound) vehicle moves
// its nodes and starts sounds, but the end of an animation turns its conditions on every vehicle;
// every vehicle then keeps its sounds at their nodes.
void tick_animations(cocpit_vehicle* v, const cocpit_desc_body& desc, float dt, bool current,
                     const anim_services& services);

// Stops the animation sound with that handle and forgets it; nothing when v has no such sound.
void stop_anim_sound(cocpit_vehicle* v, i32 handle, i_audioman* audioman);

// Stops every sound that the animations of v play and forgets them, and the sounds that its
// conditions registered.
void stop_anim_sounds(cocpit_vehicle* v, i_audioman* audioman);

// Moves the sounds of v to their nodes while the vehicle is bound. Right after a bind every sound
// is kept once; later, sounds that have finished are dropped.
void update_anim_sounds(cocpit_vehicle* v, const anim_services& services);

} // namespace cockpit
