#pragma once
// Rules of the views of a crew place: which device is current, the head look within a device's
// limits, the eye matrix, sight stepping and the bearing of a direction. Angles are radians.
#include "cockpit/vehicle/vehicle.h"

namespace cockpit {

// The device index of the place's current view: the slot's device, the outside view's when the
// place looks out through an inside slot, the selected sight's while the optics are on or
// latched. -1 when there is none.
i32 current_device(const cocpit_place& r);
// The device of index, null outside the vehicle's devices.
const cocpit_device* device_at(const cocpit_vehicle& v, i32 index);
cocpit_device* device_at(cocpit_vehicle& v, i32 index);

// The slot that shows the selected sight's device.
void sync_view_slot(cocpit_place* r);

// Steps the selected sight of the place's list forwards (step 1) or backwards (-1), past sights
// whose device is off, at most once round the list. True when the selection changed.
bool step_sight(cocpit_place* r, const cocpit_vehicle& v, i32 step);

// The head yaw and pitch (head[0], head[1]) for a look at xy within the device's limits and its
// ellipse. The device's pitch centre is the pitch of a head at rest.
void head_look(float* head, const float* xy, const cocpit_device& d);

// The eye matrix of a device's view for a head at yaw, pitch and roll; shift is the place's
// up/down head shift.
void eye_matrix(const float* head, const cocpit_device& d, float shift, float* out);

// x reduced into [-pi, pi).
float wrap_angle(float x);

// The bearing of direction from a unit with those forward and right axes: 0 ahead, growing
// clockwise through the right, in [0, 2 pi].
float bearing_to(const float* forward, const float* right, const float* direction);
// The bearing of direction from the unit, by its own axes.
float bearing_to(unit* u, const float* direction);

} // namespace cockpit
