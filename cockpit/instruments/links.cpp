// Node links, the range and aim push, and the add-ins.
#include "api/outside/addins.h"
#include "api/render/gobjects.h"
#include "cockpit/instruments/cockpit_node.h"
#include "cockpit/instruments/panel.h"

namespace cockpit {

namespace {

namespace link_modes {
inline constexpr u32 cockpit_follows = 0; // the cockpit node takes the vehicle node's user matrix
inline constexpr u32 vehicle_follows = 1; // the vehicle node takes the cockpit node's base matrix
} // namespace link_modes

// The description's "devices" flags.
namespace aim_flags {
inline constexpr u32 range = 1;          // the range setting is the range and the aim
inline constexpr u32 aim = 2;            // the aim value is the aim
inline constexpr u32 override_range = 8; // an override takes the range as the aim
} // namespace aim_flags

} // namespace

void apply_node_links(const cocpit_vehicle& v, i_gobjects* gobjects)
{
    for (const node_link& link : v.node_links) {
        const node_ref cockpit = cockpit_node(v, link.mesh_index, link.cockpit_node);
        const node_ref vehicle = make_node_ref(v.own_mesh, link.vehicle_node);
        if (!cockpit || !vehicle)
            continue;
        if (link.link_mode == link_modes::cockpit_follows)
            gobjects->set_user_matrix(cockpit.instance, cockpit.node,
                                      gobjects->get_user_matrix(vehicle.instance, vehicle.node));
        else if (link.link_mode == link_modes::vehicle_follows)
            gobjects->set_base_matrix(vehicle.instance, vehicle.node,
                                      gobjects->get_base_matrix(cockpit.instance, cockpit.node));
    }
}

void push_range_and_aim(cocpit_vehicle* v, const cocpit_desc_body& desc)
{
    if (!v->unit)
        return;
    const u32 flags = desc.device_flags;
    float* values = v->control_values;
    float range = -1.0f, aim = -1.0f, third = 0.0f;
    if (flags & aim_flags::range)
        range = aim = values[control_value::range_setting];
    if (flags & aim_flags::aim) {
        const float ranged = aim;
        aim = values[control_value::aim_value];
        const bool overridden = (v->current_place == static_cast<i32>(places::commander) && v->commander_override) ||
                                (v->current_place == static_cast<i32>(places::gunner) && v->gunner_override);
        if (overridden && (flags & aim_flags::override_range))
            aim = values[control_value::aim_value] = ranged;
        third = values[control_value::third_value];
    }
    if (v->current_place == static_cast<i32>(places::commander) && !v->commander_override)
        aim = -1.0f;
    v->unit->set_range_input(range);
    v->unit->set_aim_input(aim, third);
}

void place_addins(const cocpit_vehicle& v, u32 game_mode, i_gobjects* gobjects, i_addins* addins)
{
    for (const addin& a : v.addins) {
        const node_ref node = cockpit_node(v, a.mesh_index, a.node);
        if (a.values[0] != 0 || !node) {
            addins->set_mode(a.id, 0, 0.0f);
            continue;
        }
        addins->set_matrix(a.id, world_matrix(gobjects, node));
        addins->set_mode(a.id, game_mode, 0.0f);
    }
}

} // namespace cockpit
