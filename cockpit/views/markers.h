#pragma once
// The three marker sprites of the cockpit view: the unit under the sight (current target), the
// vehicle's target (selected target) and the designated move point. Run by the control tick after
// the view update, with the current vehicle.
#include "cockpit/vehicle/members.h"
#include "cockpit/vehicle/vehicle.h"
#include "cockpit/views/passes.h"

namespace cockpit {

// The back buffer's size in pixels.
struct screen_size {
    float width = 0.0f, height = 0.0f;
};

// Advances the marker fades by dt and places or hides the sprites. Returns true when a
// designated target has just been accepted (it stayed under the sight for about 1.5 s while
// v.marker_flag was set; the flag is now clear): the caller then lets the gunner say so.
bool update_markers(cockpit_members* m, cocpit_vehicle* v, float dt, screen_size screen, const scene_services& s);

// Places the sprite at the world point seen through view_projection (f32[16]) with the marker
// size and fade (1 opaque), or hides it when the point lies behind the camera or off the screen;
// a hidden sprite keeps its last rectangle. Returns whether it is shown.
bool place_marker(const cockpit_members& m, i32 sprite, const float* point, const float* view_projection,
                  screen_size screen, float size, float fade, const scene_services& s);

} // namespace cockpit
