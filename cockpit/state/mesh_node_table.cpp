/*
 * Remembers mesh node counts under two keys, description index and unit pointer, so that a loaded
 * vehicle record can be matched to its counts without using the instance ids it carries.
 */
#include "cockpit/state/mesh_node_table.h"

#include <algorithm>

#include "api/render/gobjects.h"

namespace cockpit {

void mesh_node_table::clear()
{
    by_desc_.clear();
    by_unit_.clear();
}

void mesh_node_table::note(const cocpit_vehicle& v, i_gobjects* gobjects)
{
    if (v.desc_index >= 0) {
        auto& counts = by_desc_.try_emplace(v.desc_index).first->second;
        for (u32 k = 0; k < cockpit_mesh_count; ++k)
            counts[k] =
                v.mesh_instances[k] >= 0 ? gobjects->get_node_count(static_cast<u32>(v.mesh_instances[k])) : none_u32;
    }
    if (v.unit && v.own_mesh >= 0)
        by_unit_[v.unit] = gobjects->get_node_count(static_cast<u32>(v.own_mesh));
}

mesh_nodes mesh_node_table::of(const cocpit_vehicle& v) const
{
    mesh_nodes out;
    // A description or unit that was never noted leaves its counts at none_u32, the value that
    // mesh_nodes starts with.
    if (const auto d = by_desc_.find(v.desc_index); d != by_desc_.end())
        std::copy(d->second.begin(), d->second.end(), out.cockpit);
    if (const auto u = by_unit_.find(v.unit); u != by_unit_.end())
        out.own = u->second;
    return out;
}

} // namespace cockpit
