#pragma once
// The tank's motion on the range, as the game's vehicle module would drive it: the driver's
// throttle speeds it up or slows it down, it rolls out slowly without, and it turns on the spot.
#include "core/maths.h"

namespace sample {

struct s_drive {
    float position[3] = {}; // metres
    float heading = 0;      // radians, clockwise seen from above, 0 along +z
    float speed = 0;        // metres per second along the heading, negative backwards
};

// One frame of dt seconds: throttle and steer are -1, 0 or 1 (forward or right positive). The
// tank stays within area (min x, max x, min z, max z; ignored while empty) and stops at its edge.
void advance_drive(s_drive* drive, float throttle, float steer, float dt, const float* area);

// The hull's world matrix: turned by the heading, standing at the position.
base::mat4 drive_matrix(const s_drive& drive);

} // namespace sample
