#pragma once
// A node of one of a vehicle's mesh instances, as the per-tick routines address it. A missing
// mesh or node (-1), or a mesh index past the four cockpit meshes, gives an empty reference, and
// empty references are never handed to the mesh manager.
#include "api/render/gobjects.h"
#include "cockpit/vehicle/vehicle.h"

namespace cockpit {

struct node_ref {
    u32 instance = none_u32;
    u32 node = none_u32;

    explicit operator bool() const { return instance != none_u32 && node != none_u32; }
};

inline node_ref make_node_ref(i32 instance, i32 node)
{
    if (instance < 0 || node < 0)
        return {};
    return {static_cast<u32>(instance), static_cast<u32>(node)};
}

// The instance of cockpit mesh mesh_index (0..3); -1 for any other index.
inline i32 cockpit_instance(const cocpit_vehicle& v, u32 mesh_index)
{
    return mesh_index < cockpit_mesh_count ? v.mesh_instances[mesh_index] : -1;
}

// node in cockpit mesh mesh_index (0..3).
inline node_ref cockpit_node(const cocpit_vehicle& v, u32 mesh_index, i32 node)
{
    return make_node_ref(cockpit_instance(v, mesh_index), node);
}

// node in cockpit mesh selector (0..3), or in the vehicle's own mesh for any other selector.
inline node_ref cockpit_or_own_node(const cocpit_vehicle& v, u32 selector, i32 node)
{
    return selector < cockpit_mesh_count ? cockpit_node(v, selector, node) : make_node_ref(v.own_mesh, node);
}

inline const float* world_matrix(i_gobjects* gobjects, node_ref n)
{
    return gobjects->get_world_matrix(n.instance, n.node);
}

// The node's world position (the fourth row of its world matrix), w = 0.
inline void world_position(i_gobjects* gobjects, node_ref n, float out[4])
{
    const float* m = world_matrix(gobjects, n);
    out[0] = m[12];
    out[1] = m[13];
    out[2] = m[14];
    out[3] = 0.0f;
}

} // namespace cockpit
