#pragma once
// The user's free view: a position and two angles, turned by the mouse and the arrow keys and
// moved by W, A, S, D, Q and E, and the camera orientation made from them.
#include "core/maths.h"

namespace sample {

struct s_free_view {
    float position[3] = {0, 2, -10};
    float yaw = 0;   // radians about the vertical, 0 looks along +z
    float pitch = 0; // radians, up positive
};

base::mat4 translation_matrix(float x, float y, float z);
// A turn about the vertical axis, clockwise seen from above for a positive angle.
base::mat4 yaw_matrix(float angle);

// The camera's rotation rows: right, up, forward (left-handed, y up).
base::mat4 orientation_of(const s_free_view& view);

struct s_view_input {
    float turn_x = 0; // radians this frame
    float turn_y = 0;
    float forward = 0; // units this frame along the view
    float right = 0;
    float up = 0;
};

// Applies one frame of input; pitch stays within a little less than a quarter turn.
void move_view(s_free_view* view, const s_view_input& input);

} // namespace sample
