#pragma once
// Small rules over single fields of a vehicle and its places.
#include "cockpit/vehicle/vehicle.h"

namespace cockpit {

// The selected view of the place's selected sight list, null when that list is empty or the
// selection lies outside it.
inline const cocpit_view* selected_sight_view(const cocpit_place& r)
{
    if (r.view_kind >= sight_list_count)
        return nullptr;
    const base::h_array<cocpit_view>& list = r.sight_lists[r.view_kind];
    const i32 selected = r.sight_selected[r.view_kind];
    return selected >= 0 && static_cast<u32>(selected) < list.size() ? &list[static_cast<u32>(selected)] : nullptr;
}

inline cocpit_view* selected_sight_view(cocpit_place& r)
{
    return const_cast<cocpit_view*>(selected_sight_view(static_cast<const cocpit_place&>(r)));
}

inline i32 view_sight_id(const cocpit_place& r)
{
    const cocpit_view* view = selected_sight_view(r);
    return view ? view->sight_id : -1;
}

inline u32 view_count(const cocpit_place& r)
{
    return r.view_kind < sight_list_count ? r.sight_lists[r.view_kind].size() : 0;
}

// Handing the gun over drops the range that the crew last announced.
inline void set_gunner_override(cocpit_vehicle* v, u8 on)
{
    v->gunner_override = on;
    v->range_estimate = 0;
    v->range_timer_a = v->range_timer_b = 0.0f;
    v->range_value = 0;
}

inline void reset_aim(cocpit_vehicle* v)
{
    for (u32 i = control_value::aim_value; i <= control_value::third_rate; ++i)
        v->control_values[i] = 0.0f;
}

inline void input_third_axis(cocpit_vehicle* v, const cocpit_desc_body& d, float value)
{
    v->control_values[control_value::third_rate] = d.fcs_selims[2] * value;
}

inline bool is_damage_report_running(const cocpit_vehicle& v)
{
    return v.damage_report_step < damage_report_idle;
}

} // namespace cockpit
