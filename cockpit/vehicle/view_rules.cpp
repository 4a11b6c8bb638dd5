/*
 * Decides which device a crew place looks through and where its eye stands. step_sight changes the
 * selected sight, sync_view_slot moves the place to a slot that shows that sight's device, and
 * current_device reads the outcome. head_look limits a look to a device's range and writes the yaw
 * and pitch that eye_matrix turns into a matrix. Matrices here use row vectors, with the
 * translation in elements 12 to 14.
 */
#include "cockpit/vehicle/view_rules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "api/outside/unit.h"
#include "core/maths.h"
#include "cockpit/description/units.h"
#include "cockpit/vehicle/vehicle_ops.h"

namespace cockpit {

namespace {

constexpr float narrow_range = 0.001f; // limits closer than this pin the axis

// (x, z) of v, normalised; the squared length is floored so that a vertical vector stays finite.
void flat_direction(const float* v, float* out)
{
    const float length2 = std::max(v[0] * v[0] + v[2] * v[2], 1e-6f);
    const float inverse = 1.0f / std::sqrt(length2);
    out[0] = v[0] * inverse;
    out[1] = v[2] * inverse;
}

// The limit that a value on its side of zero is measured against; 0 stays 0 in the divisions
// below.
float side_limit(float value, float minimum, float maximum)
{
    return value < 0.0f ? minimum : maximum;
}

// A limit of 0 gives a ratio of 0, so an axis without room on that side adds nothing to the
// ellipse test.
float safe_ratio(float a, float b)
{
    return b != 0.0f ? a / b : 0.0f;
}

void multiply(const float* a, const float* b, float* out)
{
    // The product is built in r first, so out may be the same array as a or b; translate and
    // eye_matrix rely on this.
    float r[16];
    for (u32 i = 0; i < 4; ++i)
        for (u32 j = 0; j < 4; ++j)
            r[i * 4 + j] =
                a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] + a[i * 4 + 3] * b[12 + j];
    std::memcpy(out, r, sizeof r);
}

void translate(float* m, float x, float y, float z)
{
    const float t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    multiply(m, t, m);
}

} // namespace

i32 current_device(const cocpit_place& r)
{
    const u32 slot = std::min(r.view_slot, fixed_view_count - 1);
    i32 d = r.views[slot].device;
    if (r.view_kind && r.views[slot].view_kind == 0)
        d = r.views[1].device;
    if (r.optics_on || r.optics_latch)
        if (const cocpit_view* sight = selected_sight_view(r))
            d = sight->device;
    return d;
}

const cocpit_device* device_at(const cocpit_vehicle& v, i32 index)
{
    return index >= 0 && static_cast<u32>(index) < v.devices.size() ? &v.devices[static_cast<u32>(index)] : nullptr;
}

cocpit_device* device_at(cocpit_vehicle& v, i32 index)
{
    return const_cast<cocpit_device*>(device_at(std::as_const(v), index));
}

void sync_view_slot(cocpit_place* r)
{
    const cocpit_view* sight = selected_sight_view(*r);
    const i32 d = sight ? sight->device : -1;
    // With a nonzero view_kind the base slot is 1. Otherwise it is the current slot itself, so a
    // slot of 2 or more is left as soon as it no longer shows the sight's device.
    const u32 base_slot = r->view_kind ? 1 : r->view_slot;
    if (r->view_slot >= 2 && base_slot < fixed_view_count && r->views[base_slot].device != d)
        r->view_slot = r->view_kind ? 1 : 0;
    for (u32 s = 2; s < fixed_view_count && d != -1; ++s)
        if (r->views[s].device == d) {
            r->view_slot = s;
            break;
        }
}

bool step_sight(cocpit_place* r, const cocpit_vehicle& v, i32 step)
{
    const u32 k = r->view_kind < sight_list_count ? r->view_kind : 0;
    const i32 count = static_cast<i32>(r->sight_lists[k].size());
    if (count == 0)
        return false;
    const i32 before = r->sight_selected[k];
    if (!r->optics_latch)
        return false;
    auto device_on = [&](i32 i) {
        const cocpit_device* d = device_at(v, r->sight_lists[k][static_cast<u32>(i)].device);
        return d && d->on;
    };
    i32 selected = before;
    // One full pass at most: the list may hold no sight whose device is on.
    for (i32 tries = 0; tries < count; ++tries) {
        // Adding count keeps the index from going negative: with 3 sights, a step back from 0
        // gives -1, then 2. If no device is on, single steps from a valid selection end where they
        // began and the result is false.
        selected = ((selected + step) % count + count) % count;
        if (device_on(selected))
            break;
    }
    r->sight_selected[k] = selected;
    return selected != before;
}

void head_look(float* head, const float* xy, const cocpit_device& d)
{
    const float* lim = d.limits;
    const float c = d.pitch_centre;
    float x = clamp_to_limits(xy[0], lim[0], lim[1]);
    float y = clamp_to_limits(xy[1] - c, lim[2], lim[3]);
    // The look is measured as shares of the limits, and the 0.9 keeps yaw alone inside the
    // ellipse. With both axes at their limits and an ellipse of 1, r is about 1.35 and both shrink
    // to about 0.74 of the limit.
    const float a = safe_ratio(x, side_limit(x, lim[0], lim[1])) * 0.9f;
    const float b = safe_ratio(y * d.ellipse, side_limit(y, lim[2], lim[3]));
    const float r = std::sqrt(a * a + b * b);
    if (r > 1.0f) {
        x /= r;
        y /= r;
    }
    if (std::fabs(lim[1] - lim[0]) < narrow_range)
        x = 0.0f;
    if (std::fabs(lim[3] - lim[2]) < narrow_range)
        y = 0.0f;
    head[0] = x;
    head[1] = y + c;
}

void eye_matrix(const float* head, const cocpit_device& d, float shift, float* out)
{
    const float ox = d.offset_v[0], oz = d.offset_v[2], ow = d.offset_v[3];
    float oy = d.offset_v[1];
    if (std::fabs(shift) > 0.001f) {
        const float f = std::clamp(safe_ratio(head[1], side_limit(head[1], d.limits[2], d.limits[3])), 0.0f, 1.0f);
        oy += f * shift;
    }
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, oz, 1};
    float rotation[16];
    base::ypr_matrix(head[0], head[1], head[2], rotation);
    // The z offset is turned with the head, while ow and oy are added later along unturned axes.
    multiply(m, rotation, m);
    float n[3] = {m[12], m[13], m[14] - ox};
    const float inverse = 1.0f / std::sqrt(std::max(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1e-6f));
    for (float& component : n)
        component *= inverse;
    translate(m, ow, oy, 0.0f);
    translate(m, ox * n[0], ox * n[1], ox * n[2]);
    std::memcpy(out, m, sizeof m);
}

float wrap_angle(float x)
{
    const float turns = (x + base::pi) / base::two_pi;
    // trunc rounds towards zero, so a negative sum needs one more turn: -1.5 pi gives turns -0.25
    // and k -1, hence 0.5 pi.
    float k = std::trunc(turns);
    if (x + base::pi < 0.0f)
        k -= 1.0f;
    return x - base::two_pi * k;
}

float bearing_to(const float* forward, const float* right, const float* direction)
{
    float f[2], r[2], d[2];
    flat_direction(forward, f);
    flat_direction(right, r);
    flat_direction(direction, d);
    // acos covers only 0 to pi, so the side comes from the right axis: due left gives pi / 2, then
    // 3 pi / 2. The clamp keeps rounding from pushing the argument outside the domain of acos.
    float angle = std::acos(std::clamp(f[0] * d[0] + f[1] * d[1], -1.0f, 1.0f));
    if (r[0] * d[0] + r[1] * d[1] < 0.0f)
        angle = base::two_pi - angle;
    return std::clamp(angle, 0.0f, base::two_pi);
}

float bearing_to(unit* u, const float* direction)
{
    return bearing_to(u->get_forward_axis(), u->get_right_axis(), direction);
}

} // namespace cockpit
