/*
 * Prepares and draws the cockpit's render passes. update_view applies the game mode to the
 * vehicle's units and nodes, turns periscope alignment into a light value and leaves the matching
 * dimness in the vehicle's pass_value. cockpit_pass reads pass_value through build_light_sets when
 * it draws the add-ins, so update_view has to run first for their colours to match the view.
 * camera_pass holds one view-projection matrix until an enabled pass has used it, and draws the
 * sight effects and then the marker sprites.
 */
#include "cockpit/views/passes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "api/outside/addins.h"
#include "api/outside/defglobal.h"
#include "api/outside/defrender.h"
#include "api/outside/divisions.h"
#include "api/outside/landmarks.h"
#include "api/outside/lights.h"
#include "api/outside/mapeff.h"
#include "api/outside/scenecplx.h"
#include "api/outside/scenespr.h"
#include "api/outside/select.h"
#include "api/outside/sighteff.h"
#include "api/outside/sightman.h"
#include "api/outside/unit.h"
#include "api/render/camera.h"
#include "core/maths.h"
#include "cockpit/instruments/cockpit_node.h"

namespace cockpit {

namespace {

constexpr u32 cockpit_view_mode = 2;
constexpr u32 camera_light_mode = 2;
constexpr float alignment_slope = 19.999996f; // of the periscope attenuation, knee at 0.5
constexpr float alignment_knee = 0.5f;
constexpr float zero_matrix[16] = {};

// Add-in flags (the add-in's first value).
namespace addin_flags {
inline constexpr u32 lit_pass = 1;   // drawn in "render_l"
inline constexpr u32 depth_pass = 2; // drawn in "render_z"
inline constexpr u32 set_1 = 4;      // light colour set 1
inline constexpr u32 set_2 = 8;      // light colour set 2; wins over set 1
} // namespace addin_flags

// Leaves a unchanged from an alignment of 0.5 upwards and cuts it to 0 at about 0.45; 0.475 halves
// it.
float attenuated(float a, float alignment)
{
    return alignment < alignment_knee
               ? a * (1.0f - std::clamp((alignment_knee - alignment) * alignment_slope, 0.0f, 1.0f))
               : a;
}

// How squarely the eye looks through the best-aligned periscope of the place, 0 when through none.
float periscope_alignment(const cocpit_vehicle& v, const cocpit_place& place, const scene_services& s)
{
    float best = 0.0f;
    if (place.periscope_mesh < 0 || place.periscope_mesh >= static_cast<i32>(cockpit_mesh_count))
        return best;
    const base::vec4& eye = *s.camera->get_position();
    const base::vec4& look = *s.camera->get_direction();
    const float direction[3] = {look.x, look.y, look.z};
    for (i32 periscope : place.periscope_nodes) {
        const node_ref node = cockpit_node(v, static_cast<u32>(place.periscope_mesh), periscope);
        if (!node)
            continue;
        const float* w = world_matrix(s.gobjects, node);
        float d[3] = {w[12] - eye.x, w[13] - eye.y, w[14] - eye.z};
        const float scale = 1.0f / std::sqrt(std::max(base::dot3(d, d), 1e-6f));
        for (float& c : d)
            c *= scale;
        const float length = std::sqrt(base::dot3(d, d));
        const float facing = base::dot3(direction, d);
        // Falls as the periscope lies higher above the eye: a unit d with d[1] at 0.55 gives 0.45,
        // which rules the periscope out. The length is tested because an eye exactly at the node
        // leaves d at zero.
        const float upright = 1.0f - (length > 0.0f ? d[1] / length : 0.0f);
        const float back[3] = {-w[8], -w[9], -w[10]};
        float a = base::dot3(direction, back);
        // The two cuts multiply, so a periscope that is too steep above the eye or too far off the
        // view direction counts for nothing, however well its axis lines up.
        a = attenuated(a, upright);
        a = attenuated(a, facing);
        best = std::max(best, a);
    }
    return best;
}

// The interior light value through the periscopes: full when aligned at or above the upper
// threshold, none below the lower, squared in between.
float interior_value(const crew_place_desc& place_desc, float alignment)
{
    const float full = place_desc.camera_up[0], high = place_desc.camera_up[1], low = place_desc.camera_up[2];
    if (alignment < low)
        return 0.0f;
    if (alignment >= high)
        return full;
    // The returns above leave only low <= alignment < high, so the divisor is positive. Halfway
    // between the two, f is 0.5 and the result a quarter of full.
    const float f = (alignment - low) / (high - low);
    return full * f * f;
}

void show_vehicle(const cockpit_members& m, cocpit_vehicle* v, const scene_services& s)
{
    if (const unit_group* group = v->unit ? s.divisions->get_group(v->unit->get_id(), 0, 0) : nullptr)
        for (u32 i = 0; i < group->count; ++i)
            if (unit* u = group->units[i])
                u->set_control_mode(m.game_mode);
    for (i32 handle : v->scene_handles)
        if (handle != -1)
            s.scenecplx->set_visible(handle, m.game_mode);
}

// Nodes hidden in one game mode: zero there, their saved base matrix in any other.
void hide_nodes(const cockpit_members& m, const cocpit_vehicle& v, const scene_services& s)
{
    for (const hidden_node& row : v.hidden_nodes) {
        // A row with value 0 hides in no mode, so it is skipped even when game_mode is 0.
        if (row.value == 0)
            continue;
        const node_ref node = cockpit_or_own_node(v, row.mesh_select, row.node);
        if (node)
            s.gobjects->set_base_matrix(node.instance, node.node,
                                        row.value == m.game_mode ? zero_matrix : row.base_matrix);
    }
}

// The colours of the cockpit's light: (r, g, b, a) of each of the three sets.
struct light_sets {
    float set[3][4] = {};
};

light_sets build_light_sets(const cocpit_vehicle& v, const scene_services& s)
{
    light_sets out;
    const light_desc* ambient = s.lights->get_light(s.defglobal->get_ambient(0));
    const u32 sum = ambient ? base::argb_saturated_sum(ambient->colours[0], ambient->colours[3]) : 0;
    const base::color4 c = base::argb_to_color4(sum);
    const float rgb[3] = {c.r, c.g, c.b};
    constexpr float boost[3] = {2.0f, 2.0f, 1.5f};
    const float k = v.pass_value;
    for (int i = 0; i < 3; ++i) {
        // Set 0 runs from set 2's colour at k 0 to set 1's at k 1. At k 0.5 red is 1.5 times the
        // ambient and the alpha below is 0.525.
        out.set[0][i] = (k + (1.0f - k) * boost[i]) * rgb[i];
        out.set[1][i] = rgb[i];
        out.set[2][i] = boost[i] * rgb[i];
    }
    out.set[0][3] = 0.15f * (1.0f - k) + 0.9f * k;
    out.set[1][3] = base::fast_pow(0.3f * c.r + 0.55f * c.g + 0.15f * c.b, 1.5f);
    out.set[2][3] = 0.15f;
    return out;
}

// An add-in lit by its colour set, dimmed while the sights of its place that its mask names fade.
void light_addin(const cocpit_vehicle& v, const addin& a, const light_sets& sets, float m[16], const scene_services& s)
{
    const u32 flags = a.values[0], sights = a.values[1], place = a.values[2];
    const float* colour = sets.set[(flags & addin_flags::set_2) ? 2 : (flags & addin_flags::set_1) ? 1 : 0];
    float fade = 0.0f, visible = 1.0f;
    // When any of these conditions fails, fade 0 and visible 1 carry through the steps below and
    // leave the set's colour as it is.
    if (sights && (flags & (addin_flags::lit_pass | addin_flags::set_1)) && place < crew_place_count && v.unit &&
        v.crew_ids[place] != -1) {
        for (u32 i = 0; i < 32; ++i) {
            if (!((sights >> i) & 1))
                continue;
            const i32 sight = v.unit->find_sight(static_cast<u32>(v.crew_ids[place]), static_cast<i32>(i));
            // The first sight that is not found ends the scan, so higher bits of the mask are not
            // looked at.
            if (sight == -1)
                break;
            const float f = std::clamp(s.sightman->get_fade(sight), 0.0f, 1.0f);
            fade = std::max(fade, f);
            visible = std::min(visible, 1.0f - f * f);
        }
    }
    if ((flags & addin_flags::lit_pass) && !(flags & addin_flags::set_1)) {
        // With this lift nothing dims until a sight's fade passes about 0.71, and a full fade
        // still leaves half the colour. An add-in with the set_1 flag goes to opaque black at full
        // fade instead.
        visible = std::clamp(visible + 0.5f, 0.0f, 1.0f);
        fade *= 0.75f;
    }
    // The colour travels in the fourth column of the matrix, which an affine transform does not
    // need for its axes or position.
    for (int i = 0; i < 3; ++i)
        m[i * 4 + 3] = colour[i] * visible;
    m[15] = std::clamp(colour[3] * visible + fade, 0.0f, 1.0f);
}

} // namespace

void update_view(cockpit_members* m, const current_refs& current, const scene_services& s)
{
    bool pass = false;
    float value = 0.0f;
    if (current) {
        cocpit_vehicle* v = current.vehicle;
        const bool optics = current.place->optics_on != 0;
        show_vehicle(*m, v, s);
        const float full = current.place_desc->camera_up[0];
        value = full;
        if (!optics && current.place->periscope_mesh >= 0 &&
            current.place->periscope_mesh < static_cast<i32>(cockpit_mesh_count))
            value = interior_value(*current.place_desc, periscope_alignment(*v, *current.place, s));
        if (optics)
            value = 0.0f;
        pass = m->game_mode == cockpit_view_mode;
        hide_nodes(*m, *v, s);
        const float share = full != 0.0f ? value / full : 0.0f;
        // Full light gives 0, none gives 1 and half gives 0.75. This is stored in every game mode,
        // not just while the cockpit pass is on.
        v->pass_value = 1.0f - share * share;
    }
    s.defrender->set_bool_param("b_cocpit_pass", pass ? 1 : 0);
    if (pass) {
        s.lights->set_camera_light(camera_light_mode);
    } else {
        s.lights->reset_camera_light(camera_light_mode);
        // Cleared only after pass_value has been derived: outside the cockpit pass the camera gets
        // 0 while the vehicle keeps its own figure.
        value = 0.0f;
    }
    s.camera->set_user_value(value);
    m->pass_flag = pass ? 1 : 0;
}

void cockpit_pass(const cockpit_members& m, const current_refs& current, u32 pass, const scene_services& s)
{
    if (!current || m.game_mode != cockpit_view_mode)
        return;
    const cocpit_vehicle& v = *current.vehicle;
    const bool lit = pass == 0;
    const light_sets sets = lit ? build_light_sets(v, s) : light_sets{};
    const u32 pass_flag = lit ? addin_flags::lit_pass : addin_flags::depth_pass;
    for (const addin& a : v.addins) {
        if (!(a.values[0] & pass_flag))
            continue;
        const node_ref node = cockpit_node(v, a.mesh_index, a.node);
        if (!node)
            continue;
        float matrix[16];
        // light_addin overwrites elements 3, 7, 11 and 15, so it works on a copy and the node's
        // world matrix stays unchanged.
        std::memcpy(matrix, world_matrix(s.gobjects, node), sizeof matrix);
        if (lit)
            light_addin(v, a, sets, matrix, s);
        s.addins->draw(a.id, matrix, 0, pass);
    }
}

void camera_pass(cockpit_members* m, bool has_vehicle, const scene_services& s)
{
    // The matrix is taken on the first call after the last one was used. Further calls before an
    // enabled pass keep it, so camera changes in between do not reach the landmarks and marks.
    if (!m->camera_matrix_valid) {
        std::memcpy(m->camera_matrix, s.camera->get_view_projection()->m, sizeof m->camera_matrix);
        m->camera_matrix_valid = 1;
    }
    if (!s.defrender->is_pass_enabled())
        return;
    s.sighteff->render();
    // Makes the next call take a new matrix; the current one is still read below, so its contents
    // must stay in place until then.
    m->camera_matrix_valid = 0;
    // A map that is in use but not on screen keeps the landmarks and marks to itself.
    const bool map_holds_marks = s.mapeff && !s.mapeff->is_shown() && s.mapeff->is_active();
    if (!map_holds_marks) {
        s.landmarks->set_view_matrix(m->camera_matrix);
        s.select->set_view_matrix(m->camera_matrix, 0);
    }
    if (has_vehicle && m->show_markers) {
        s.scenespr->update_set(m->sprite_set);
        s.scenespr->draw_set(m->sprite_set);
    }
}

} // namespace cockpit
