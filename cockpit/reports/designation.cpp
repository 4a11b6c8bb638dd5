/*
 * Turns the cursor into a ray through the world and acts on what the ray hits. designate_point
 * makes a move order from the hit point and hands it to the formation service. A target passes
 * through separate steps: the unit from pick_target goes to change_target, whose return value
 * announce_target needs to tell a new target from a repeated one. assign_group_target takes the
 * same picked unit, null included.
 */
#include "cockpit/reports/designation.h"

#include <cmath>

#include "api/cockpit/subs.h"
#include "api/outside/coldet.h"
#include "api/outside/cursor.h"
#include "api/outside/divisions.h"
#include "api/outside/formation.h"
#include "api/outside/landbase.h"
#include "api/outside/sides.h"
#include "api/outside/target.h"
#include "api/outside/unit.h"
#include "api/outside/weatherman.h"
#include "api/render/camera.h"
#include "api/render/render.h"
#include "cockpit/reports/crew_reports.h"
#include "cockpit/reports/speech.h"
#include "cockpit/vehicle/setup.h"

namespace cockpit {

namespace {

constexpr float move_point_time = 3.0f; // seconds the move-point marker shows
constexpr float move_point_lift = 0.5f; // above the ground

// min x <= x < max x and min z <= z < max z.
u32 side_of(unit* u)
{
    const unit_type* type = u->get_type();
    return type ? type->side_id : none_u32;
}

move_order make_move_order(const cockpit_members& m)
{
    // Read as signed because the tests below need negative values: -2 sets flags 3 and 5, -1 only
    // flag 5 of the two, 2 only flag 3, and 0 or 1 neither.
    const i32 b = static_cast<i32>(m.command_option_b);
    move_order order{};
    order.group_orders = m.group_orders;
    order.option_a = m.command_option_a;
    order.one = 1;
    order.flags[2] = 1;
    order.flags[3] = b > 1 || b < -1 ? 1 : 0;
    order.flags[4] = 1;
    order.flags[5] = b < 0 ? 1 : 0;
    return order;
}

} // namespace

bool point_under_cursor(const report_context& c, coldet_hit* hit)
{
    const D3DSURFACE_DESC* screen = c.services.render->get_back_buffer_desc();
    const float w = screen ? static_cast<float>(screen->Width) : 0.0f;
    const float h = screen ? static_cast<float>(screen->Height) : 0.0f;
    float cursor[2] = {};
    c.services.cursor->get_position(cursor);
    // Maps the cursor from -1..1 with y upwards to pixels with y downwards: on a 1920 by 1080
    // screen (0, 0) gives (960, 540) and (-1, 1) gives (0, 0).
    const float pixel[2] = {(cursor[0] + 1.0f) * w * 0.5f, (0.5f - cursor[1] * 0.5f) * h};
    base::vec4 direction{}, origin{};
    c.services.camera->get_screen_ray(&direction, &origin, pixel, std::fabs(w), std::fabs(h), nullptr, false);
    const float reach = c.services.weather->get_visibility();
    coldet_segment segment{{origin.x, origin.y, origin.z, origin.w},
                           {origin.x + direction.x * reach, origin.y + direction.y * reach,
                            origin.z + direction.z * reach, origin.w + direction.w * reach}};
    return c.services.coldet->ray_test(&segment, hit, c.vehicle.unit, 0, 0, 0, 0);
}

bool designate_point(const report_context& c, cockpit_members* m)
{
    coldet_hit hit{};
    if (!point_under_cursor(c, &hit))
        return false;
    for (u32 i = 0; i < 4; ++i)
        m->move_point[i] = hit.point[i];
    // The hit is stored before this test, so a point outside the area still replaces move_point,
    // but it starts no timer and gives no order.
    if (!inside_area(m->play_area, m->move_point))
        return false;
    m->move_point_timer = move_point_time;
    m->move_point[1] = c.services.land->get_height(m->move_point) + move_point_lift;

    unit* u = c.vehicle.unit;
    const unit_group* group = c.services.divisions->get_group(u->get_id(), m->group_orders, 0);
    const float* from = u->get_position();
    float d[3] = {m->move_point[0] - from[0], 0.0f, m->move_point[2] - from[2]};
    // The lower limit keeps the division finite when the point lies at the vehicle's own x and z;
    // the direction is then zero. Offsets of 3 and 4 give inv 0.2 and the direction (0.6, 0, 0.8).
    const float inv = 1.0f / std::sqrt(std::fmax(d[0] * d[0] + d[2] * d[2], 0.000001f));
    move_point_block block{};
    for (u32 i = 0; i < 4; ++i)
        block.point[i] = m->move_point[i];
    block.direction[0] = d[0] * inv;
    block.direction[2] = d[2] * inv;
    const move_order order = make_move_order(*m);
    c.services.formation->order_move(&block, group, &order, 0);
    return true;
}

unit* pick_target(const report_context& c)
{
    coldet_hit hit{};
    if (!point_under_cursor(c, &hit) || hit.kind != coldet_hit_kinds::unit_part || !hit.object)
        return nullptr;
    unit* u = hit.object->get_unit();
    if (!u || !u->is_designatable() || !c.services.sides->is_enemy(side_of(c.vehicle.unit), side_of(u)) || !is_alive(u))
        return nullptr;
    if (u->is_conscious())
        if (unit* linked = u->get_linked(nullptr))
            return linked;
    return u;
}

unit* change_target(const report_context& c, unit* picked)
{
    cocpit_vehicle& v = c.vehicle;
    // Read before set_target replaces it. Picking the same unit again is silent and leaves
    // marker_flag as it was.
    unit* old = v.unit->get_target();
    if (old && !picked) {
        const phrase_line line{c.services.subs, v.unit, speaker_of(v, c.desc, current_place), phrase_colour::white,
                               subs_channel::designation};
        line.say("txt_subs_cancel_target");
        line.close();
    } else if (picked && picked != old) {
        v.marker_flag = 1;
    }
    v.unit->set_target(picked);
    return old;
}

void assign_group_target(const report_context& c, unit* picked)
{
    // group_orders is not looked at here, so the caller decides whether the group follows. Without
    // a picked unit the empty array is still assigned, which takes the group's target away.
    const unit_group* group = c.services.divisions->get_group(c.vehicle.unit->get_id(), 1, 0);
    base::h_array<unit*> targets;
    if (picked)
        targets.push_back(picked);
    c.services.target->assign(group, &targets, 0);
}

void announce_target(const report_context& c, cockpit_members* m, unit* picked, unit* old)
{
    cocpit_vehicle& v = c.vehicle;
    if (picked && picked != old) {
        // Left open so that the direction joins the same message; say_direction_to closes it.
        say_target_type(c, picked, nullptr, 0, nullptr, false);
        say_direction_to(c, picked->get_position(), nullptr, 0, nullptr);
    }
    // The reset also runs for a null or unchanged target. A zero range_value makes
    // commander_range_estimate speak its next estimate, and the zero timers take it back to its
    // coarsest spread.
    m->selected_target_fade = 0.0f;
    m->marker_timer = 0.0f;
    v.range_estimate = 0;
    v.range_value = 0;
    v.range_timer_a = v.range_timer_b = 0.0f;
}

} // namespace cockpit
