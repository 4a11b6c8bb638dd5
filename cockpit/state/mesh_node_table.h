#pragma once
#include <array>
#include <map>

#include "cockpit/state/loaded_checks.h"

class i_gobjects;

namespace cockpit {

// What "generate" learnt of the meshes: the node count of each description's cockpit meshes and
// of each vehicle unit's own mesh. A loaded record's node ids are taken against these, by the
// description and the unit that the record names; the mesh manager is not asked about the loaded
// instance ids, which a damaged save can set to anything. Its sources load only on "loaded", but
// the node counts are the meshes' and do not change.
class mesh_node_table {
public:
    void clear();
    // The counts of v's meshes, whose instances "generate" has just made.
    void note(const cocpit_vehicle& v, i_gobjects* gobjects);
    mesh_nodes of(const cocpit_vehicle& v) const;

private:
    std::map<i32, std::array<u32, cockpit_mesh_count>> by_desc_;
    std::map<const unit*, u32> by_unit_;
};

} // namespace cockpit
