/*
 * Matrices here act on row vectors: rows 0 to 2 hold the axes, row 3 the translation. move_view
 * turns the view first and then takes its directions from orientation_of, so a frame's movement
 * already follows that frame's turn.
 */
#include "sample/module/free_view.h"

#include <cmath>

namespace sample {

namespace {
constexpr float pitch_limit = 1.5f;
}

base::mat4 translation_matrix(float x, float y, float z)
{
    base::mat4 m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

base::mat4 yaw_matrix(float angle)
{
    base::mat4 m = translation_matrix(0, 0, 0);
    m.m[0][0] = m.m[2][2] = std::cos(angle);
    m.m[0][2] = -std::sin(angle);
    m.m[2][0] = std::sin(angle);
    return m;
}

base::mat4 orientation_of(const s_free_view& view)
{
    const float cy = std::cos(view.yaw), sy = std::sin(view.yaw);
    const float cp = std::cos(view.pitch), sp = std::sin(view.pitch);
    base::mat4 m{};
    const float right[3] = {cy, 0, -sy};
    // Forward cross right, which keeps the three rows perpendicular and of unit length at any
    // pitch.
    const float up[3] = {-sy * sp, cp, -cy * sp};
    const float forward[3] = {sy * cp, sp, cy * cp};
    for (int k = 0; k < 3; ++k) {
        m.m[0][k] = right[k];
        m.m[1][k] = up[k];
        m.m[2][k] = forward[k];
    }
    m.m[3][3] = 1;
    return m;
}

void move_view(s_free_view* view, const s_view_input& input)
{
    view->yaw += input.turn_x;
    // A pitch of 1.6 is held at 1.5, short of pi/2, so forward keeps a horizontal part.
    view->pitch = std::fmax(-pitch_limit, std::fmin(pitch_limit, view->pitch + input.turn_y));
    const base::mat4 m = orientation_of(*view);
    for (int k = 0; k < 3; ++k)
        view->position[k] += input.forward * m.m[2][k] + input.right * m.m[0][k];
    view->position[1] += input.up;
}

} // namespace sample
