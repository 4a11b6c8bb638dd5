/*
 * Steps of one control tick that keep their timers and sums in the vehicle, its places and the
 * cockpit members, so each call continues from the last. Several only report that something is due
 * and leave the playing to the caller. Rotation is summed by accumulate_rotation until
 * take_rotation consumes it, at the pace of the half-second clock. For the devices order matters:
 * device_on needs the current turret alignment, and write_readout needs both that and the on-state
 * already stored in the device.
 */
#include "cockpit/reports/tick_rules.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "api/cockpit/subs.h"
#include "api/outside/statistic.h"
#include "api/outside/unit.h"
#include "cockpit/description/units.h"
#include "cockpit/reports/radio.h"
#include "cockpit/reports/random.h"
#include "cockpit/reports/speech.h"
#include "cockpit/reports/words.h"
#include "cockpit/vehicle/places.h"
#include "cockpit/vehicle/setup.h"
#include "cockpit/vehicle/view_rules.h"
#include "core/maths.h"

namespace cockpit {

namespace {

constexpr float degrees_per_radian = 57.29578f;
constexpr float azimuth_speed = 1.0473721f; // radians per second

namespace switch_bits {
inline constexpr u32 fire_control = 0x01, stabiliser = 0x06, engine = 0x40, lights = 0x80;
}

namespace tags {
inline constexpr u32 rf = tag_word("RF"), arf = tag_word("ARF"), sl = tag_word("SL"), eng = tag_word("ENG"),
                     lig = tag_word("LIG"), bin = tag_word("BIN"), stab = tag_word("STAB"), tur = tag_word("TUR"),
                     fcs = tag_word("FCS"), azim = tag_word("AZIM");
}

constexpr float near_warning_time = 60.0f, far_warning_time = 30.0f; // seconds between warnings
constexpr float warning_line_time = 5.0f;
constexpr const char* boundary_voice = "hcom";

// min x <= x < max x and min z <= z < max z.
// a reduced into [0, 2 pi).
float positive_angle(float a)
{
    // Rounding down, not towards zero, is what lifts negative angles: -pi/2 has floor(-0.25) = -1
    // and becomes 3 pi/2.
    return a - base::two_pi * std::floor(a / base::two_pi);
}

float degrees(float radians)
{
    return radians * degrees_per_radian;
}

// Chosen over the template when there are no arguments; passing the text through "%s" keeps a
// percent sign in it from being read as a format.
void set_text(cocpit_device* d, const char* text)
{
    std::snprintf(d->readout, sizeof d->readout, "%s", text);
}

template <class... Args> void set_text(cocpit_device* d, const char* format, Args... args)
{
    std::snprintf(d->readout, sizeof d->readout, format, args...);
}

// The sight level read-out: sign, whole part and hundredths of a sixth of the pitch's angle.
void write_sight_level(cocpit_device* d, float pitch)
{
    // The two factors multiply to about 180, so a pitch of -0.05 gives x = -9 and a = 1.5, shown
    // as "-1:50".
    const float x = pitch * degrees_per_radian * 3.141593f;
    const float a = std::fabs(x) / 6.0f;
    i32 whole = nearest(std::trunc(a));
    i32 hundredths = nearest((a - std::trunc(a)) * 100.0f);
    if (hundredths >= 100) { // 4.996 reads 5:00, not 4:100
        ++whole;
        hundredths -= 100;
    }
    set_text(d, "%c%i:%02i", x < 0.0f ? '-' : ' ', whole, hundredths);
}

} // namespace

i32 nearest(float x)
{
    const float r = x < 0.0f ? std::ceil(x - 0.5f) : std::floor(x + 0.5f);
    // The range is tested before the cast because converting a float that does not fit is
    // undefined; a value that is not a number fails both comparisons.
    return r > -2147483648.0f && r < 2147483648.0f ? static_cast<i32>(r) : 0;
}

void advance_random_events(cocpit_vehicle* v, i_statistic* statistic, u32* random_state, float dt)
{
    v->event_timer -= dt;
    if (!(v->event_timer < 0.0f))
        return;
    const unit_stats* stats = statistic->get_unit_stats(v->unit->get_id());
    // Without statistics no bit is allowed, yet the timer below still restarts.
    const u32 allowed = stats ? stats->allowed_events : 0;
    const u32 start = advance_random(random_state) & 31;
    for (u32 k = 0; k < 32; ++k) {
        // The search wraps round: from 30 it tries 30, 31, 0, 1 and so on, passing over bits that
        // are already set.
        const u32 bit = 1u << ((start + k) % 32);
        if (v->event_mask & bit)
            continue;
        if (allowed & bit) {
            v->event_mask |= bit;
            break;
        }
    }
    v->event_timer = draw(random_state) * 10.0f + 3.0f;
}

void boundary_warning(const report_context& c, cockpit_members* m, float dt)
{
    unit* u = c.vehicle.unit;
    const float* p = u->get_position();
    // Inside the area the timer is left as it is, so it counts only time spent outside.
    if (inside_area(m->play_area, p))
        return;
    m->boundary_timer -= dt;
    if (!(m->boundary_timer < 0.0f))
        return;
    const bool near = inside_area(m->warning_area, p);
    const char* key = near ? "txt_subs_return" : "txt_subs_ret_warning";
    m->boundary_timer = near ? near_warning_time : far_warning_time;
    // The line keeps only a pointer into this label, which must therefore outlive the calls below.
    const fixed_string label = speaker_label(c, u);
    const phrase_line line{c.services.subs,      u, boundary_voice, phrase_colour::orange,
                           subs_channel::orders, 1, label.c_str()};
    line.say(key);
    line.close(warning_line_time);
}

void integrate_inputs(cocpit_vehicle* v, const cocpit_desc_body& desc, float dt)
{
    using namespace control_value;
    float* cv = v->control_values;
    // The pitch rate counts in hundredths: 50 held for 0.1 s adds 0.05.
    cv[pitch_value] = clamp_to_limits(cv[pitch_value] + cv[pitch_rate] * dt * 0.01f, -1.0f, 1.0f);
    cv[yaw_value] = wrap_angle(cv[yaw_value] + cv[yaw_rate] * dt);
    const float gap = cv[azimuth_target] - cv[azimuth];
    const float reach = dt * azimuth_speed;
    // A gap within this tick's reach lands exactly on the target, which prevents swinging around
    // it. At dt = 0.1 the reach is about 0.105: a gap of 0.05 closes at once, one of -0.5 moves by
    // -0.105.
    cv[azimuth] = std::fabs(gap) <= reach ? cv[azimuth_target] : cv[azimuth] + (gap < 0.0f ? -reach : reach);
    cv[range_setting] = clamp_to_limits(cv[range_setting] + cv[range_rate] * dt, desc.rf_lims[0], desc.rf_lims[1]);
    cv[aim_value] = clamp_to_limits(cv[aim_value] + cv[aim_rate] * dt, desc.fcs_dlims[0], desc.fcs_dlims[1]);
    cv[third_value] = clamp_to_limits(cv[third_value] + cv[third_rate] * dt, desc.fcs_selims[0], desc.fcs_selims[1]);
}

void smooth_head(cocpit_vehicle* v, const unit_state_block& block, float dt)
{
    // The limit scales with dt as the step does: a gap of 3000 at dt = 0.02 asks for 60 and gets
    // 20.
    for (u32 k = 0; k < 4; ++k)
        v->head_base[k] += clamp_to_limits((block.head_base[k] - v->head_base[k]) * dt, -1000.0f * dt, 1000.0f * dt);
    v->head_extra += clamp_to_limits((block.head_extra - v->head_extra) * dt, -dt, dt);
}

bool take_gear(cocpit_vehicle* v, const unit_state_block& block, u32* random_state)
{
    const u32 gear = block.gear;
    if (gear == v->tick_word)
        return false;
    // Widened to a signed type so that shifting up gives a negative jump: 4 to 2 is 2 and passes
    // at once, 3 to 4 is -1 and must wait for the timer.
    const i64 jump = static_cast<i64>(v->tick_word) - static_cast<i64>(gear);
    if (!(jump > 1 || jump < -1 || v->bind_value <= 0.0f))
        return false;
    v->tick_word = gear;
    v->bind_value = draw(random_state) * 7.0f + 3.0f;
    return true;
}

bool half_second_tick(cocpit_vehicle* v, float dt)
{
    v->crew_value += dt;
    if (!(v->crew_value > 0.5f))
        return false;
    // Subtracting keeps the remainder: 0.52 leaves 0.02 for the next half second. A very long dt
    // still yields one true per call.
    v->crew_value -= 0.5f;
    return true;
}

void accumulate_rotation(cocpit_place* p, u32 fractions)
{
    // The upper 16 bits belong to the head and the lower 16 to the gun, with 0xFFFF as a full 1:
    // 0x8000FFFF adds about 0.5 and 1.
    p->place_f1 += static_cast<float>(fractions >> 16) / 65535.0f;
    p->place_f2 += static_cast<float>(fractions & 0xFFFF) / 65535.0f;
}

rotation_anims take_rotation(cocpit_place* p, const crew_place_desc& desc)
{
    // Doubling turns the sum of half a second into an amount per second.
    float head = p->place_f1 * 2.0f;
    const float gun = p->place_f2 * 2.0f;
    // Cleared whether or not an animation results, so each half second is judged alone.
    p->place_f1 = p->place_f2 = 0.0f;
    if (desc.head_gun_sync)
        head = std::fmax(head, gun);
    // Start above 0.25, stop below 0.1.
    const auto change = [](u8 on, float amount) { return on ? amount < 0.1f : amount > 0.25f; };
    // An amount between the two thresholds, such as 0.15, changes nothing, which stops flicker
    // around a single limit. The flags place_b1 and place_b2 are only read here.
    rotation_anims out;
    if (change(p->place_b1, head))
        out.head = desc.rot_anims[p->place_b1 ? 1 : 0];
    if (change(p->place_b2, gun))
        out.gun = desc.rot_anims[p->place_b2 ? 3 : 2];
    return out;
}

void take_ammo_event(cocpit_place* p, unit* vehicle, i32 crew_id)
{
    if (crew_id < 0)
        return;
    const base::h_array<const unit_weapon*>* weapons = vehicle->get_crew_weapons(static_cast<u32>(crew_id));
    if (!weapons || weapons->empty() || !(*weapons)[0])
        return;
    const unit_weapon& w = *(*weapons)[0];
    if (w.state == p->place_word)
        return;
    // Stored before the test, so a weapon that stays at -1 leaves its event once, not on every
    // tick.
    p->place_word = w.state;
    if (w.state == -1)
        p->pending_event = w.value;
}

u32 device_of_place(const cocpit_place& p, const base::h_array<cocpit_device>& devices, u32 device_id)
{
    if (p.view_kind >= sight_list_count)
        return 0;
    for (const cocpit_view& view : p.sight_lists[p.view_kind])
        if (static_cast<u32>(view.device) < devices.size() &&
            devices[static_cast<u32>(view.device)].value_a == device_id)
            return static_cast<u32>(view.device);
    return 0;
}

bool is_turret_aligned(float a)
{
    // Reduces to [-pi, pi), so an angle just short of a full turn counts as a small negative one:
    // 2 pi - 0.05 becomes -0.05, rounded to -3 degrees, and is aligned.
    const float reduced = a - base::two_pi * std::floor((a + base::pi) / base::two_pi);
    return std::abs(nearest(degrees(reduced))) < 5;
}

bool device_on(const cocpit_device& d, const cocpit_vehicle& v, const device_inputs& in)
{
    const bool aligned = v.turret_aligned != 0;
    switch (d.tag) {
    case tags::rf:
    case tags::arf:
        // Only a device flagged off_axis goes out when the turret turns away.
        return !((d.flags & device_flags::off_axis) && !aligned);
    case tags::sl:
    case tags::tur:
    case tags::azim:
        return true;
    case tags::eng:
        return in.switches & switch_bits::engine;
    case tags::lig:
        return (in.switches & switch_bits::lights) && in.lights_allowed;
    case tags::bin:
        // Here the vehicle's own has_off_axis decides, not the device's flag.
        return !(v.has_off_axis && !aligned) && in.crew_out;
    case tags::stab:
        return in.switches & switch_bits::stabiliser;
    case tags::fcs:
        return in.switches & switch_bits::fire_control;
    default:
        return d.on != 0;
    }
}

void write_readout(cocpit_device* d, const cocpit_vehicle& v, const cocpit_desc_body& desc, const device_inputs& in)
{
    const float* cv = v.control_values;
    switch (d->tag) {
    case tags::rf:
    case tags::arf:
        // Relies on the stored on-state, so a stale one would show the wrong text.
        if (d->on)
            set_text(d, "%u", static_cast<u32>(nearest(cv[control_value::range_setting])));
        else
            set_text(d, "-");
        break;
    case tags::sl:
        write_sight_level(d, cv[control_value::pitch_value]);
        break;
    case tags::eng:
        if (d->on) // a hundredfold engine value from the state block may pass 32 bits
            set_text(d, "%" PRId64, std::max<i64>(0, i64{100} * nearest(desc.metrics[3] * v.head_base[0])));
        else
            set_text(d, "-");
        break;
    case tags::tur:
        if (v.turret_aligned)
            set_text(d, "-");
        else
            set_text(
                d, "%i",
                nearest(degrees(positive_angle(in.turret_angle + base::pi) - positive_angle(in.heading + base::pi))));
        break;
    case tags::fcs:
        set_text(d, "%u",
                 static_cast<u32>(
                     nearest(place_override(v) ? cv[control_value::range_setting] : cv[control_value::aim_value])));
        break;
    case tags::azim:
        // The half turn added first makes heading 0 read 180 and pi/2 read 270.
        set_text(d, "%u", static_cast<u32>(nearest(degrees(positive_angle(in.heading + base::pi)))));
        break;
    default:
        break;
    }
}

} // namespace cockpit
