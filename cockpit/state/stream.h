#pragma once
// The cockpit's part of a saved game: the member block, the two marked targets, then every
// vehicle with its places, views and arrays. Raw little-endian bytes with no header; engine
// objects are written as their creation index (0 = none). Descriptions are not saved.
#include <vector>

#include "cockpit/description/desc_table.h"
#include "cockpit/state/mesh_node_table.h"
#include "cockpit/vehicle/members.h"
#include "cockpit/vehicle/vehicle.h"

class i_objman;

namespace cockpit {

// Bytes of each view in a place's sight lists.
inline constexpr u32 view_stream_bytes = 160;

void write_state(std::vector<char>* out, const cockpit_members& members, const std::vector<cocpit_vehicle>& vehicles);

// Reads over the present state. A short or damaged stream never stops the load: what is missing
// reads as 0 and raises in's error count, and every count and index is checked against what it
// names, so that the cockpit stays safe to run. objman turns object ids back into objects; node
// ids are taken against the node counts that nodes knows.
void read_state(base::h_state_buf* in, cockpit_members* members, std::vector<cocpit_vehicle>* vehicles,
                const desc_table& descs, i_objman* objman, const mesh_node_table& nodes = mesh_node_table{});

} // namespace cockpit
