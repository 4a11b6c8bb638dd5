/*
 * Answers questions about a vehicle's crew places and their ammunition, and resets its inputs.
 * Crew state is reached through crew_ids, crew and the crew masks, which scan_crew fills, so it
 * has to run before update_crew_masks. The ammunition functions take slots 0..3 and meet any other
 * with -1, false or a cleared selection.
 */
#include "cockpit/vehicle/places.h"

#include "api/outside/unit.h"

namespace cockpit {

// The threshold depends on the direction. With moving_out set, a progress of 0.5 counts as out and
// 0.1 does not; with it clear, 0.5 still counts as out and 0.9 does not.
bool is_out(const unit_crew_record& crew)
{
    return crew.moving_out ? crew.out_progress >= 0.2f : crew.out_progress < 0.8f;
}

bool is_fully_out(const unit_crew_record& crew)
{
    return crew.moving_out && crew.out_progress >= 1.0f;
}

bool unit_can_speak(unit* u)
{
    return is_alive(u) && u->is_conscious() && u->get_linked(nullptr) != nullptr;
}

const unit_crew_record* crew_record(const cocpit_vehicle& v, u32 place)
{
    // place is tested first because it indexes crew_ids.
    if (place >= crew_place_count || v.crew_ids[place] < 0 || !v.unit)
        return nullptr;
    return v.unit->get_crew_record(static_cast<u32>(v.crew_ids[place]));
}

void update_crew_masks(cocpit_vehicle* v)
{
    v->alive_mask = v->out_mask = 0;
    for (u32 p = 0; p < crew_place_count; ++p) {
        if (v->crew_ids[p] < 0)
            continue;
        const unit_crew_record* record = crew_record(*v, p);
        if (record && is_fully_out(*record))
            v->out_mask |= 1u << p;
        if (is_alive(v->crew[p]))
            v->alive_mask |= 1u << p;
    }
    v->alive_mask &= v->crew_mask;
    // Only places whose crew record names a hatch can stay in out_mask.
    v->out_mask &= v->crew_mask_b;
}

i32 find_free_place(const cocpit_vehicle& v)
{
    // A manned current place is kept even if its member cannot speak. Otherwise the first member
    // in the order who can speak is taken, then the first one present, so -1 means that all five
    // places are empty.
    if (v.current_place >= 0 && v.current_place < static_cast<i32>(crew_place_count) && v.crew[v.current_place])
        return v.current_place;
    static constexpr u32 order[] = {places::commander, places::gunner, places::driver, places::loader,
                                    places::radioman};
    for (u32 p : order)
        if (v.crew[p] && unit_can_speak(v.crew[p]))
            return static_cast<i32>(p);
    for (u32 p : order)
        if (v.crew[p])
            return static_cast<i32>(p);
    return -1;
}

bool place_override(const cocpit_vehicle& v)
{
    switch (v.current_place) {
    case places::commander:
        return v.commander_override != 0;
    case places::gunner:
        return v.gunner_override != 0;
    default:
        return false;
    }
}

void reset_inputs(cocpit_vehicle* v)
{
    v->range_estimate = 0;
    v->range_value = 0;
    v->range_timer_a = v->range_timer_b = 0.0f;
    using namespace control_value;
    for (u32 i : {pitch_rate, pitch_value, yaw_rate, range_rate, aim_rate, third_rate})
        v->control_values[i] = 0.0f;
    v->bind_value = 0.0f;
    v->damage_report_step = damage_report_idle;
    v->marker_flag = 0;
}

i32 place_ammo(const cocpit_place& r, u32 i)
{
    if (i >= 4)
        return -1;
    // With ammo_alt_mask at 4, slot 2 gives ammo_alt[2] and the other slots give their ammo entry.
    return (r.ammo_alt_mask & (1u << i)) ? r.ammo_alt[i] : r.ammo[i];
}

i32 place_ammo_weapon(const cocpit_place& r, u32 i)
{
    return i < 4 ? r.ammo_weapon[i] : -1;
}

i32 place_weapon(const cocpit_place& r, u32 i)
{
    return i < 2 ? r.weapons[i] : -1;
}

i32 place_current_ammo(const cocpit_place& r)
{
    return r.current_ammo >= 0 && r.current_ammo < 4 ? place_ammo(r, static_cast<u32>(r.current_ammo)) : -1;
}

bool set_alternate_ammo(cocpit_place* r, u32 i, bool on)
{
    // An alternate of -1 cannot be switched on, but switching off succeeds for each slot in range.
    if (i >= 4 || (on && r->ammo_alt[i] == -1))
        return false;
    if (on)
        r->ammo_alt_mask |= 1u << i;
    else
        r->ammo_alt_mask &= ~(1u << i);
    return true;
}

bool uses_alternate_ammo(const cocpit_place& r, u32 i)
{
    return i < 4 && (r.ammo_alt_mask & (1u << i));
}

// A slot past 3 clears the selection, while a slot in range that is empty or belongs to a weapon
// other than weapons[0] leaves it as it was.
void select_ammo(cocpit_place* r, u32 i)
{
    if (i >= 4) {
        r->current_ammo = -1;
        return;
    }
    if (r->ammo[i] != -1 && r->ammo_weapon[i] == r->weapons[0])
        r->current_ammo = static_cast<i32>(i);
}

} // namespace cockpit
