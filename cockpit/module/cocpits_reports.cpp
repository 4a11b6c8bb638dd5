// The control tick, crew reports, radio messages, designations and fire corrections. The rules
// live in cockpit/reports; here they meet the cockpit's links and its other operations.
#include <cmath>

#include "api/cockpit/messages.h"
#include "api/cockpit/subs.h"
#include "api/outside/deflocal.h"
#include "api/outside/divisions.h"
#include "api/outside/redef.h"
#include "api/outside/unit.h"
#include "api/outside/weatherman.h"
#include "cockpit/instruments/panel.h"
#include "cockpit/module/cocpits.h"
#include "cockpit/reports/corrections.h"
#include "cockpit/reports/crew_reports.h"
#include "cockpit/reports/designation.h"
#include "cockpit/reports/hit_reactions.h"
#include "cockpit/reports/radio.h"
#include "cockpit/reports/range_estimate.h"
#include "cockpit/reports/spotting.h"
#include "cockpit/reports/tick_rules.h"
#include "cockpit/reports/words.h"
#include "cockpit/vehicle/places.h"
#include "cockpit/vehicle/vehicle_ops.h"
#include "cockpit/vehicle/view_rules.h"
#include "core/objman.h"

namespace cockpit {

namespace {

// Chosen afresh on each control tick, depending on whether the optics are on and the member can
// act.
constexpr float optics_factor_on = 15.0f, optics_factor_off = -1.0f;
constexpr float zero_point[4] = {};
constexpr u32 first_view_device_slot = 2; // slots 2..4 show read-outs

// Bundles the vehicle, its description and the cockpit's links for the report rules. The random
// state and last direction are passed as pointers, so the rules advance the cockpit's own values.
// c must be valid, as it is dereferenced here, and the result is meant for use within the call
// that built it.
report_context reports_of(cocpits& o, const current_refs& c)
{
    report_services s;
    s.subs = o.subs_;
    s.target = o.target_;
    s.divisions = o.divisions_;
    s.sides = o.sides_;
    s.sightman = o.sightman_;
    s.weather = o.weatherman_;
    s.coldet = o.coldet_;
    s.land = o.landbase_;
    s.formation = o.formation_;
    s.render = o.render_;
    s.cursor = o.cursor_;
    s.camera = o.camera_;
    s.text = o.manager() ? o.manager()->get_text() : nullptr;
    return {*c.vehicle, *c.desc, &o.m_.random_state, &o.m_.last_direction, s};
}

// The current vehicle when it has its unit: the game's reports and orders need one.
current_refs with_unit(const current_refs& c)
{
    return c && c.vehicle->unit ? c : current_refs{};
}

// The two control-set names of a device.
const char* const* control_sets(const cocpit_device& d)
{
    // The sets are names[2] and names[3], which is why callers pass a count of 2.
    return &d.names[2];
}

// The steps of one control tick over the cockpit's links and its other operations.
struct tick_steps {
    cocpits& o;

    // Runs for every vehicle, the current one or not, so distance, engine time, animations and
    // random events go on in the others too. A vehicle whose unit is not alive stands still in all
    // of these.
    void tick_vehicle(cocpit_vehicle* v, float dt, bool is_current)
    {
        if (!is_alive(v->unit))
            return;
        float velocity[4] = {};
        v->unit->get_velocity(v->unit->get_position(), velocity);
        // Adds speed times time: a velocity of (3, 4, 0) has length 5, so a tick of 0.1 seconds
        // adds 0.5.
        v->odometer +=
            std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2]) * dt;
        v->engine_time += dt;
        o.tick_animations(v, dt, is_current);
        advance_random_events(v, o.statistic_, &o.m_.random_state, dt);
    }

    // Works through one tick of the player's vehicle. Input, aiming, spotting and devices need a
    // living member in a living vehicle; the panel, the after-hit words and the places are served
    // either way.
    void update_current_vehicle(const current_refs& c, float dt)
    {
        cocpit_vehicle& v = *c.vehicle;
        cocpit_place& place = *c.place;
        // Read once, so the steps that take the block all work from the same state of the unit.
        unit_state_block block{};
        v.unit->get_state_block(&block);

        // A request for free look takes effect here. On leaving it, a remembered sight brings the
        // optics back, unless an optic view is already in use.
        if (v.free_look_request != v.free_look) {
            if (!v.free_look_request && place.remembered_sight != -1 && !o.is_optic_view()) {
                place.optics_latch = 1;
                o.set_optics_on(1);
            }
            v.free_look = v.free_look_request;
        }
        o.apply_node_links(&v);
        // Comes before the steps below that test crew_mask and alive_mask.
        update_crew_masks(&v);

        unit* member = v.crew[v.current_place];
        const bool active = member && is_alive(member) && is_alive(v.unit);
        const report_context reports = reports_of(o, c);
        if (active) {
            if (is_damage_report_running(v))
                damage_report_step(reports);
            commander_range_estimate(reports, block, dt);
            integrate_inputs(&v, *c.desc, dt);
            if (const cocpit_device* d = device_at(v, current_device(place)))
                member->set_device_param(d->value_a);
            // Flips between 1 and 0 on each active tick: 0 gives -1 & 1, which is 1, and 1 gives
            // 0.
            v.sight_value = (v.sight_value - 1) & 1;
            smooth_head(&v, block, dt);
            const cocpit_device* d = device_at(v, current_device(place));
            // Aim mode 2 holds only while the current device allows it; having no device counts as
            // not allowed. The check precedes the push of range and aim, so that already sees the
            // corrected mode.
            if (v.aim_mode == 2 && !(d && (d->flags & device_flags::allows_aim_mode_2)))
                o.set_aim_mode(1);
            o.push_range_and_aim(&v);
            spotting_pass(reports, dt);
            rebuild_spotted_lists(reports, dt);
            follow_hatch(c);
        }
        // Counts down and may end slightly below zero, for example 0.05 less 0.1 gives -0.05,
        // after which it is left alone.
        if (v.bind_value > 0.0f)
            v.bind_value -= dt;
        after_hit_pass(reports, dt);
        // Subtitles are paused as long as the player's member or vehicle is not alive.
        o.subs_->set_paused(!active);
        o.divisions_->set_viewed_unit(v.unit->get_id());
        update_panel(&v, *c.desc, block);
        if (active)
            update_devices(c, block);
        // Only a change of state raises the count, not every tick.
        if (v.can_act_cache != static_cast<u8>(active)) {
            v.can_act_cache = active;
            ++o.m_.change_count;
        }
        if (take_gear(&v, block, &o.m_.random_state))
            o.play_anim("gear", -1, 0, zero_point);
        // Asked once for the whole vehicle and shared by the places. Calling it inside the loop
        // would feed the same dt to the timer several times.
        const bool half_second = half_second_tick(&v, dt);
        for (u32 p = 0; p < crew_place_count; ++p)
            if (v.alive_mask & (1u << p))
                tick_place(&v, p, *c.desc, half_second);
    }

    // The hatch: a member who may not stay out comes in, and the control sets follow his state.
    void follow_hatch(const current_refs& c)
    {
        // Compares the member's present state with crew_out_cache, which still holds the one from
        // before, and swaps control sets on a difference.
        cocpit_vehicle& v = *c.vehicle;
        const i32 crew_id = v.crew_ids[v.current_place];
        // A negative crew id counts as not allowed out. The state is read again below, so coming
        // in can be handled in this same tick.
        if (v.crew_out_cache && !(crew_id >= 0 && v.unit->can_leave_hatch(static_cast<u32>(crew_id))))
            o.set_crew_out(0);
        const bool out = o.is_crew_out();
        if (out == (v.crew_out_cache != 0))
            return;
        // The cache still names the old state, so this picks the sets to take away. It must not be
        // updated before the end of the function.
        const base::h_array<const char*>& old_sets =
            v.crew_out_cache ? c.place_desc->controls_ext : c.place_desc->controls;
        if (!old_sets.empty())
            o.redef_->remove(old_sets.data(), old_sets.size());
        o.enter_view(1);
        v.crew_out_cache = out;
    }

    void update_panel(cocpit_vehicle* v, const cocpit_desc_body& desc, const unit_state_block& block)
    {
        // Filled by position, so the order has to match the members of panel_services.
        const panel_services s{o.gobjects_, o.lights_, o.defglobal_, o.camera_, o.addins_};
        update_instruments(v, desc, block, o.m_.mission_time, s);
        place_addins(*v, o.m_.game_mode, o.gobjects_, o.addins_);
        update_lamps(v, desc, block, s);
    }

    // Serves one place, occupied by the player or not. The ammunition event, view kind and
    // rotation are handled on each tick, the rotation animations only on the half-second.
    void tick_place(cocpit_vehicle* v, u32 p, const cocpit_desc_body& desc, bool half_second)
    {
        cocpit_place& place = v->places[p];
        const i32 crew_id = v->crew_ids[p];
        take_ammo_event(&place, v->unit, crew_id);
        const unit_crew_record* record = crew_record(*v, p);
        place.view_kind = record && is_out(*record) ? 1 : 0;
        // Rotation is summed on every tick so that movement between two half-second checks is not
        // lost.
        if (crew_id >= 0)
            accumulate_rotation(&place, v->unit->get_rotation_fractions(static_cast<u32>(crew_id)));
        if (!half_second)
            return;
        const rotation_anims anims = take_rotation(&place, desc.places[p]);
        // The flag flips only when play_anim reports success, so an animation that could not be
        // played leaves it unchanged.
        if (anims.head && o.play_anim(anims.head, -1, 0, zero_point))
            place.place_b1 ^= 1;
        if (anims.gun && o.play_anim(anims.gun, -1, 0, zero_point))
            place.place_b2 ^= 1;
    }

    // The on or off animation of the first "panims" row of the channel.
    void play_place_anim(const cocpit_desc_body& desc, i32 channel, bool on)
    {
        for (const place_anim_row& row : desc.place_anims) {
            // The search ends at the first row with this channel, even when that row has no name
            // to play.
            if (row.channel != channel)
                continue;
            const char* name = on ? row.name2 : row.name3;
            if (name && *name)
                o.play_anim(name, -1, 0, zero_point);
            return;
        }
    }

    void update_devices(const current_refs& c, const unit_state_block& block)
    {
        cocpit_vehicle& v = *c.vehicle;
        device_inputs in;
        in.switches = block.switches;
        in.heading = block.heading;
        // The angle is the commander's; a tank without one reads its turret as on the hull's axis.
        if (const i32 commander = v.crew_ids[places::commander]; commander != -1)
            in.turret_angle = v.unit->get_turret_angle(static_cast<u32>(commander));
        // Without the deflocal link the lights count as allowed.
        in.lights_allowed = !o.deflocal_ || o.deflocal_->lights_allowed();
        in.crew_out = o.is_crew_out();
        for (u32 p = 0; p < crew_place_count; ++p)
            if ((v.crew_mask & (1u << p)) && v.crew[p])
                update_place_devices(c, p, in);
        for (cocpit_device& d : v.devices) {
            // The alignment is refreshed before device_on gets the vehicle, so that device and
            // those after it see this tick's value.
            if (d.tag == tag_word("TUR"))
                v.turret_aligned = is_turret_aligned(in.turret_angle);
            const u8 on = device_on(d, v, in) ? 1 : 0;
            // The animation belongs to the change, not the state: a device that stays on plays it
            // once.
            if (on == d.on)
                continue;
            d.on = on;
            // Entry 0 is played when the device goes on and entry 2 when it goes off.
            const char* name = d.anim_names[on ? 0 : 2];
            if (name && *name)
                o.play_anim(name, -1, 0, zero_point);
        }
    }

    // The place's animation channel, the device its member uses and, for the current place, the
    // control sets of that device and the read-outs of its view slots.
    void update_place_devices(const current_refs& c, u32 p, const device_inputs& in)
    {
        cocpit_vehicle& v = *c.vehicle;
        cocpit_place& place = v.places[p];
        unit* member = v.crew[p];
        const i32 channel = static_cast<i32>(member->get_anim_channel());
        // The old channel's off animation is asked for before the new channel's on animation, and
        // the stored channel makes this happen once per change.
        if (channel != place.place_w2) {
            play_place_anim(*c.desc, place.place_w2, false);
            play_place_anim(*c.desc, channel, true);
            place.place_w2 = channel;
        }
        // The player's device follows from his place; for other members it is worked out from the
        // parameter they report.
        const bool is_current = static_cast<i32>(p) == v.current_place;
        const i32 device = is_current ? current_device(place)
                                      : static_cast<i32>(device_of_place(place, v.devices, member->get_device_param()));
        if (device != place.place_w1) {
            // Control sets belong to the player's place alone. The old device's sets go before the
            // new ones are added, so the two devices' sets do not overlap here; a missing device
            // on either side is skipped.
            if (is_current) {
                if (const cocpit_device* old = device_at(v, place.place_w1))
                    o.redef_->remove(control_sets(*old), 2);
                if (const cocpit_device* d = device_at(v, device)) {
                    o.redef_->add(control_sets(*d), 2);
                    o.set_head_look(d->default_look, 1);
                }
            }
            // Remembered for other places as well, though their change has no effect on the
            // control sets.
            place.place_w1 = device;
        }
        if (!is_current)
            return;
        for (u32 slot = first_view_device_slot; slot < fixed_view_count; ++slot) {
            cocpit_device* d = device_at(v, place.views[slot].device);
            // An empty slot or a device with tag 0 has no read-out to write.
            if (d && d->tag)
                write_readout(d, v, *c.desc, in);
        }
    }
};

} // namespace

// --- Messages ---------------------------------------------------------------------------------

void cocpits::on_ctrl_tick(base::h_message* msg)
{
    const auto* tick = static_cast<h_mes_ctrl_tick*>(msg);
    // Time advances only while the game runs and is not paused; other ticks are dropped whole.
    if ((tick->flags & ctrl_tick_flags::running) && !(tick->flags & ctrl_tick_flags::paused))
        control_tick(tick->seconds);
}

void cocpits::on_gamemode(base::h_message* msg)
{
    // A tick of zero seconds brings view, panel and devices up to date without adding to distance
    // or engine time.
    if (static_cast<h_mes_gamemode*>(msg)->mode == 2 && current())
        control_tick(0.0f);
}

// --- Control tick -----------------------------------------------------------------------------

void cocpits::control_tick(float dt)
{
    // Order matters here: all vehicles are ticked first, then the view, then the current vehicle,
    // and the markers come last.
    const current_refs c = with_unit(current());
    // Set before the early return, so that the factor falls back to -1 when there is no vehicle
    // any more.
    weatherman_->set_optics_factor(c && is_optics_on() && can_act() ? optics_factor_on : optics_factor_off);
    if (!c)
        return;
    tick_steps steps{*this};
    for (u32 i = 0; i < vehicles_.size(); ++i)
        steps.tick_vehicle(&vehicles_[i], dt, static_cast<i32>(i) == m_.current_vehicle);
    update_view();
    steps.update_current_vehicle(c, dt);
    // Tested again, after the steps above have run.
    if (is_alive(c.vehicle->unit))
        boundary_warning(reports_of(*this, c), &m_, dt);
    update_markers(dt);
}

// --- Reports ----------------------------------------------------------------------------------

void cocpits::start_damage_report(u8 start)
{
    // This and the calls below drop the request when there is no vehicle with a unit. The
    // cockpit:: prefix is needed because the bare name would find the member function itself and
    // not the free rule.
    if (const current_refs c = with_unit(current()))
        cockpit::start_damage_report(reports_of(*this, c), start);
}

void cocpits::say_distance(u32 metres, const char* speaker, u8 radio, const char* prefix)
{
    if (const current_refs c = with_unit(current()))
        cockpit::say_distance(reports_of(*this, c), metres, speaker, radio, prefix);
}

void cocpits::say_direction(u32 mils, const char* speaker, u8 left, u8 radio, const char* prefix)
{
    const current_refs c = with_unit(current());
    if (!c)
        return;
    // An earlier direction is removed first, so the new one replaces it instead of queueing behind
    // it.
    subs_->clear_channel(subs_channel::direction);
    cockpit::say_direction(reports_of(*this, c), mils, left, speaker, radio, prefix, subs_channel::direction);
}

void cocpits::say_target_type(unit* target, const char* speaker, u8 radio, const char* prefix)
{
    if (const current_refs c = with_unit(current()))
        cockpit::say_target_type(reports_of(*this, c), target, speaker, radio, prefix, true);
}

void cocpits::on_unit_hit(unit* shooter, unit* hit_unit, u8 first_kind, u8 second_kind)
{
    if (const current_refs c = with_unit(current()))
        cockpit::on_unit_hit(reports_of(*this, c), shooter, hit_unit, first_kind, second_kind);
}

void cocpits::radio_event(unit* from, i32 event)
{
    if (const current_refs c = with_unit(current()))
        cockpit::radio_event(reports_of(*this, c), from, event);
}

void cocpits::radio_target_report(unit* target, u32 reporter_id)
{
    if (const current_refs c = with_unit(current()))
        cockpit::radio_target_report(reports_of(*this, c), target, reporter_id);
}

// The second argument is ignored.
void cocpits::fire_correction(base::i_object* shot, u32, u32 code)
{
    if (const current_refs c = with_unit(current()))
        cockpit::fire_correction(reports_of(*this, c), shot, code);
}

// --- Designations -----------------------------------------------------------------------------

bool cocpits::designate_point()
{
    const current_refs c = with_unit(current());
    return c && cockpit::designate_point(reports_of(*this, c), &m_);
}

bool cocpits::designate_target()
{
    const current_refs c = with_unit(current());
    if (!c)
        return false;
    // One context serves all steps, from picking to announcing.
    const report_context reports = reports_of(*this, c);
    unit* picked = pick_target(reports);
    // Passes on a null pick too, and keeps the former target because the announcement takes both.
    unit* old = change_target(reports, picked);
    // With group orders on, the pick goes to the group and the aim mode stays. Otherwise a
    // commander in aim mode 0 is moved to mode 1, even when nothing was picked.
    if (m_.group_orders)
        assign_group_target(reports, picked);
    else if (c.vehicle->current_place == static_cast<i32>(places::commander) && c.vehicle->aim_mode == 0)
        set_aim_mode(1);
    announce_target(reports, &m_, picked, old);
    return picked != nullptr;
}

} // namespace cockpit
