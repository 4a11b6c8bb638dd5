/*
 * Compares the description a record was built from with the next one and sorts what outside
 * modules own into kept and given up. Meshes are judged first, because an add-in can stay only on
 * a kept mesh. Meshes and lights that are given up get the id -1, which setup_meshes and
 * setup_lights read as a request to make them; given-up add-ins leave the list.
 */
#include "cockpit/vehicle/rebuild.h"

#include <cstring>

#include "api/outside/addins.h"
#include "api/outside/defglobal.h"
#include "api/outside/lights.h"
#include "api/outside/scenecplx.h"
#include "cockpit/vehicle/setup.h"

namespace cockpit {

namespace {

bool same_text(const char* a, const char* b)
{
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

bool same_light(const light_desc& a, const light_desc& b)
{
    // Exact bytes count, so even 0.0 against -0.0 makes two lights differ; the cost is a light
    // made anew.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool same_addin(const addin_row& a, const addin_row& b)
{
    return same_text(a.addin, b.addin) && same_text(a.node, b.node) && a.mesh_index == b.mesh_index &&
           std::memcmp(a.values, b.values, sizeof a.values) == 0;
}

const char* mesh_name(const cocpit_desc_body* desc, u32 slot)
{
    return desc ? desc->meshes[slot] : nullptr;
}

// Keeps slot's instance and scene entry when next makes it from the same mesh name; else hides the
// entry and forgets both. True when the slot holds what next would make of it: the same instance,
// or nothing for no mesh name.
bool keep_mesh(cocpit_vehicle* v, u32 slot, const cocpit_desc_body* made_from, const cocpit_desc_body* next,
               i_scenecplx* scenecplx)
{
    const char* will = mesh_name(next, slot);
    const bool named = will && *will;
    const bool same_name = made_from && next && same_text(mesh_name(made_from, slot), will);
    // Nothing to hide here. A slot named in both descriptions but without an instance gives false,
    // so add-ins on it are built again.
    if (v->mesh_instances[slot] == -1)
        return same_name && !named;
    if (same_name && named)
        return true;
    if (v->scene_handles[slot] != -1)
        scenecplx->set_visible(v->scene_handles[slot], 0);
    v->mesh_instances[slot] = v->scene_handles[slot] = -1;
    return false;
}

void give_up_light(i32* light, const rebuild_services& s)
{
    if (*light != -1)
        s.lights->set_enabled(*light, 0);
    *light = -1;
}

void keep_lamps(cocpit_vehicle* v, const cocpit_desc_body* made_from, const cocpit_desc_body* next,
                const rebuild_services& s)
{
    // Lamps match by index. If the record has 6 and next has 4, lamps 4 and 5 are switched off
    // here, while their ids are still in the list.
    for (u32 k = 0; k < v->lamps.size(); ++k) {
        const bool same = made_from && next && k < made_from->lamps.size() && k < next->lamps.size() &&
                          same_light(lamp_light(made_from->lamps[k]), lamp_light(next->lamps[k]));
        if (!same)
            give_up_light(&v->lamps[k].light, s);
    }
    if (!(made_from && next && same_light(interior_light(*made_from), interior_light(*next)))) {
        if (v->interior_light != -1)
            s.defglobal->set_light(v->interior_light, 0);
        give_up_light(&v->interior_light, s);
    }
}

bool keep_addins(cocpit_vehicle* v, const cocpit_desc_body* made_from, const cocpit_desc_body* next,
                 const bool (&mesh_kept)[cockpit_mesh_count], const rebuild_services& s)
{
    bool same = made_from && next && made_from->addins.size() == next->addins.size();
    for (u32 i = 0; same && i < next->addins.size(); ++i) {
        const addin_row& row = next->addins[i];
        // A row whose mesh_index names no cockpit mesh depends on none; the test also keeps the
        // index into mesh_kept in range.
        same = same_addin(made_from->addins[i], row) &&
               (row.mesh_index >= cockpit_mesh_count || mesh_kept[row.mesh_index]);
    }
    if (same)
        return true;
    // One changed row gives up the whole list, and the modes are set while the ids are still
    // known.
    for (const addin& a : v->addins)
        s.addins->set_mode(a.id, 0, 0.0f);
    v->addins.clear();
    return false;
}

} // namespace

bool keep_what_is_unchanged(cocpit_vehicle* v, const cocpit_desc_body* made_from, const cocpit_desc_body* next,
                            const rebuild_services& s)
{
    bool mesh_kept[cockpit_mesh_count];
    for (u32 slot = 0; slot < cockpit_mesh_count; ++slot)
        mesh_kept[slot] = keep_mesh(v, slot, made_from, next, s.scenecplx);
    keep_lamps(v, made_from, next, s);
    return keep_addins(v, made_from, next, mesh_kept, s);
}

void forget_targets(cocpit_vehicle* v)
{
    v->observations.clear();
    v->spotted_list.clear();
    v->group_list.clear();
}

} // namespace cockpit
