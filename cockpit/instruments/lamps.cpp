// Lamp lights and the interior light.
#include <algorithm>
#include <cstring>

#include "api/outside/defglobal.h"
#include "api/outside/lights.h"
#include "api/render/camera.h"
#include "core/maths.h"
#include "cockpit/instruments/cockpit_node.h"
#include "cockpit/instruments/panel.h"

namespace cockpit {

namespace {

// The two colours of the global light that tint the cockpit (words 0 and 3 of its colours).
struct global_colours {
    u32 first = 0, second = 0;
};

global_colours read_global_colours(const panel_services& s)
{
    const light_desc* global = s.lights->get_light(s.defglobal->get_ambient(0));
    return global ? global_colours{global->colours[0], global->colours[3]} : global_colours{};
}

// A lamp with flag_c takes the global light's tint: brighter surroundings (weighted by the value
// that name3 asks of the vehicle) move it from the global colour towards its own colour lit by
// the surroundings.
u32 tinted_colour(const lamp_row& row, const cocpit_vehicle& v, const global_colours& g)
{
    const float k = row.name3 && *row.name3 && v.unit ? v.unit->get_named_value(row.name3) : 1.0f;
    const u32 s = base::argb_saturated_sum(g.first, g.second);
    const float weighted = 0.3f * static_cast<float>(base::argb_byte(s, 2)) +
                           0.5f * static_cast<float>(base::argb_byte(s, 1)) +
                           0.2f * static_cast<float>(base::argb_byte(s, 0));
    const float light = std::clamp(weighted / 255.0f, 0.0f, 1.0f) * k;
    u32 lit = 0;
    for (u32 i = 0; i < 4; ++i)
        lit |= (((base::argb_byte(row.colour, i) + 1) * (base::argb_byte(s, i) + 1) - 1) >> 8) << (8 * i);
    return base::argb_blend(g.second, lit, light);
}

} // namespace

void update_lamps(cocpit_vehicle* v, const cocpit_desc_body& desc, const unit_state_block& block,
                  const panel_services& s)
{
    const u32 count = std::min(v->lamps.size(), desc.lamps.size());
    global_colours global;
    bool global_read = false;
    for (u32 i = 0; i < count; ++i) {
        const lamp_row& row = desc.lamps[i];
        lamp& l = v->lamps[i];
        if (!l.lit)
            s.lights->set_enabled(l.light, (row.kind4 || block.power) && !row.flag_d ? 1 : 0);

        const node_ref node = cockpit_node(*v, row.mesh_index, l.node);
        const float* w = node ? world_matrix(s.gobjects, node) : nullptr;
        if (w) {
            const float direction[4] = {w[8], w[9], w[10], 0.0f};
            s.lights->set_light_direction(l.light, direction);
            s.lights->set_light_position(l.light, w + 12);
        }

        u32 colour = row.colour;
        if (row.flag_c) {
            if (!global_read) {
                global = read_global_colours(s);
                global_read = true;
            }
            colour = tinted_colour(row, *v, global);
        }
        s.lights->set_color(l.light, colour);
        if (w) {
            float matrix[16];
            std::memcpy(matrix, w, sizeof matrix);
            s.lights->set_light_matrix(l.light, matrix);
        }
        s.lights->set_range(l.light, row.params[0]);
        if (!row.own_light)
            s.lights->set_light_cone(l.light, base::fast_tan(row.params[1]), row.params[1]);
    }

    // The interior light travels with the eye.
    if (light_desc* interior = v->interior_light != -1 ? s.lights->get_light(v->interior_light) : nullptr)
        std::memcpy(interior->matrix, s.camera->get_world_matrix()->m, sizeof interior->matrix);
}

} // namespace cockpit
