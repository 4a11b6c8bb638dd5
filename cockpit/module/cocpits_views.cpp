// Views, devices, the head look and the eye matrix, the inputs and the aim mode.
#include <algorithm>

#include "api/outside/redef.h"
#include "api/outside/unit.h"
#include "api/render/overlays.h"
#include "cockpit/description/units.h"
#include "cockpit/module/cocpits.h"
#include "cockpit/vehicle/places.h"
#include "cockpit/vehicle/view_rules.h"
#include "cockpit/vehicle/vehicle_ops.h"

namespace cockpit {

namespace {

constexpr float view_fade_seconds = 0.5f;
constexpr u32 view_fade_colour = 0xff000000u;

// One unit of a pitch step moves the value by 0.0002 in a range of -1 to 1, so 5000 units lead
// from the centre to a limit.
constexpr float pitch_step = 0.0002f;
constexpr float yaw_input_scale = 0.2617994f; // 15 degrees in radians
constexpr float yaw_step = 0.02f;

// Switches of the vehicle that a device view operates, by the device's tag.
struct device_switch {
    u32 tag;
    u32 which;
    i32 when_off; // the value sent to a device that is off
    i32 when_on;
};
// The value sent to a device that is on differs: the engine and the lights take 0, the fire
// control and the stabiliser -1. An entry added here must use the value its switch expects.
constexpr device_switch device_switches[] = {
    {tag_word("ENG"), unit_switches::engine, 1, 0},
    {tag_word("LIG"), unit_switches::lights, 1, 0},
    {tag_word("FCS"), unit_switches::fire_control, 1, -1},
    {tag_word("STAB"), unit_switches::stabiliser, 1, -1},
};

// Modes other than 1 and 2 have no control set. The null result is passed on to switch_controls,
// which then does nothing.
const char* const* gun_control_names(const crew_place_desc& pd, u32 aim_mode)
{
    switch (aim_mode) {
    case 1:
        return pd.gun_ctrl_normal;
    case 2:
        return pd.gun_ctrl_full;
    default:
        return nullptr;
    }
}

} // namespace

void cocpits::fade_for_change()
{
    fader_->start_fade(view_fade_seconds, view_fade_colour, false);
}

cocpit_device* cocpits::current_device_record()
{
    const current_refs c = current();
    if (!c)
        return nullptr;
    // The index may be negative or lie outside the device list, so both ends are checked before
    // use. Callers must expect null even when there is a current place.
    const i32 d = current_device(*c.place);
    return d >= 0 && static_cast<u32>(d) < c.vehicle->devices.size() ? &c.vehicle->devices[static_cast<u32>(d)]
                                                                     : nullptr;
}

u32 cocpits::get_current_device()
{
    const current_refs c = current();
    // Unlike current_device_record, this does not check the index against the device list; a
    // negative one comes out of the cast as a very large number.
    return c ? static_cast<u32>(current_device(*c.place)) : none_u32;
}

cocpit_device* cocpits::get_view_device(u32 slot)
{
    const current_refs c = current();
    if (!c)
        return nullptr;
    // Slots from fixed_view_count up have no fixed view of their own and stand for the current
    // device.
    if (slot >= fixed_view_count)
        return current_device_record();
    const i32 d = c.place->views[slot].device;
    return d >= 0 && static_cast<u32>(d) < c.vehicle->devices.size() ? &c.vehicle->devices[static_cast<u32>(d)]
                                                                     : nullptr;
}

u32 cocpits::get_view_index()
{
    const current_refs c = current();
    return c ? c.place->view_slot : 0;
}

bool cocpits::is_optic_view()
{
    const current_refs c = current();
    const cocpit_device* d = current_device_record();
    return c && c.place->view_kind && !c.place->optics_on && d && d->type == device_types::optic;
}

bool cocpits::is_turret_off_axis()
{
    const current_refs c = current();
    // The alignment counts only for vehicles marked has_off_axis; for others turret_aligned is
    // ignored.
    return c && c.vehicle->has_off_axis && !c.vehicle->turret_aligned;
}

float cocpits::get_device_param()
{
    const cocpit_device* d = current_device_record();
    return d ? d->param_angle : 0.0f;
}

i32 cocpits::get_device_param_id()
{
    const cocpit_device* d = current_device_record();
    return d ? d->param_id : 0;
}

i32 cocpits::get_device_sight_id()
{
    const cocpit_device* d = current_device_record();
    return d ? d->sight_key : -1;
}

// --- Hatch, optics, free look -------------------------------------------------------------------

void cocpits::set_crew_out(i32 out)
{
    const current_refs c = current();
    if (!c)
        return;
    cocpit_vehicle* v = c.vehicle;
    cocpit_place* r = c.place;
    const i32 crew = get_crew_id(crew_place_count);
    // Leaving the hatch needs a crew member, the unit's consent and, on a vehicle with an off-axis
    // turret, an aligned turret. A refusal returns before any state changes. Going back in has
    // none of these conditions.
    if (out) {
        if (crew < 0 || !v->unit->can_leave_hatch(static_cast<u32>(crew)))
            return;
        if (v->has_off_axis && !v->turret_aligned)
            return;
    }
    r->optics_on = 0;
    // The slot changes only when its view is of the wrong kind: going out from a slot whose
    // view_kind is 1 keeps that slot, from one with 0 it moves to slot 1. A slot beyond the fixed
    // views is judged by the last fixed one.
    if (r->views[std::min(r->view_slot, fixed_view_count - 1)].view_kind != (out ? 1 : 0))
        r->view_slot = out ? 1 : 0;
    r->optics_latch = 0;
    if (crew != -1) {
        v->unit->bind_crew_control(static_cast<u32>(crew), out ? 1 : 0);
        ++m_.change_count;
    }
}

void cocpits::set_optics_on(u8 on)
{
    const current_refs c = current();
    if (!c)
        return;
    // A free look request ends whether the optics go on or off.
    c.vehicle->free_look_request = 0;
    // Compared before the new value is stored, so setting the same state again causes no fade.
    if (c.place->optics_on != on)
        fade_for_change();
    c.place->optics_on = on;
    // Switching off leaves optics_latch set; it is cleared by going through the hatch, starting
    // free look or selecting a view whose device is not a sight.
    if (on) {
        c.place->optics_latch = 1;
        sync_view_slot(c.place);
    }
}

void cocpits::set_free_look(u8 on)
{
    const current_refs c = current();
    if (!c)
        return;
    cocpit_vehicle* v = c.vehicle;
    // Must be taken before the request is overwritten, since both the fade and the saving of the
    // sight below depend on it.
    const bool changed = on != v->free_look_request;
    if (changed)
        fade_for_change();
    v->free_look_request = on;
    // Runs only at a real start of free look. A repeated request would find the optics already off
    // and replace the remembered sight with -1, which stands for no optics in use.
    if (on && changed && v->free_look != on) {
        cocpit_place* r = c.place;
        r->remembered_sight = r->optics_on ? r->sight_selected[std::min<u32>(r->view_kind, 1)] : -1;
        r->optics_on = 0;
        r->optics_latch = 0;
    }
}

// --- View selection -----------------------------------------------------------------------------

void cocpits::operate_view_device(u32 slot)
{
    const current_refs c = current();
    // Slots 0 and 1 operate nothing; only the fixed slots from 2 up do.
    if (!c || slot < 2 || slot >= fixed_view_count)
        return;
    const cocpit_device* d = device_at(*c.vehicle, c.place->views[slot].device);
    if (!d)
        return;
    // The device's present state picks the value, so the same call serves to switch it on and off.
    // A device whose tag is not in the table is left alone.
    for (const device_switch& s : device_switches)
        if (s.tag == d->tag)
            c.vehicle->unit->set_switch(s.which, d->on ? s.when_on : s.when_off);
}

void cocpits::select_view(i32 slot, u8 operate)
{
    const current_refs c = current();
    if (!c)
        return;
    cocpit_vehicle* v = c.vehicle;
    cocpit_place* r = c.place;
    v->free_look_request = 0;
    // Each slot has one bit in the mask: slot 2 needs bit value 4. The range is tested first
    // because a shift by a negative count is undefined. A refused slot has already ended the free
    // look request.
    if (slot < 0 || slot >= static_cast<i32>(fixed_view_count) || !(c.place_desc->view_kind_mask & (1u << slot)))
        return;
    const u32 s = static_cast<u32>(slot);
    const cocpit_view& view = r->views[s];
    const cocpit_device* d = device_at(*v, view.device);
    // Operating acts on the slot's device and adds its default look to the present head position,
    // but does not select the view.
    if (operate) {
        operate_view_device(s);
        if (d)
            set_head_look(d->default_look, 1);
        return;
    }
    // A device that is missing or off cannot be viewed, and a view of kind 1 needs an aligned
    // turret, the same condition set_crew_out applies to going out.
    if (!d || !d->on || (view.view_kind == 1 && v->has_off_axis && !v->turret_aligned))
        return;
    r->view_slot = s;
    r->view_kind = view.view_kind;
    // A device that is not a sight ends the optics. For a sight the optics stay as they are, and
    // the sight list is searched for the entry with the same device so that the selected sight
    // follows the view. If none matches, the earlier selection stays.
    if (d->type != device_types::sight) {
        r->optics_latch = r->optics_on = 0;
    } else if (r->view_kind < sight_list_count) {
        const base::h_array<cocpit_view>& list = r->sight_lists[r->view_kind];
        for (u32 i = 0; i < list.size(); ++i)
            if (list[i].device == view.device) {
                r->sight_selected[r->view_kind] = static_cast<i32>(i);
                break;
            }
    }
    const i32 crew = get_crew_id(crew_place_count);
    if (crew != -1)
        v->unit->bind_crew_control(static_cast<u32>(crew),
                                   is_crew_out() && v->unit->can_leave_hatch(static_cast<u32>(crew)));
}

void cocpits::step_view(i32 step)
{
    const current_refs c = current();
    if (!c)
        return;
    cocpit_place* r = c.place;
    c.vehicle->free_look_request = 0;
    // Without a list of sights for this kind of view nothing is stepped and the latch is not set.
    if (r->view_kind >= sight_list_count || r->sight_lists[r->view_kind].empty())
        return;
    // The step must remain the left operand: it has to run with the optics off too, and only the
    // fade depends on them.
    if (step_sight(r, *c.vehicle, step) && r->optics_on)
        fade_for_change();
    sync_view_slot(r);
    r->optics_latch = 1;
}

void cocpits::next_view()
{
    step_view(1);
}

void cocpits::prev_view()
{
    step_view(-1);
}

// --- Control sets -------------------------------------------------------------------------------

void cocpits::switch_controls(const char* const* names, u32 count, bool on)
{
    // Callers rely on this check: a missing gun control set arrives as null and an empty control
    // list as a count of 0.
    if (!names || count == 0)
        return;
    if (on)
        redef_->add(names, count);
    else
        redef_->remove(names, count);
}

void cocpits::enter_view(u8 enter)
{
    const current_refs c = current();
    if (!c)
        return;
    // Entering while the player cannot act counts as leaving, so the control sets are removed
    // rather than left active.
    const bool e = enter && can_act();
    // Elements 2 and 3 of the device's names are its control names, added and removed as a pair.
    if (const cocpit_device* d = current_device_record())
        switch_controls(&d->names[2], 2, e);
    // The list is chosen by the hatch state at the time of the call. Leave the view before that
    // state changes, or the removal works on the other list and the controls added earlier stay.
    const base::h_array<const char*>& list = is_crew_out() ? c.place_desc->controls_ext : c.place_desc->controls;
    switch_controls(list.data(), list.size(), e);
    if (e)
        add_gun_controls(c.vehicle->aim_mode);
    else
        remove_gun_controls(c.vehicle->aim_mode);
}

void cocpits::add_gun_controls(u32 aim_mode)
{
    // The mode is a parameter, not read from the vehicle, so that set_aim_mode can name the old
    // set and the new one around its change. A gun control set holds four names.
    if (const current_refs c = current())
        switch_controls(gun_control_names(*c.place_desc, aim_mode), 4, true);
}

void cocpits::remove_gun_controls(u32 aim_mode)
{
    if (const current_refs c = current())
        switch_controls(gun_control_names(*c.place_desc, aim_mode), 4, false);
}

void cocpits::set_aim_mode(i32 mode)
{
    const current_refs c = current();
    if (!c)
        return;
    // The old set has to go while the vehicle still holds the old mode; after the assignment below
    // it could no longer be found.
    remove_gun_controls(c.vehicle->aim_mode);
    // The cast makes a negative mode a huge number, so -1 ends at 2 just as 7 does.
    u32 m = std::min(static_cast<u32>(mode), 2u);
    const cocpit_device* d = current_device_record();
    // Mode 2 needs a current device that allows it; otherwise mode 1 is used, and the unit's
    // switch and the added controls follow that lowered mode.
    if (m == 2 && !(d && (d->flags & device_flags::allows_aim_mode_2)))
        m = 1;
    c.vehicle->aim_mode = m;
    c.vehicle->unit->set_switch(unit_switches::aim_mode, static_cast<i32>(m));
    add_gun_controls(m);
}

// --- Head and eye -------------------------------------------------------------------------------

void cocpits::set_head_look(const float* xy, u8 relative)
{
    const current_refs c = current();
    if (!c)
        return;
    float* head = c.place->head;
    const cocpit_device* d = current_device_record();
    // Without a device there are no limits to apply, so the head returns to zero.
    if (!d) {
        head[0] = head[1] = 0.0f;
        return;
    }
    // A player who cannot act has the head held at the device's centre, whatever look was asked
    // for.
    if (!can_act()) {
        head[0] = 0.0f;
        head[1] = d->pitch_centre;
        return;
    }
    float look[2] = {xy[0], xy[1]};
    // A relative look is turned into an absolute one first, because head_look limits the final
    // position and not the movement.
    if (relative) {
        look[0] += head[0];
        look[1] += head[1];
    }
    head_look(head, look, *d);
}

void cocpits::update_eye_matrix()
{
    const current_refs c = current();
    const cocpit_device* d = current_device_record();
    if (!c || !d)
        return;
    const float shift = c.place_desc->head_ud_shift[is_crew_out() ? 1 : 0];
    // The matrix is written into the view itself. A slot beyond the fixed views uses the last
    // fixed one, which keeps the index in range.
    eye_matrix(c.place->head, *d, shift, c.place->views[std::min(c.place->view_slot, fixed_view_count - 1)].matrix);
}

void cocpits::center_head()
{
    if (const current_refs c = current()) {
        float* cv = c.vehicle->control_values;
        // The target is the opposite of the heading, so the two cancel: a heading of 0.5 gives
        // -0.5. The yaw rate is cleared too, or a held input would keep turning the view away.
        cv[control_value::azimuth_target] = -cv[control_value::heading];
        cv[control_value::yaw_rate] = 0.0f;
    }
}

float cocpits::get_bearing(const float* direction)
{
    const current_refs c = current();
    if (!c)
        return 0.0f;
    return bearing_to(c.vehicle->unit, direction);
}

// --- Inputs -------------------------------------------------------------------------------------

namespace {

// One input of a control value with its rate: step 0 sets the rate for the control tick to
// integrate; any other step moves the value at once (when steps are allowed) and stops the rate.
struct control_input {
    // Both are indices into the vehicle's control_values, not the values themselves.
    u32 rate;
    u32 value;
};

// The caller's next computes the new value from the old one and applies its limits. It is called
// only for a step that is allowed; a step that is not allowed changes nothing, not even a running
// rate.
template <class Next>
void apply_input(float* cv, control_input input, float rate, u8 step, bool steps_allowed, Next next)
{
    if (!step) {
        cv[input.rate] = rate;
    } else if (steps_allowed) {
        cv[input.value] = next(cv[input.value]);
        cv[input.rate] = 0.0f;
    }
}

constexpr control_input pitch_input = {control_value::pitch_rate, control_value::pitch_value};
constexpr control_input yaw_input = {control_value::yaw_rate, control_value::yaw_value};
constexpr control_input range_input = {control_value::range_rate, control_value::range_setting};
constexpr control_input aim_input = {control_value::aim_rate, control_value::aim_value};

} // namespace

// Steps do not move the pitch, the yaw or the aim while the player looks through the optics.
void cocpits::input_pitch(float value, u8 step)
{
    if (const current_refs c = current())
        apply_input(c.vehicle->control_values, pitch_input, value, step, !c.place->optics_on,
                    [&](float pitch) { return std::clamp(pitch + value * pitch_step, -1.0f, 1.0f); });
}

void cocpits::input_yaw(float value, u8 step)
{
    const float r = value * yaw_input_scale;
    if (const current_refs c = current())
        apply_input(c.vehicle->control_values, yaw_input, r, step, !c.place->optics_on,
                    [&](float yaw) { return wrap_angle(yaw + r * yaw_step); });
}

void cocpits::input_range(float value, u8 step)
{
    const current_refs c = current();
    if (!c)
        return;
    // The first two entries are the range limits, the third scales the input. A step adds the
    // whole scaled input, with no smaller step factor as pitch and yaw have, and it also works
    // while the optics are on.
    const float* lims = c.desc->rf_lims;
    const float r = lims[2] * value;
    apply_input(c.vehicle->control_values, range_input, r, step, true,
                [&](float range) { return clamp_to_limits(range + r, lims[0], lims[1]); });
}

void cocpits::input_aim(float value, u8 step)
{
    const current_refs c = current();
    if (!c)
        return;
    const float* lims = c.desc->fcs_dlims;
    // With a place override the input counts as zero: the rate stops, and a step leaves the aim
    // where it is apart from the limits.
    const float r = place_override(*c.vehicle) ? 0.0f : lims[2] * value;
    apply_input(c.vehicle->control_values, aim_input, r, step, !c.place->optics_on,
                [&](float aim) { return clamp_to_limits(aim + r, lims[0], lims[1]); });
}

} // namespace cockpit
