/*
 * Steps the tank's motion on the ground plane: advance_drive updates speed, then heading, then
 * position in the caller's state, from which drive_matrix builds the world matrix.
 */
#include "sample/module/drive.h"

#include <cmath>

#include "sample/module/free_view.h"

namespace sample {

namespace {
constexpr float acceleration = 4.0f; // metres per second per second, throttle held
constexpr float roll_out = 2.0f;     // the same, the throttle let go
constexpr float top_speed = 10.0f;   // metres per second forwards
constexpr float reverse_speed = 3.0f;
constexpr float turn_rate = 0.6f; // radians per second
} // namespace

void advance_drive(s_drive* d, float throttle, float steer, float dt, const float* area)
{
    // Coasting ends at 0 instead of reversing: at 0.1 m/s with dt 0.1 the loss would be 0.2, so
    // speed becomes 0.
    if (throttle != 0)
        d->speed = std::fmax(-reverse_speed, std::fmin(top_speed, d->speed + throttle * acceleration * dt));
    else
        d->speed = d->speed > 0 ? std::fmax(0.0f, d->speed - roll_out * dt) : std::fmin(0.0f, d->speed + roll_out * dt);
    d->heading += steer * turn_rate * dt;
    const float step[2] = {std::sin(d->heading) * d->speed * dt, std::cos(d->heading) * d->speed * dt};
    float x = d->position[0] + step[0], z = d->position[2] + step[1];
    // Order is x min, x max, z min, z max; null or an empty range on either axis means no bounds.
    if (area && area[1] > area[0] && area[3] > area[2]) {
        const float cx = std::fmax(area[0], std::fmin(area[1], x)), cz = std::fmax(area[2], std::fmin(area[3], z));
        if (cx != x || cz != z)
            d->speed = 0;
        x = cx;
        z = cz;
    }
    d->position[0] = x;
    d->position[2] = z;
}

base::mat4 drive_matrix(const s_drive& d)
{
    base::mat4 world;
    const base::mat4 turn = yaw_matrix(d.heading);
    const base::mat4 at = translation_matrix(d.position[0], d.position[1], d.position[2]);
    // Turn first, then move: the other order would swing the position around the world origin.
    base::mat4_mul(&world, &turn, &at);
    return world;
}

} // namespace sample
