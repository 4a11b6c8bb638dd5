#pragma once
// Checks of a vehicle record just read from a saved game against what its indexes name: its own
// arrays, its description and the node counts of its meshes. Every index that names nothing is
// counted as an error and set to its "none" value (or to the first entry where none is not
// allowed), so that the cockpit can run on whatever was loaded.
#include "api/cockpit/desc.h"
#include "cockpit/vehicle/vehicle.h"
#include "core/state.h"

namespace cockpit {

// The node counts of the meshes that a vehicle's node ids name; none_u32 where it is not known.
struct mesh_nodes {
    u32 cockpit[cockpit_mesh_count] = {none_u32, none_u32, none_u32, none_u32};
    u32 own = none_u32;

    // Of cockpit mesh mesh_index; past the four meshes there is no mesh, and nothing to know.
    u32 of_cockpit(u32 mesh_index) const { return mesh_index < cockpit_mesh_count ? cockpit[mesh_index] : none_u32; }
    // Of the mesh that a selector picks: 0..3 a cockpit mesh, any other the vehicle's own.
    u32 of_selected(u32 selector) const { return selector < cockpit_mesh_count ? cockpit[selector] : own; }
};

void check_vehicle(base::h_state_buf* in, cocpit_vehicle* v, const cocpit_desc_body* desc, const mesh_nodes& nodes);

} // namespace cockpit
