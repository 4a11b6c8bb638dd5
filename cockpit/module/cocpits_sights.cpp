// The selected sight of the current place: reticles, colours, zoom and the turning element.
#include <algorithm>
#include <cmath>

#include "api/outside/meshbase.h"
#include "api/outside/sightman.h"
#include "api/outside/unit.h"
#include "api/render/gobjects.h"
#include "api/render/overlays.h"
#include "core/maths.h"
#include "cockpit/module/cocpits.h"
#include "cockpit/vehicle/sight_rules.h"
#include "cockpit/vehicle/vehicle_ops.h"

namespace cockpit {

namespace {

constexpr u32 default_colour = 0xff000000u;
constexpr u32 default_second = 0x20e0e0e0u;
constexpr float default_fov = 1.0471976f; // pi / 3
constexpr float zoom_fade_step = 0.01f;   // a zoom that jumps further fades

} // namespace

// A non-null record implies that the place and the view are valid too, so callers test only the
// record. With no view or a sight id of -1 the result still carries the place and the view, which
// get_view_item uses.
cocpits::selected_sight cocpits::sight()
{
    const current_refs c = current();
    if (!c)
        return {};
    cocpit_view* view = selected_sight_view(*c.place);
    if (!view || view->sight_id == -1)
        return {c, view, nullptr};
    return {c, view, sightman_->get_sight(view->sight_id)};
}

i32* cocpits::get_view_record()
{
    const selected_sight s = sight();
    return s.record ? s.view->reticles : nullptr;
}

i32 cocpits::get_view_mesh()
{
    const selected_sight s = sight();
    // The item number counts from one and 0 means no item: item 3 reads items[2]. A number beyond
    // the array gives -1 instead of reading past it.
    if (!s.record || s.view->item == 0 || s.view->item > std::size(s.view->items))
        return -1;
    return s.view->items[s.view->item - 1];
}

u32 cocpits::get_view_item()
{
    const selected_sight s = sight();
    return s.view ? s.view->item : 0;
}

float cocpits::get_view_param()
{
    const selected_sight s = sight();
    return s.record ? s.view->view_param : 0.0f;
}

void cocpits::get_reticle_colors(u32* colour, u32* second, u8* lit)
{
    *colour = default_colour;
    *second = default_second;
    *lit = 0;
    // The defaults are written before this lookup, so the caller gets usable colours even when no
    // sight is selected.
    const selected_sight s = sight();
    if (!s.record)
        return;
    *colour = s.view->colour_a;
    *second = faded_second_colour(s.view->colour_b, sightman_->get_fade(s.view->sight_id));
    *lit = s.view->illumination;
}

void cocpits::set_reticle_step(u32 step)
{
    const selected_sight s = sight();
    if (!s.record)
        return;
    // A step past the sight's own count or past sight_item_names is stored as 0, no item: with an
    // item_count of 3, step 4 gives 0.
    s.view->item = step <= std::min(s.record->item_count, sight_item_names) ? step : 0;
    // A sight with a lit colour keeps colour_a for set_illumination, so stepping the reticle must
    // not overwrite it.
    if (!has_lit_colour(*s.record))
        s.view->colour_a = step_colour(*s.record, step);
}

void cocpits::set_illumination(u8 on)
{
    const selected_sight s = sight();
    if (!s.record || !has_lit_colour(*s.record))
        return;
    // The colour and the flag change together, because get_reticle_colors hands out both.
    s.view->colour_a = on ? s.record->lit_colour : s.record->colour;
    s.view->illumination = on;
}

void cocpits::set_alt_reticle(u8 on)
{
    const selected_sight s = sight();
    if (!s.record)
        return;
    // Only the second colour changes here; get_reticle_colors fades it later, so the unfaded value
    // is stored.
    s.view->colour_b = on ? s.record->alt_second : s.record->second;
    s.view->alt_reticle = on;
}

bool cocpits::has_illumination()
{
    const selected_sight s = sight();
    return s.record && s.record->colour != s.record->lit_colour;
}

bool cocpits::has_alt_reticle()
{
    const selected_sight s = sight();
    return s.record && s.record->second != s.record->alt_second;
}

bool cocpits::has_lit_reticle()
{
    const selected_sight s = sight();
    return s.record && s.current.place->optics_on && has_lit_colour(*s.record);
}

bool cocpits::is_illumination_on()
{
    const selected_sight s = sight();
    return s.record && s.current.place->optics_on && s.view->illumination;
}

bool cocpits::is_alt_reticle_on()
{
    const selected_sight s = sight();
    return s.record && s.view->alt_reticle;
}

bool cocpits::has_variable_zoom()
{
    const selected_sight s = sight();
    // Equal magnification limits mean a fixed zoom.
    return s.record && s.current.place->optics_on &&
           std::fabs(s.record->max_magnification - s.record->min_magnification) > 0.0f;
}

void cocpits::change_zoom(float delta)
{
    const selected_sight s = sight();
    if (!s.record)
        return;
    // The zoom is a fraction from 0 to 1, not a magnification. The fade test uses the clamped
    // result: from 0.995, a change of 0.02 stops at 1.0, moves only 0.005 and does not fade.
    const float zoom = std::clamp(s.view->zoom + s.record->zoom_rate * delta, 0.0f, 1.0f);
    if (std::fabs(zoom - s.view->zoom) > zoom_fade_step)
        fade_for_change();
    s.view->zoom = zoom;
}

float cocpits::get_magnification()
{
    const selected_sight s = sight();
    return s.record ? magnification(*s.record, s.view->zoom) : 1.0f;
}

float cocpits::get_fov(float* magnification_out)
{
    const selected_sight s = sight();
    // Without a sight the caller still gets a full answer: magnification 1 and the default field
    // of view.
    if (!s.record) {
        *magnification_out = 1.0f;
        return default_fov;
    }
    *magnification_out = zoomed_magnification(*s.record, s.view->zoom);
    return s.record->fov;
}

void cocpits::turn_sight_element(float input)
{
    const selected_sight s = sight();
    if (!s.record)
        return;
    const sight_record& r = *s.record;
    // The value is kept even when the sight has no mesh to turn, since get_view_param reads it.
    // The lower limit is applied last, so it wins if the two limits cross.
    s.view->view_param = std::max(std::min(s.view->view_param + r.element_rate * input, r.element_max), r.element_min);
    if (s.view->reticles[1] == -1)
        return;
    const i32 instance = meshbase_->get_mesh(s.view->reticles[1]);
    if (instance == -1)
        return;
    // Starts as the identity. A rotating element replaces it with a rotation by the value; any
    // other keeps it and puts the value in m[13], which shifts the element.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (r.element_rotates)
        base::ypr_matrix(0.0f, 0.0f, s.view->view_param, m);
    else
        m[13] = s.view->view_param;
    gobjects_->set_user_matrix(static_cast<u32>(instance), 0, m);
}

void cocpits::apply_sight_value(const float* matrix)
{
    const selected_sight s = sight();
    // A missing sight and an empty crew place both end as -1, so the one test below covers them
    // and the record can be used after it.
    const i32 crew = s.record ? s.current.vehicle->crew_ids[s.current.vehicle->current_place] : -1;
    if (crew < 0)
        return;
    const u32 extra = s.record->blinks ? s.current.vehicle->sight_value : 0;
    s.current.vehicle->unit->set_sight_data(static_cast<u32>(crew), s.view->sight_key, matrix, extra);
}

} // namespace cockpit
