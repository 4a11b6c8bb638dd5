// The instruments of the dashboard: one rule per tag.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "api/outside/lights.h"
#include "api/render/gobjects.h"
#include "core/maths.h"
#include "cockpit/description/units.h"
#include "cockpit/instruments/cockpit_node.h"
#include "cockpit/instruments/panel.h"

namespace cockpit {

namespace {

constexpr float cold_limit = 283.0f; // kelvin: the heater lamp lights below
constexpr float hot_limit = 370.0f;  // kelvin: the engine lamp lights above
constexpr u32 engine_danger = 0x8000;

// What every instrument of one tick reads: the vehicle, its state and the values fetched once.
struct panel_tick {
    cocpit_vehicle* v;
    const cocpit_desc_body* desc;
    const unit_state_block* block;
    const panel_services* s;
    float forward[4], right[4], third[4]; // the unit's axes
    float speed;                          // km/h
    float minutes, hours;                 // of the mission clock, a 12-hour dial
    base::mat4 driver_points[2];          // world matrices of the driver's parts 7 and 8
};

// One instrument as its rule sees it.
struct gauge {
    const instrument_row& row;
    const instrument& record;
    i32 instance; // the cockpit mesh of the row, -1 when there is none

    float p(u32 i) const { return row.params[i]; }
    node_ref node(u32 i) const { return i < 8 ? make_node_ref(instance, record.nodes[i]) : node_ref{}; }
    // The row's axis: 0 yaw, 1 pitch, 2 roll.
    u32 axis() const { return row.value; }
};

void copy4(const float* from, float* to)
{
    std::memcpy(to, from, 4 * sizeof(float));
}

// The node turns about the row's axis by angle radians.
void turn(const panel_tick& t, const gauge& g, node_ref node, float angle)
{
    if (!node || g.axis() > 2)
        return;
    float angles[3] = {};
    angles[g.axis()] = angle;
    float m[16];
    base::ypr_matrix(angles[0], angles[1], angles[2], m);
    t.s->gobjects->set_user_matrix(node.instance, node.node, m);
}

float clamped(const gauge& g, float source)
{
    return clamp_to_limits((g.p(3) + source) * g.p(2), g.p(0), g.p(1));
}

float plain(const gauge& g, float source)
{
    return (g.p(3) + source) * g.p(2);
}

// Needles and dials: a source read through the row's offset, scale and (for clamped) limits.
using source_fn = float (*)(const panel_tick&);

template <source_fn source> void clamped_needle(panel_tick& t, const gauge& g)
{
    turn(t, g, g.node(0), clamped(g, source(t)));
}

template <source_fn source> void plain_needle(panel_tick& t, const gauge& g)
{
    turn(t, g, g.node(0), plain(g, source(t)));
}

float control(const panel_tick& t, u32 i)
{
    return t.v->control_values[i];
}

float head_base(const panel_tick& t)
{
    return t.v->head_base[0];
}
float head_extra(const panel_tick& t)
{
    return t.v->head_extra;
}
float clock_minutes(const panel_tick& t)
{
    return t.minutes;
}
float clock_hours(const panel_tick& t)
{
    return t.hours;
}
float temperature_a(const panel_tick& t)
{
    return t.block->temperature_a;
}
float temperature_b(const panel_tick& t)
{
    return t.block->temperature_b;
}
float voltage(const panel_tick& t)
{
    return t.block->voltage;
}
float speed(const panel_tick& t)
{
    return t.speed;
}
float range_setting(const panel_tick& t)
{
    return control(t, control_value::range_setting);
}
float aim_value(const panel_tick& t)
{
    return control(t, control_value::aim_value);
}
float third_value(const panel_tick& t)
{
    return control(t, control_value::third_value);
}
float azimuth(const panel_tick& t)
{
    return t.block->heading;
}
float turret_azimuth(const panel_tick& t)
{
    return control(t, control_value::azimuth) + t.block->heading;
}
float yaw_value(const panel_tick& t)
{
    return control(t, control_value::yaw_value);
}
float odometer_hundreds(const panel_tick& t)
{
    return t.v->odometer * 0.01f;
}
float engine_hours(const panel_tick& t)
{
    return t.v->engine_time * 0.000277778f;
}
float fuel(const panel_tick& t)
{
    return t.block->fuel;
}

// The compass needle also hands the heading on as control value 3.
void compass(panel_tick& t, const gauge& g)
{
    t.v->control_values[control_value::heading] = t.block->heading;
    plain_needle<azimuth>(t, g);
}

// The fine azimuth pointer makes 64 turns per turn of the azimuth.
void fine_azimuth(panel_tick& t, const gauge& g)
{
    const float f = (control(t, control_value::azimuth_target) + t.block->heading + base::pi) / base::two_pi * 64.0f;
    const float fraction = f - std::trunc(f);
    turn(t, g, g.node(0), (fraction * base::two_pi - base::pi + g.p(3)) * g.p(2));
}

// The hull heading, measured from the world's +Z towards +X.
void hull_heading(panel_tick& t, const gauge& g)
{
    float h = std::acos(clamp_to_limits(t.forward[2], -1.0f, 1.0f));
    if (t.forward[0] < 0.0f)
        h = base::two_pi - h;
    turn(t, g, g.node(0), (g.p(3) + h) * g.p(2));
}

// The pitch drum: thirty turns over the pitch range.
void pitch_drum(panel_tick& t, const gauge& g)
{
    const float value = control(t, control_value::pitch_value);
    const float x = value * 30.0f;
    float fraction = std::fabs(x - std::trunc(x));
    if (value < 0.0f)
        fraction = 1.0f - fraction;
    turn(t, g, g.node(0), fraction * base::two_pi);
}

// The pitch lever limits the pitch value itself.
void pitch_lever(panel_tick& t, const gauge& g)
{
    const float v = clamp_to_limits(control(t, control_value::pitch_value) * base::pi, g.p(0), g.p(1));
    t.v->control_values[control_value::pitch_value] = v * 0.31830987f;
    turn(t, g, g.node(0), v);
}

// The ballistic scale of the gunner's selected ammunition.
void ballistic_scale(panel_tick& t, const gauge& g)
{
    const cocpit_place& gunner = t.v->places[places::gunner];
    const i32 k = gunner.current_ammo;
    float number = 0.0f;
    if (k >= 0 && k < 4) {
        const bool alternate = (gunner.ammo_alt_mask >> k) & 1;
        const u32 n = alternate ? t.desc->bal_num_ext[k] : t.desc->bal_num[k];
        if (n != none_u32)
            number = static_cast<float>(static_cast<i32>(n));
    }
    turn(t, g, g.node(0), g.p(0) * number);
}

// The level bubble slides along the axis by the slope of its parent's z axis. A vertical z axis
// gives the steepest slope of the limits, not a division by zero.
void slope_bubble(panel_tick& t, const gauge& g)
{
    const node_ref node = g.node(0);
    if (!node || g.axis() > 2)
        return;
    i_gobjects* gobjects = t.s->gobjects;
    const u32 parent = gobjects->get_parent(node.instance, node.node);
    float z[3] = {0, 0, 1};
    if (parent != none_u32)
        std::memcpy(z, gobjects->get_world_matrix(node.instance, parent) + 8, sizeof z);
    const float across = std::sqrt(std::fmax(z[0] * z[0] + z[2] * z[2], 1e-6f));
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    m[12 + g.axis()] = clamped(g, z[1] / across);
    gobjects->set_user_matrix(node.instance, node.node, m);
}

// Pointers and levers aim from their second node at a point of the driver's body: the angle in
// the plane of the unit's forward axis and side (right or third axis).
template <u32 point, bool sideways> void driver_pointer(panel_tick& t, const gauge& g)
{
    const node_ref node = g.node(0);
    if (!node)
        return;
    i_gobjects* gobjects = t.s->gobjects;
    gobjects->set_user_matrix_handle(node.instance, node.node, matrix_handles::identity);
    float from[4] = {};
    if (const node_ref base = g.node(1))
        world_position(gobjects, base, from);
    const float* target = t.driver_points[point].m[3];
    const float d[3] = {target[0] - from[0], target[1] - from[1], target[2] - from[2]};
    const float side = base::dot3(d, sideways ? t.right : t.third);
    turn(t, g, node, (std::atan2(side, base::dot3(d, t.forward)) + g.p(3)) * g.p(2));
}

// Counter drums, units first: each shows its digit; a drum turns smoothly only while every lower
// drum is within its last eighteenth of a turn, else it snaps to whole digits.
template <source_fn source, bool scaled> void counter(panel_tick& t, const gauge& g)
{
    const u32 drums = g.record.node_count < 8 ? g.record.node_count : 8;
    float x = source(t);
    u32 previous = 9;
    for (u32 j = 0; j < drums; ++j) {
        x *= 0.1f;
        float f = x - std::trunc(x);
        if (previous != 9)
            f = std::trunc(std::fmax(f * 10.0f, 0.0f)) * 0.1f;
        const float digit = std::round(f * 9.0f);
        previous = digit < 9.0f ? static_cast<u32>(digit) : 9;
        turn(t, g, g.node(j), (scaled ? g.p(2) : 1.0f) * base::two_pi * f);
    }
}

// Lamps that instruments drive; the lamp's light switches and stays under instrument control.
void drive_lamp(panel_tick& t, i32 index, bool on)
{
    if (index < 0 || static_cast<u32>(index) >= t.v->lamps.size())
        return;
    lamp& l = t.v->lamps[static_cast<u32>(index)];
    t.s->lights->set_enabled(l.light, on ? 1 : 0);
    l.lit = 1;
}

bool powered(const panel_tick& t)
{
    return t.block->power != 0;
}

void radio_lamps(panel_tick& t, const gauge& g)
{
    const bool on = t.block->lamp_rad && powered(t);
    drive_lamp(t, g.record.lamp_a, on);
    drive_lamp(t, g.record.lamp_b, on);
}

void intercom_lamp(panel_tick& t, const gauge& g)
{
    drive_lamp(t, g.record.lamp_a, t.block->lamp_rip && powered(t));
}

void heater_lamp(panel_tick& t, const gauge& g)
{
    drive_lamp(t, g.record.lamp_a, t.block->heater_temperature < cold_limit && powered(t));
}

void engine_lamp(panel_tick& t, const gauge& g)
{
    const unit_state_block& b = *t.block;
    const bool danger = (b.flags & engine_danger) || b.temperature_a > hot_limit || b.temperature_b > hot_limit;
    drive_lamp(t, g.record.lamp_a, danger && powered(t));
}

// The gun lamps: a when the azimuth lies left of -p0, b when it lies right of p1.
void gun_lamps(panel_tick& t, const gauge& g)
{
    const float a = t.block->heading;
    drive_lamp(t, g.record.lamp_a, a < -g.p(0) && powered(t));
    drive_lamp(t, g.record.lamp_b, a > g.p(1) && powered(t));
}

void unknown(panel_tick& t, const gauge& g)
{
    if (const node_ref node = g.node(0))
        t.s->gobjects->set_user_matrix_handle(node.instance, node.node, matrix_handles::identity);
}

struct instrument_rule {
    u32 tag;
    void (*apply)(panel_tick&, const gauge&);
};

constexpr instrument_rule instrument_rules[] = {
    {tag_word("ROT"), clamped_needle<head_base>},
    {tag_word("MINS"), clamped_needle<clock_minutes>},
    {tag_word("HOUR"), clamped_needle<clock_hours>},
    {tag_word("OILT"), clamped_needle<temperature_a>},
    {tag_word("WATT"), clamped_needle<temperature_b>},
    {tag_word("VOLT"), clamped_needle<voltage>},
    {tag_word("OILP"), clamped_needle<head_extra>},
    {tag_word("SPED"), clamped_needle<speed>},
    {tag_word("FCDR"), clamped_needle<range_setting>},
    {tag_word("FCDM"), clamped_needle<aim_value>},
    {tag_word("SUEC"), clamped_needle<third_value>},
    {tag_word("AZIM"), compass},
    {tag_word("AZMO"), plain_needle<turret_azimuth>},
    {tag_word("AZMS"), plain_needle<yaw_value>},
    {tag_word("AZIP"), fine_azimuth},
    {tag_word("HYRO"), hull_heading},
    {tag_word("SLPR"), pitch_drum},
    {tag_word("SLEV"), pitch_lever},
    {tag_word("SBAL"), ballistic_scale},
    {tag_word("DROP"), slope_bubble},
    {tag_word("SHTU"), driver_pointer<1, true>},
    {tag_word("LLEV"), driver_pointer<0, false>},
    {tag_word("RLEV"), driver_pointer<1, false>},
    {tag_word("ODM"), counter<odometer_hundreds, false>},
    {tag_word("MTH"), counter<engine_hours, false>},
    {tag_word("RFDI"), counter<range_setting, true>},
    {tag_word("SUEL"), counter<fuel, true>},
    {tag_word("RAD"), radio_lamps},
    {tag_word("RIP"), intercom_lamp},
    {tag_word("PHEA"), heater_lamp},
    {tag_word("ENGD"), engine_lamp},
    {tag_word("GUNR"), gun_lamps},
};

auto rule_of(u32 tag)
{
    for (const instrument_rule& rule : instrument_rules)
        if (rule.tag == tag)
            return rule.apply;
    return unknown;
}

// Seconds rounded half away from zero; minutes and 12-hour hours of the dial.
void read_clock(float mission_time, panel_tick* t)
{
    const double seconds = std::round(static_cast<double>(mission_time));
    const i64 s = std::isfinite(seconds) && std::fabs(seconds) < 1e15 ? static_cast<i64>(seconds) : 0;
    t->minutes = static_cast<float>((s / 60) % 60);
    t->hours = static_cast<float>((s / 3600) % 12);
}

// The driver's parts 7 and 8 in the world; identities without a driver.
void read_driver(unit* driver, panel_tick* t)
{
    for (base::mat4& m : t->driver_points)
        m = base::mat4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    if (!driver)
        return;
    base::mat4 body, part;
    driver->get_body_matrix(body.m[0]);
    for (u32 i = 0; i < 2; ++i) {
        driver->get_part_matrix(7 + i, part.m[0], 1, 0, 0);
        base::mat4_mul(&t->driver_points[i], &part, &body);
    }
}

} // namespace

void update_instruments(cocpit_vehicle* v, const cocpit_desc_body& desc, const unit_state_block& block,
                        float mission_time, const panel_services& services)
{
    if (!v->unit)
        return;
    panel_tick t{v, &desc, &block, &services, {}, {}, {}, 0.0f, 0.0f, 0.0f, {}};
    copy4(v->unit->get_forward_axis(), t.forward);
    copy4(v->unit->get_right_axis(), t.right);
    copy4(v->unit->get_orientation(), t.third);
    float velocity[4] = {};
    v->unit->get_velocity(v->unit->get_position(), velocity);
    t.speed = std::sqrt(base::dot3(velocity, velocity)) * 3.6f;
    read_clock(mission_time, &t);
    read_driver(v->crew[0], &t);

    const u32 count = std::min(v->instruments.size(), desc.instruments.size());
    for (u32 i = 0; i < count; ++i) {
        const instrument_row& row = desc.instruments[i];
        const gauge g{row, v->instruments[i], cockpit_instance(*v, row.mesh_index)};
        rule_of(row.tag)(t, g);
    }
}

} // namespace cockpit
