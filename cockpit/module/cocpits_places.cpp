// Vehicle switching, crew places, the ammunition entries of a place and the reactions to hits.
#include <algorithm>
#include <utility>

#include "api/cockpit/subs.h"
#include "api/outside/addins.h"
#include "api/outside/audioman.h"
#include "api/outside/defglobal.h"
#include "api/outside/divisions.h"
#include "api/outside/helper.h"
#include "api/outside/lights.h"
#include "api/outside/scenecplx.h"
#include "api/outside/sides.h"
#include "api/outside/unit.h"
#include "api/render/gobjects.h"
#include "api/render/overlays.h"
#include "cockpit/instruments/cockpit_node.h"
#include "cockpit/module/cocpits.h"
#include "cockpit/vehicle/places.h"
#include "cockpit/vehicle/target_list.h"
#include "core/objman.h"

namespace cockpit {

namespace {

// Both the fade on a change of vehicle and the one on a change of place use this pair.
constexpr float change_fade_seconds = 0.5f;
constexpr u32 change_fade_colour = 0xff000000u;
constexpr float crew_hit_fade_seconds = 5.0f;
constexpr u32 crew_hit_fade_colour = 0xff400000u;
constexpr float vehicle_hit_words_after = 60.0f; // seconds at least until the after-hit words
constexpr float crew_hit_words_after = 360.0f;
// Compared with a fresh draw() for each living crew member, so one hit can mark several of them or
// none.
constexpr float after_hit_chance = 0.35f;
constexpr float zero_point[4] = {};

// Hides nodes by zeroing their base matrix and shows them again by writing back the matrix kept in
// hidden_nodes. Nothing here saves that matrix, so it must hold the node's real base before the
// first call. Nodes that do not resolve to an instance are skipped.
void set_hidden_bases(i_gobjects* gobjects, const cocpit_vehicle& v, bool hidden)
{
    static constexpr float zero[16] = {};
    for (const hidden_node& h : v.hidden_nodes)
        if (const node_ref n = cockpit_or_own_node(v, h.mesh_select, h.node))
            gobjects->set_base_matrix(n.instance, n.node, hidden ? zero : h.base_matrix);
}

} // namespace

// --- Vehicle switching --------------------------------------------------------------------------

void cocpits::set_current_vehicle(u32 index)
{
    switch_vehicle(index);
}

// Leaves the old vehicle, then tries to enter the new one. An index past the end, or a vehicle
// without description or unit, ends with current_vehicle at -1, but the fade, the count and the
// help renewal still happen.
void cocpits::switch_vehicle(u32 index)
{
    const i32 next = static_cast<i32>(index);
    // Choosing the current vehicle again does nothing. With none current, index 0xFFFFFFFF becomes
    // -1 and returns here as well.
    if (next == m_.current_vehicle)
        return;
    // The old vehicle is fetched and unbound before current_vehicle is overwritten below.
    if (const current_refs c = current())
        unbind_vehicle(c.vehicle);
    // Set ahead of bind_vehicle, which passes this number to the unit as its cockpit index.
    m_.current_vehicle = next;
    fader_->start_fade(change_fade_seconds, change_fade_colour, false);
    // Only a vehicle with a description and a unit can be bound; any other index leaves none.
    if (index < vehicles_.size() && desc_of(vehicles_[index]) && vehicles_[index].unit)
        bind_vehicle(&vehicles_[index]);
    else
        m_.current_vehicle = -1;
    ++m_.change_count;
    renew_help();
}

// Undoes bind_vehicle: hidden nodes get their bases back, scene objects and lights go off, and the
// crew returns to automatic control. A new step in one of the two usually needs its opposite in
// the other.
void cocpits::unbind_vehicle(cocpit_vehicle* v)
{
    enter_view(0);
    // The place indexes the crew array, so its range is tested before the read.
    if (v->current_place >= 0 && v->current_place < static_cast<i32>(crew_place_count))
        if (unit* member = v->crew[v->current_place]) {
            member->release_crew_member(0);
            member->reset_crew_member(0, 0);
        }
    set_hidden_bases(gobjects_, *v, false);
    for (i32 handle : v->scene_handles)
        if (handle != -1)
            scenecplx_->set_visible(handle, 0);
    for (const addin& a : v->addins)
        addins_->set_mode(a.id, 0, 0.0f);
    bind_group(v, false);
    for (unit* member : v->crew)
        if (member)
            member->set_crew_auto(1);
    reset_inputs(v);
    // Has to follow bind_group, which gives units of the group, this one included when it is
    // listed, the game mode as control mode. In the other order the 1 would be overwritten.
    v->unit->set_control_mode(1);
    v->bind_state = 0;
    for (const anim_sound& s : v->anim_sounds)
        if (s.sound != -1)
            audioman_->stop(s.sound);
    for (const lamp& l : v->lamps)
        if (l.light != -1)
            lights_->set_enabled(l.light, 0);
    if (v->interior_light != -1)
        lights_->set_enabled(v->interior_light, 0);
    v->unit->set_range_input(-1.0f);
    v->unit->set_aim_input(-1.0f, 0.0f);
    v->unit->set_cockpit_index(-1);
    subs_->clear_channel(subs_channel::damage);
}

// Takes over a vehicle that switch_vehicle has already checked for a description and a unit. The
// unit is used without a test here.
void cocpits::bind_vehicle(cocpit_vehicle* v)
{
    set_hidden_bases(gobjects_, *v, true);
    for (i32 handle : v->scene_handles)
        if (handle != -1) {
            scenecplx_->set_visible(handle, 1);
            scenecplx_->set_mode(handle, 0);
        }
    m_.last_direction = none_u32;
    for (unit* member : v->crew)
        if (member)
            member->set_crew_auto(0);
    v->unit->set_bind_factor(5.0f);
    for (u32 p = 0; p < crew_place_count; ++p) {
        // An empty place or a negative crew id has nothing to relink.
        if (!v->crew[p] || v->crew_ids[p] < 0)
            continue;
        // Starting from none_u32 lets a link that get_linked leaves unwritten count as no link.
        u32 link = none_u32;
        const u32 own = static_cast<u32>(v->crew_ids[p]);
        // Brings a member back to the crew id of his place when he is linked under another. With
        // own id 2 and link 3 the call is relink_crew(3, 2); with link 2 nothing happens.
        if (v->crew[p]->get_linked(&link) && link != none_u32 && link != own)
            v->unit->relink_crew(link, own);
    }
    // A negative answer is only logged: current_place keeps its earlier value and the binding goes
    // on.
    const i32 place = find_free_place(*v);
    if (place >= 0)
        v->current_place = place;
    else
        log_message(log_flags::common | log_flags::critical, "Unable to sit in tank (unable to find avail place)!");
    apply_node_links(v);
    bind_group(v, true);
    update_crew_masks(v);
    reset_inputs(v);
    v->bind_state = 2;
    // Only sounds with a loop value are touched; the others stay silent until something plays
    // them.
    for (const anim_sound& s : v->anim_sounds)
        if (s.sound != -1 && s.loop)
            audioman_->set_loop(s.sound, s.loop);
    for (const addin& a : v->addins)
        addins_->set_mode(a.id, m_.game_mode, 0.0f);
    // Sets the lamps from the unit's state right now instead of leaving them until the next
    // control tick.
    set_lamps_from_state(v);
    if (v->interior_light != -1) {
        lights_->set_enabled(v->interior_light, 1);
        defglobal_->set_light(v->interior_light, 1);
    }
    push_range_and_aim(v);
    v->unit->set_cockpit_index(m_.current_vehicle);
    m_.boundary_timer = 0.0f;
    // A missing type, side record or language leaves the subtitle language as it was.
    const unit_type* type = v->unit->get_type();
    const side_record* side = type ? sides_->get_side(type->side_id) : nullptr;
    if (side && side->language)
        subs_->set_language(side->language);
}

// Marks the units of the vehicle's group as bound to the player or frees them. A vehicle without a
// group, or a group without a unit array, is left alone.
void cocpits::bind_group(cocpit_vehicle* v, bool bind)
{
    const unit_group* group = divisions_->get_group(v->unit->get_id(), 0, 0);
    if (!group || !group->units)
        return;
    for (u32 i = 0; i < group->count; ++i) {
        unit* u = group->units[i];
        if (!u)
            continue;
        // The own unit takes the flag as given. On binding, another unit gets it only when
        // conscious and linked to this vehicle; on unbinding the flag is cleared for all of them.
        bool flag = bind;
        if (bind && u != v->unit)
            flag = u->is_conscious() && u->get_linked(nullptr) == v->unit;
        u->set_player_bound(flag ? 1 : 0);
        u->set_control_mode(m_.game_mode);
    }
}

// --- Crew places --------------------------------------------------------------------------------

void cocpits::set_crew_place(i32 place)
{
    // Refuses a place outside the range or missing from crew_mask. With a mask of binary 0101,
    // places 0 and 2 pass and place 1 is refused.
    const current_refs c = current();
    if (!c || place < 0 || place >= static_cast<i32>(crew_place_count) || !(c.vehicle->crew_mask & (1u << place)))
        return;
    cocpit_vehicle* v = c.vehicle;
    remove_gun_controls(v->aim_mode);
    // Only the new place's help topics are announced, after the change.
    if (helper_)
        helper_->set_topic(nullptr, 0);
    // No fade when the place stays the same or while looking around freely.
    if (place != v->current_place && !v->free_look)
        fader_->start_fade(change_fade_seconds, change_fade_colour, false);
    // The wished place is stored before find_free_place looks at the vehicle. A non-negative
    // answer replaces it, so the player may end up in another place than the one asked for.
    v->current_place = place;
    if (const i32 seat = find_free_place(*v); seat >= 0)
        v->current_place = seat;
    v->can_act_cache = can_act() ? 1 : 0;
    // crew_place_count lies one past the last place on purpose: get_crew_id then answers for the
    // current place, which may have just been replaced.
    const i32 crew = get_crew_id(crew_place_count);
    // The member is bound as being outside only when he is out and the unit also lets him leave
    // the hatch.
    if (crew != -1)
        v->unit->bind_crew_control(static_cast<u32>(crew),
                                   v->unit->can_leave_hatch(static_cast<u32>(crew)) && is_crew_out());
    const bool out = is_crew_out();
    // Brought up to date here so that follow_hatch does not take the change of place for a hatch
    // movement on the next tick and remove control sets.
    v->crew_out_cache = out;
    cocpit_place& r = v->places[v->current_place];
    r.view_kind = out;
    r.view_slot = out ? 1 : 0;
    refresh_help();
    ++m_.change_count;
}

// Any place outside the range means the current one. Without a vehicle the answer is -1, and a
// stored id can be negative too, so callers test before using it as an index.
i32 cocpits::get_crew_id(u32 place)
{
    const current_refs c = current();
    if (!c)
        return -1;
    return c.vehicle->crew_ids[place < crew_place_count ? place : static_cast<u32>(c.vehicle->current_place)];
}

bool cocpits::is_crew_out()
{
    const current_refs c = current();
    if (!c)
        return false;
    const unit_crew_record* record = crew_record(*c.vehicle, static_cast<u32>(c.vehicle->current_place));
    return record && is_out(*record);
}

bool cocpits::has_linked_crew()
{
    const current_refs c = current();
    if (!c)
        return false;
    unit* member = c.vehicle->crew[c.vehicle->current_place];
    return member && member->get_linked(nullptr) != nullptr;
}

// Stricter than the test in the control tick: the member must also be linked to a unit, besides
// both he and the vehicle being alive.
bool cocpits::can_act()
{
    const current_refs c = current();
    return c && has_linked_crew() && is_alive(c.vehicle->crew[c.vehicle->current_place]) && is_alive(c.vehicle->unit);
}

// Place -1 stands for the current place. No vehicle, a place out of range or a member who cannot
// speak gives an empty string, not null.
const char* cocpits::get_speaker(i32 place)
{
    const current_refs c = current();
    if (!c)
        return "";
    const i32 p = place == -1 ? c.vehicle->current_place : place;
    if (p < 0 || p >= static_cast<i32>(crew_place_count) || !unit_can_speak(c.vehicle->crew[p]))
        return "";
    return c.desc->places[p].crew_sub_mask;
}

// --- Ammunition ---------------------------------------------------------------------------------

cocpit_place* cocpits::place_or_gunner(u8 gunner)
{
    // Shared by the ammunition calls below: a nonzero gunner picks the gunner's place, zero the
    // current one. Null means no vehicle, which those calls turn into -1, false or no action.
    const current_refs c = current();
    if (!c)
        return nullptr;
    return gunner ? &c.vehicle->places[places::gunner] : c.place;
}

i32 cocpits::get_place_state_value(u32 i, u8 gunner)
{
    const cocpit_place* r = place_or_gunner(gunner);
    return r ? place_ammo(*r, i) : -1;
}

i32 cocpits::get_place_state_condition(u32 i, u8 gunner)
{
    const cocpit_place* r = place_or_gunner(gunner);
    return r ? place_ammo_weapon(*r, i) : -1;
}

i32 cocpits::get_place_value(u32 i, u8 gunner)
{
    const cocpit_place* r = place_or_gunner(gunner);
    return r ? place_weapon(*r, i) : -1;
}

void cocpits::set_place_state_bit(u32 i, u8 gunner, u8 on)
{
    // The change is counted only when set_alternate_ammo reports one, so repeating the same
    // setting does not raise the count.
    cocpit_place* r = place_or_gunner(gunner);
    if (r && set_alternate_ammo(r, i, on != 0))
        ++m_.change_count;
}

bool cocpits::test_place_state_bit(u32 i, u8 gunner)
{
    const cocpit_place* r = place_or_gunner(gunner);
    return r && uses_alternate_ammo(*r, i);
}

i32 cocpits::get_place_current_value(u8 gunner)
{
    const cocpit_place* r = place_or_gunner(gunner);
    return r ? place_current_ammo(*r) : -1;
}

void cocpits::set_place_state(u32 i, u8 gunner)
{
    if (cocpit_place* r = place_or_gunner(gunner))
        select_ammo(r, i);
}

i32 cocpits::take_place_event(u8 gunner)
{
    cocpit_place* r = place_or_gunner(gunner);
    if (!r)
        return -1;
    // Reading clears the event: a pending 4 is returned once, and the next call gives -1 until a
    // new event arrives.
    return std::exchange(r->pending_event, -1);
}

void cocpits::set_commander_override(u8 on)
{
    const current_refs c = current();
    if (!c)
        return;
    c.vehicle->commander_override = on;
    // Drops the aim rate still held from earlier input, so the override does not start with a turn
    // in progress.
    if (on)
        c.vehicle->control_values[control_value::aim_rate] = 0.0f;
}

// --- Hits ---------------------------------------------------------------------------------------

void cocpits::on_vehicle_hit(const float* point, u32 kind)
{
    const current_refs c = current();
    // The kind indexes hit_anims below, so only 0 to 3 are accepted.
    if (!c || kind >= 4)
        return;
    cocpit_vehicle* v = c.vehicle;
    // Taking the larger value keeps a longer wait running: with 200 seconds left after a crew hit,
    // a vehicle hit leaves 200, not 60.
    v->after_hit_timer = std::max(v->after_hit_timer, vehicle_hit_words_after);
    // Bits are only added, so members marked by an earlier hit stay marked.
    for (u32 p = 0; p < crew_place_count; ++p)
        if (is_alive(v->crew[p]) && draw() <= after_hit_chance)
            v->after_hit_mask |= 1u << p;
    v->after_hit_delay = 1.0f;
    const char* name = c.desc->hit_anims[kind];
    if (name && *name)
        play_anim(name, -1, 0, point ? point : zero_point);
}

void cocpits::on_crew_hit(unit* crew_member)
{
    const current_refs c = current();
    if (!c)
        return;
    cocpit_vehicle* v = c.vehicle;
    // Raised even when no crew member is given; the rest needs one found among this vehicle's crew
    // by pointer.
    v->after_hit_timer = std::max(v->after_hit_timer, crew_hit_words_after);
    if (!crew_member)
        return;
    unit* const* found = std::find(std::begin(v->crew), std::end(v->crew), crew_member);
    if (found == std::end(v->crew))
        return;
    const i32 place = static_cast<i32>(found - std::begin(v->crew));
    const char* name = c.desc->places[place].hit_anim;
    if (name && *name)
        play_anim(name, -1, 0, zero_point);
    // From here on only the player's own place is affected.
    if (place != v->current_place)
        return;
    if (crew_member->wants_hit_reaction())
        play_anim("hit_user", -1, 0, zero_point);
    if (!v->free_look)
        fader_->start_fade(crew_hit_fade_seconds, crew_hit_fade_colour, false);
    if (c.place->optics_on)
        set_optics_on(0);
    // Leaves an optic view for slot 1 when the member is out of the hatch and slot 0 when he is
    // inside.
    if (is_optic_view())
        select_view(is_crew_out() ? 1 : 0, 0);
}

// --- Lists of units -----------------------------------------------------------------------------

bool cocpits::is_in_spotted_list(unit* u)
{
    const current_refs c = current();
    // Without a vehicle this answers true, unlike a null unit, which gives false.
    if (!c)
        return true;
    return u && find_target(c.vehicle->spotted_list, u->get_id()) != -1;
}

bool cocpits::is_in_group_list(u32 unit_id)
{
    const current_refs c = current();
    if (!c)
        return true;
    // The lowest eight and highest four bits are cleared before the search: 0x12345678 is looked
    // up as 0x02345600. The group list must therefore hold ids in that form, while the spotted
    // list is searched with the full id.
    return unit_id != 0 && find_target(c.vehicle->group_list, unit_id & 0x0FFFFF00u) != -1;
}

} // namespace cockpit
