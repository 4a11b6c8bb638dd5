/*
 * Turns a description and a unit into a filled vehicle record by resolving names to ids and
 * indexes, with -1 standing for nothing found. setup_vehicle makes the mesh instances first,
 * because node searches run inside them, and scans the crew before the periscopes and sights,
 * which depend on who is seated. attach_unit has to come earlier still, since the unit and its own
 * mesh are used on the way. Ammunition, add-ins and lights are separate steps that rely on those
 * crew ids or instances. Repeated runs rebuild the lists but reuse mesh instances, lights and
 * sprites whose ids are still held.
 */
#include "cockpit/vehicle/setup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "api/outside/addins.h"
#include "api/outside/deflocal.h"
#include "api/outside/lights.h"
#include "api/outside/meshbase.h"
#include "api/outside/scenecplx.h"
#include "api/outside/scenespr.h"
#include "api/outside/sightman.h"
#include "api/outside/unit.h"
#include "api/render/gobjects.h"
#include "cockpit/instruments/cockpit_node.h"
#include "cockpit/vehicle/crew.h"

namespace cockpit {

namespace {

constexpr float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr const char* reticle_shader = "sh_sight";
constexpr u32 reticle_mesh_flags = 8;

constexpr u32 tag_lig = 0x0047494C, tag_arf = 0x00465241;

bool is_empty(const char* s)
{
    return !s || !*s;
}

bool same_name(const char* a, const char* b)
{
    // Two empty names do not match here, unlike in same_text of the rebuild code, so a lamp row
    // without a node name is never found.
    return !is_empty(a) && !is_empty(b) && std::strcmp(a, b) == 0;
}

// A node of an instance by name; -1 without an instance, without a name or when it is missing.
i32 find_node(i_gobjects* gobjects, i32 instance, const char* name)
{
    if (instance < 0 || is_empty(name))
        return -1;
    // Node 0 is a valid result, so callers have to test against -1 and not against zero.
    const u32 node = gobjects->find_node(static_cast<u32>(instance), name);
    return node == none_u32 ? -1 : static_cast<i32>(node);
}

void setup_meshes(cocpit_vehicle* v, const cocpit_desc_body& desc, const setup_services& s)
{
    for (u32 i = 0; i < cockpit_mesh_count; ++i) {
        // A later "generate" keeps the instance and scene entry that the first one made.
        if (is_empty(desc.meshes[i]) || v->mesh_instances[i] != -1)
            continue;
        const u32 instance = s.gobjects->create_instance(desc.meshes[i], false, nullptr, false);
        // A failed creation gives none_u32, stored as -1. The slot then reads as empty, gets no
        // scene entry, and is tried again at the next "generate".
        v->mesh_instances[i] = static_cast<i32>(instance);
        if (instance != none_u32)
            v->scene_handles[i] = s.scenecplx->add_object(static_cast<i32>(instance), 0, 0, 1.0f, 0, 0);
    }
}

void setup_node_links(cocpit_vehicle* v, const cocpit_desc_body& desc, const setup_services& s)
{
    v->node_links.clear();
    v->node_links.reserve_exact(desc.node_links.size());
    for (const node_link_row& row : desc.node_links) {
        const i32 cockpit_node = find_node(s.gobjects, cockpit_instance(*v, row.mesh_index), row.cockpit_node);
        const i32 vehicle_node = find_node(s.gobjects, v->own_mesh, row.vehicle_node);
        // A link with one end missing is dropped, so node_links can be shorter than the
        // description's rows and its indexes need not match theirs.
        if (cockpit_node != -1 && vehicle_node != -1)
            v->node_links.push_back({cockpit_node, vehicle_node, row.link_mode, row.mesh_index});
    }
}

void setup_hidden_nodes(cocpit_vehicle* v, const cocpit_desc_body& desc, const setup_services& s)
{
    v->hidden_nodes.clear();
    // One entry per row, in row order. Unlike a link, a row whose node is missing keeps its entry,
    // with node -1.
    v->hidden_nodes.resize(desc.hidden_nodes.size());
    for (u32 i = 0; i < desc.hidden_nodes.size(); ++i) {
        const hidden_node_row& row = desc.hidden_nodes[i];
        hidden_node& h = v->hidden_nodes[i];
        // A mesh_select outside the cockpit meshes means the vehicle's own mesh, so such rows are
        // not skipped.
        const i32 instance = row.mesh_select < cockpit_mesh_count ? v->mesh_instances[row.mesh_select] : v->own_mesh;
        h.mesh_select = row.mesh_select;
        h.value = row.value;
        h.node = find_node(s.gobjects, instance, row.node);
        if (h.node != -1)
            if (const float* base = s.gobjects->get_base_matrix(static_cast<u32>(instance), static_cast<u32>(h.node)))
                std::memcpy(h.base_matrix, base, sizeof h.base_matrix);
    }
}

void setup_periscopes(cocpit_vehicle* v, const cocpit_desc_body& desc, const setup_services& s)
{
    for (u32 p = 0; p < crew_place_count; ++p) {
        // An empty place has no periscopes, also when a later "generate" finds the seat empty.
        cocpit_place& r = v->places[p];
        r.periscope_mesh = -1;
        std::fill(std::begin(r.periscope_nodes), std::end(r.periscope_nodes), -1);
        // Bit p stands for place p: a mask of 5 (binary 101) means places 0 and 2 are manned, and
        // places 1, 3 and 4 keep the -1 values just written.
        if (!(v->crew_mask & (1u << p)))
            continue;
        const crew_place_desc& pd = desc.places[p];
        r.periscope_mesh = static_cast<i32>(pd.pmesh);
        const i32 instance = cockpit_instance(*v, pd.pmesh);
        for (u32 i = 0; i < 5; ++i)
            r.periscope_nodes[i] = find_node(s.gobjects, instance, pd.periscopes[i]);
    }
}

// The sight of a sight view: its id and key, its reticle and step meshes and its colours. Nothing
// when the place's crew member does not own the sight.
void setup_sight_view(cocpit_vehicle* v, u32 place, i32 key, cocpit_view* view, const setup_services& s)
{
    const i32 crew_id = v->crew_ids[place];
    // Key -1 means that the device has no sight. The crew id is tested before the cast below,
    // which would turn -1 into a huge index.
    if (key == -1 || crew_id < 0)
        return;
    const u32 crew = static_cast<u32>(crew_id);
    const i32 sight = v->unit->find_sight(crew, key);
    if (sight == -1)
        return;
    view->sight_id = sight;
    view->sight_key = key;
    v->unit->set_sight_data(crew, key, identity, 0);
    const sight_record* record = s.sightman->get_sight(sight);
    // Without a record the view still keeps its sight id and key; it just has no reticles, steps
    // or colours.
    if (!record)
        return;
    for (u32 r = 0; r < 4; ++r)
        if (!is_empty(record->reticle_names[r]))
            view->reticles[r] = s.meshbase->load_mesh(record->reticle_names[r], reticle_mesh_flags, reticle_shader);
    // The count comes from the record, so it is cut to the number of names the record can hold
    // before it drives the loops.
    const u32 items = std::min(record->item_count, sight_item_names);
    for (u32 i = 0; i < items; ++i)
        view->items[i] = s.meshbase->load_mesh(record->item_names[i], reticle_mesh_flags, reticle_shader);
    if (record->reticle_scale > 0.0f) {
        const float sc = record->reticle_scale;
        // Elements 12 to 14 are the translation, so x becomes sc * (x - 0.25) while y and z stay.
        // At scale 2, x = 0.25 goes to 0 and x = 0.75 goes to 1.
        const float scale[16] = {sc, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.25f * sc, 0, 0, 1};
        auto scale_mesh = [&](i32 mesh) {
            // Two steps lead to the matrix: mesh id to instance, then the instance's node 0. A
            // mesh that failed to load, or has no instance, is passed over.
            const i32 instance = mesh == -1 ? -1 : s.meshbase->get_mesh(mesh);
            if (instance != -1)
                s.gobjects->set_user_matrix(static_cast<u32>(instance), 0, scale);
        };
        scale_mesh(view->reticles[0]);
        for (u32 i = 0; i < items; ++i)
            scale_mesh(view->items[i]);
    }
    view->colour_a = record->colour;
    view->colour_b = record->second;
}

// Rows outside five places, five view slots or two sight lists get no view.
bool device_in_range(const cocpit_device& d)
{
    // view_kind is bounded for sights alone, because only they use it as an index, into
    // sight_lists; for other devices it is merely tested against zero.
    return d.place < crew_place_count && d.view_index < fixed_view_count &&
           (d.type != device_types::sight || d.view_kind < sight_list_count);
}

// Walks the device rows once. An ordinary device fills its fixed view slot; a sight gets a new
// entry in one of the place's two sight lists, and the slot merely notes its device and type. The
// description is written to as well (on and view_kind_mask), which is why it is not const.
void setup_devices(cocpit_vehicle* v, cocpit_desc_body* desc, const setup_services& s)
{
    // Views are rebuilt from the rows, so a later "generate" does not add sights twice.
    for (cocpit_place& r : v->places) {
        for (cocpit_view& view : r.views)
            view = cocpit_view{};
        for (base::h_array<cocpit_view>& list : r.sight_lists)
            list.clear();
        r.sight_selected[0] = r.sight_selected[1] = 0;
    }
    v->has_off_axis = v->has_arf = 0;

    for (u32 j = 0; j < desc->devices.size(); ++j) {
        cocpit_device& d = desc->devices[j];
        if (!device_in_range(d))
            continue;
        crew_place_desc& pd = desc->places[d.place];
        cocpit_place& r = v->places[d.place];
        // Set before the checks that may skip the row, so an off-axis device counts even when its
        // sight is not owned by the crew member.
        if ((d.flags & device_flags::off_axis) && d.view_kind != 0)
            v->has_off_axis = 1;
        const i32 node = find_node(s.gobjects, cockpit_instance(*v, d.mesh_index), d.names[device_node_name]);

        cocpit_view* view = nullptr;
        if (d.type != device_types::sight) {
            // deflocal is optional; without it these rows are kept as if lights were allowed.
            if (d.tag == tag_lig && s.deflocal && !s.deflocal->lights_allowed())
                continue;
            view = &r.views[d.view_index];
            if (d.view_index <= 1)
                d.on = 1;
        } else {
            // A sight row with key -1 passes and gets a view without a sight. With a real key, the
            // place must be manned and its crew member must own that sight, or the row leaves no
            // entry in the list.
            if (d.sight_key != -1 && (v->crew_ids[d.place] < 0 ||
                                      v->unit->find_sight(static_cast<u32>(v->crew_ids[d.place]), d.sight_key) == -1))
                continue;
            r.sight_lists[d.view_kind].push_back(cocpit_view{});
            // The pointer into the list holds only until the next push_back may move the entries,
            // so it is used within this pass of the loop and not stored.
            view = &r.sight_lists[d.view_kind].back();
            // When several sights share a slot, the last accepted row is the one the slot names;
            // the earlier ones stay reachable through the list.
            r.views[d.view_index].device = static_cast<i32>(j);
            r.views[d.view_index].type = d.type;
        }
        view->device = static_cast<i32>(j);
        view->node = node;
        view->mesh_index = static_cast<i32>(d.mesh_index);
        view->type = d.type;
        view->view_kind = d.view_kind;
        if (d.tag == tag_arf)
            v->has_arf = 1;
        // Bits add up over the place's accepted rows. A sight with view_kind 1 in slot 2
        // contributes 1 | 2 | 4 = 7.
        pd.view_kind_mask |= (d.type == device_types::sight ? 1u : 0u) | (d.view_kind ? 2u : 0u) | (1u << d.view_index);

        setup_sight_view(v, d.place, d.sight_key, view, s);
        if (d.type == device_types::sight && view->sight_id != -1) {
            const sight_record* record = s.sightman->get_sight(view->sight_id);
            if (record && record->kind == 1)
                r.sight_selected[d.view_kind] = static_cast<i32>(r.sight_lists[d.view_kind].size()) - 1;
        }
    }
    // Copied last, so that the record's devices include the on values set in the loop. View device
    // indexes refer to this array, which has the skipped rows too.
    v->devices = desc->devices;
}

namespace instrument_tags {
constexpr u32 digit_wheels[] = {tag_word("ODM"), tag_word("MTH"), tag_word("SUEL"), tag_word("RFDI")};
constexpr u32 lamp_pairs[] = {tag_word("PHEA"), tag_word("RAD"), tag_word("RIP"), tag_word("ENGD"), tag_word("GUNR")};
} // namespace instrument_tags

template <std::size_t N> bool is_one_of(u32 tag, const u32 (&tags)[N])
{
    return std::find(std::begin(tags), std::end(tags), tag) != std::end(tags);
}

// The first lamp row of that node name in that cockpit mesh, or keep.
void find_lamp(const cocpit_desc_body& desc, const char* name, u32 mesh_index, i32* out)
{
    if (is_empty(name))
        return;
    // The index found here also fits the record's lamps, since setup_lights makes one lamp per row
    // in the same order.
    for (u32 k = 0; k < desc.lamps.size(); ++k)
        if (same_name(desc.lamps[k].node, name) && desc.lamps[k].mesh_index == mesh_index) {
            *out = static_cast<i32>(k);
            return;
        }
}

// Chooses by tag how a row's names are read: as the stem of numbered wheel nodes, as the nodes of
// two lamp rows, or as one or two plain nodes. Each row gets an entry at its own index, even when
// nothing is found.
void setup_instruments(cocpit_vehicle* v, const cocpit_desc_body& desc, const setup_services& s)
{
    v->instruments.clear();
    v->instruments.resize(desc.instruments.size());
    for (u32 i = 0; i < desc.instruments.size(); ++i) {
        const instrument_row& row = desc.instruments[i];
        instrument& ins = v->instruments[i];
        const i32 instance = cockpit_instance(*v, row.mesh_index);
        if (is_one_of(row.tag, instrument_tags::digit_wheels)) {
            // Wheels are the nodes name01, name02, ...; the first gap ends them.
            for (u32 j = 1; j <= 8 && !is_empty(row.name); ++j) {
                char name[80];
                // The stem "odo" gives odo01, odo02 and so on up to odo08. If odo03 is missing,
                // node_count stays 2 and nodes[2] is -1, even when odo04 exists.
                std::snprintf(name, sizeof name, "%s%02u", row.name, j);
                ins.nodes[j - 1] = find_node(s.gobjects, instance, name);
                if (ins.nodes[j - 1] == -1)
                    break;
                ++ins.node_count;
            }
        } else if (is_one_of(row.tag, instrument_tags::lamp_pairs)) {
            find_lamp(desc, row.name, row.mesh_index, &ins.lamp_a);
            find_lamp(desc, row.name2, row.mesh_index, &ins.lamp_b);
        } else {
            // Here the count says how many node slots the row uses, not how many were found, so a
            // counted slot can still hold -1.
            ins.node_count = 1;
            ins.nodes[0] = find_node(s.gobjects, instance, row.name);
            if (!is_empty(row.name2)) {
                ins.nodes[1] = find_node(s.gobjects, instance, row.name2);
                ins.node_count = 2;
            }
        }
    }
}

i32 find_ammo(const base::h_array<unit_ammo_type>* types, const char* name)
{
    if (types && !is_empty(name))
        for (u32 i = 0; i < types->size(); ++i)
            if (std::strcmp((*types)[i].name, name) == 0)
                return static_cast<i32>(i);
    return -1;
}

// The first weapon whose name (or, with by_ammo, ammunition name) is name.
i32 find_weapon(const base::h_array<const unit_weapon*>* weapons, const char* name, bool by_ammo)
{
    if (weapons && !is_empty(name))
        for (u32 i = 0; i < weapons->size(); ++i)
            if (const unit_weapon* w = (*weapons)[i]; w && std::strcmp(by_ammo ? w->ammo_name : w->name, name) == 0)
                return static_cast<i32>(i);
    return -1;
}

// Links shells to weapons in two steps: a shell name gives an index into the unit's ammunition
// types, and that type's paired_name is then looked up among the ammo_name values of the crew
// member's weapons. It needs v->unit and the crew ids to be set.
void resolve_ammunition(cocpit_vehicle* v, const cocpit_desc_body& desc)
{
    const base::h_array<unit_ammo_type>* types = v->unit->get_ammo_types();
    for (u32 p = 0; p < crew_place_count; ++p) {
        const crew_place_desc& pd = desc.places[p];
        cocpit_place& r = v->places[p];
        // An unmanned place gets no weapon list, so its weapon entries become -1, while its
        // ammunition indexes are still resolved.
        const base::h_array<const unit_weapon*>* weapons =
            v->crew_ids[p] >= 0 ? v->unit->get_crew_weapons(static_cast<u32>(v->crew_ids[p])) : nullptr;
        for (u32 i = 0; i < 4; ++i) {
            r.ammo[i] = find_ammo(types, pd.shells[i]);
            r.ammo_alt[i] = find_ammo(types, pd.shells_alt[i]);
        }
        for (u32 w = 0; w < 2; ++w)
            r.weapons[w] = find_weapon(weapons, pd.weapons[w], false);
        for (u32 i = 0; i < 4; ++i)
            r.ammo_weapon[i] =
                r.ammo[i] == -1 ? -1 : find_weapon(weapons, (*types)[static_cast<u32>(r.ammo[i])].paired_name, true);
    }
}

} // namespace

// The corners of the rectangle may come in either order. For x from 0 to 1000 and a margin of 100,
// the warning area spans -20 to 1020 and the unit area -25 to 1025. A null rectangle leaves a play
// area of zero size at the origin, with the other two grown around it.
play_areas make_play_areas(const float* rect, float margin)
{
    play_areas a{};
    if (rect) {
        a.play[0] = std::min(rect[0], rect[2]);
        a.play[1] = std::min(rect[1], rect[3]);
        a.play[2] = std::max(rect[0], rect[2]);
        a.play[3] = std::max(rect[1], rect[3]);
    }
    const float grow[4] = {-1, -1, 1, 1};
    for (u32 i = 0; i < 4; ++i) {
        a.warning[i] = a.play[i] + grow[i] * 0.2f * margin;
        a.unit[i] = a.play[i] + grow[i] * 0.25f * margin;
    }
    return a;
}

void attach_unit(cocpit_vehicle* v, unit* vehicle, const play_areas& areas)
{
    v->unit = vehicle;
    if (!vehicle)
        return;
    // The limits are passed as min x, max x, min z, max z, while the array holds both minima
    // first; hence the order 0, 2, 1, 3.
    vehicle->set_area_limits(areas.unit[0], areas.unit[2], areas.unit[1], areas.unit[3]);
    const unit_type* type = vehicle->get_type();
    v->own_mesh = type ? type->own_mesh : -1;
}

i32 find_vehicle_desc(const desc_table& descs, const char* cockpit_type)
{
    if (is_empty(cockpit_type))
        return -1;
    return find_desc(descs, fixed_string(cockpit_type));
}

// The order matters: meshes before any node search, and scan_crew before the periscopes and
// devices, which read the crew mask and ids. v->unit must not be null, as the sight steps call it.
void setup_vehicle(cocpit_vehicle* v, cocpit_desc_body* desc, const setup_services& s)
{
    setup_meshes(v, *desc, s);
    setup_node_links(v, *desc, s);
    setup_hidden_nodes(v, *desc, s);
    scan_crew(v);
    setup_periscopes(v, *desc, s);
    v->commander_override = (desc->device_flags & 8u) == 8u;
    setup_devices(v, desc, s);
    // Over a record of another type, a description without a reticle leaves none.
    v->binocular_reticle = -1;
    if (!is_empty(desc->binoc_retic))
        v->binocular_reticle = s.meshbase->load_mesh(desc->binoc_retic, reticle_mesh_flags, reticle_shader);
    setup_instruments(v, *desc, s);
}

void switch_systems_on(unit* vehicle)
{
    for (u32 which :
         {unit_switches::stabiliser, unit_switches::engine, unit_switches::fire_control, unit_switches::lights})
        vehicle->set_switch(which, 1);
}

void setup_ammunition(cocpit_vehicle* v, const cocpit_desc_body& desc)
{
    resolve_ammunition(v, desc);
}

// The list is cleared without switching anything off. When keep_what_is_unchanged returned true,
// running this would create the same add-ins a second time and lose the ids of the first.
void setup_addins(cocpit_vehicle* v, const cocpit_desc_body& desc, const setup_services& s)
{
    v->addins.clear();
    if (desc.addins.size() > v->addins.capacity())
        v->addins.reserve_exact(desc.addins.size());
    for (const addin_row& row : desc.addins) {
        const i32 node = find_node(s.gobjects, cockpit_instance(*v, row.mesh_index), row.node);
        // Tested before create_addin, so that no add-in is made that would have no node to sit on.
        if (node == -1)
            continue;
        const i32 id = s.addins->create_addin(row.addin, identity);
        if (id != -1)
            v->addins.push_back({id, node, row.mesh_index, {row.values[0], row.values[1], row.values[2]}});
    }
}

// Used both to create a lamp's light and to compare two descriptions in keep_lamps, so a field set
// here also decides whether a light is kept. A row with own_light gives a point light; any other
// gives a spot light along +z.
light_desc lamp_light(const lamp_row& row)
{
    light_desc d;
    d.kind = row.own_light ? light_kinds::point : light_kinds::spot;
    d.kind2 = row.kind4 ? light_kinds::second_4 : light_kinds::second_plain;
    d.colours[0] = row.colour;
    d.range = row.params[0];
    if (row.own_light)
        d.value_176 = row.params[2];
    else
        d.direction[2] = 1.0f;
    return d;
}

light_desc interior_light(const cocpit_desc_body& desc)
{
    light_desc d;
    d.kind = light_kinds::interior;
    const u32* c = desc.glight_colors;
    // The description's first colour goes last: c[1], c[2], c[3], c[0].
    d.colours[0] = c[1];
    d.colours[1] = c[2];
    d.colours[2] = c[3];
    d.colours[3] = c[0];
    return d;
}

// Needs the mesh instances, because lamp nodes are searched in them. Lamps are matched to rows by
// index, so a list kept from an earlier description must have passed through keep_lamps first, or
// a lamp could keep a light made for another row.
void setup_lights(cocpit_vehicle* v, const cocpit_desc_body& desc, const setup_services& s)
{
    // Lights that a later "generate" kept keep their ids; the others are made.
    v->lamps.resize(desc.lamps.size());
    for (u32 k = 0; k < desc.lamps.size(); ++k) {
        const lamp_row& row = desc.lamps[k];
        lamp& l = v->lamps[k];
        l.node = find_node(s.gobjects, cockpit_instance(*v, row.mesh_index), row.node);
        // A kept light starts from unlit too, whatever the lamp's state was before.
        l.lit = 0;
        if (l.light == -1) {
            const light_desc d = lamp_light(row);
            l.light = s.lights->create_light(&d, -1.0f, 0, 1);
        }
    }

    if (v->interior_light == -1) {
        const light_desc d = interior_light(desc);
        v->interior_light = s.lights->create_light(&d, -1.0f, 0, 1);
    }
    // Three headings share one elevation, in radians, and each gives a unit vector. Elevation 0
    // with heading 0 gives (0, 0, 1); a quarter turn of heading gives (1, 0, 0).
    const float e = desc.glight_params[3];
    float directions[3][4];
    for (u32 i = 0; i < 3; ++i) {
        const float h = desc.glight_params[i];
        directions[i][0] = std::cos(e) * std::sin(h);
        directions[i][1] = std::sin(e);
        directions[i][2] = std::cos(e) * std::cos(h);
        directions[i][3] = 0.0f;
    }
    // Set for a kept light as well: the directions are not part of its light_desc, so two
    // descriptions can compare as the same light and still differ here.
    s.lights->set_directions(v->interior_light, directions, 3);
}

void fit_marker_matrix(i_scenespr* scenespr, u32 width, u32 height, cockpit_members* m)
{
    // A size of 0 is raised to 1, which keeps the divisions below finite.
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    if (m->marker_screen[0] == width && m->marker_screen[1] == height)
        return;
    m->marker_screen[0] = width;
    m->marker_screen[1] = height;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // Scales without shifting x and y, so pixel 0 is the screen centre: at width 1920, x = 960
    // gives 960 * 2 / 1920 = 1. Depth 0.9 goes to 0 and depth 10 to 1.
    const float screen[16] = {
        2.0f / w, 0, 0, 0, 0, 2.0f / h, 0, 0, 0, 0, 1.0f / (10.0f - 0.9f), 0, 0, 0, -0.9f / (10.0f - 0.9f), 1};
    scenespr->set_set_matrix(m->sprite_set, screen);
}

void make_marker_sprites(i_scenespr* scenespr, u32 width, u32 height, cockpit_members* m)
{
    // The set and its sprites are made once; a later "generate" places them again.
    if (m->sprite_set == -1)
        m->sprite_set = scenespr->load_bank("tabs\\sb_game.cfgpack", 0);
    scenespr->set_set_params(m->sprite_set, identity, -1, 1.0f, 1.0f);
    m->marker_screen[0] = m->marker_screen[1] = 0; // a new set has no matrix yet
    fit_marker_matrix(scenespr, width, height, m);
    const sprite_desc sprite;
    // An id still at -1 is tried again on the next call, so a sprite that could not be made once
    // is not given up for good.
    const auto make = [&](i32* id, const char* name) {
        if (*id == -1)
            *id = scenespr->create_sprite(m->sprite_set, name, &sprite, 0);
    };
    make(&m->move_point_sprite, "tnk_move_pt");
    make(&m->current_target_sprite, "tnk_cur_trg");
    make(&m->selected_target_sprite, "tnk_sel_trg");
}

} // namespace cockpit
