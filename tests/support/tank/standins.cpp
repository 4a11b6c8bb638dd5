/*
 * Builds the test tank's mesh files and answers the cockpit's calls on the mesh, name-set,
 * subtitle, collision and target modules. For a mesh, a flat list of named nodes goes through
 * cab_mesh, which turns parent names into indices; named_mesh then sizes the node hash and makes
 * the image, and write_mesh stores it. The module methods mostly log their arguments and reply
 * from public members, so a test sets those members before the cockpit asks. add_tank_sights fills
 * the two sight records under the ids that the tank's crew refer to.
 */
#include "tests/support/tank/standins.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/dirs.h"
#include "pack/bytes.h"
#include "pack/mesh.h"

namespace test {

namespace {

// The image of a mesh of those nodes whose names are found through the node hash.
std::string named_mesh(const std::vector<cab_node>& nodes)
{
    pack::mesh_source s = cab_mesh(nodes);
    // The hash size is set here and not in cab_mesh, so a source taken straight from cab_mesh
    // keeps its default. The table has at least 4 slots however few the nodes.
    s.node_hash_size = std::max<u32>(4, pack::hash_size_for(static_cast<u32>(s.nodes.size())));
    return pack::mesh_image(s);
}

void write_mesh(const std::string& path, const std::string& image)
{
    // Binary mode keeps newline bytes in the image unchanged on Windows. fopen creates no folders,
    // so the folder must exist by now.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // A failed open returns without a word; the lack of the file only shows when something tries
    // to load it.
    if (!f)
        return;
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
}

} // namespace

pack::mesh_source cab_mesh(const std::vector<cab_node>& nodes)
{
    // Records: the root, then each top-level node directly followed by its children, so that
    // every node's children are consecutive.
    std::vector<const cab_node*> order;
    // Only direct children of top-level nodes are picked up. A grandchild, or a node whose parent
    // name matches nothing, never enters order and is left out of the mesh. Two top-level nodes of
    // one name would each pull in the same children.
    for (const cab_node& n : nodes)
        if (n.parent.empty()) {
            order.push_back(&n);
            for (const cab_node& c : nodes)
                if (c.parent == n.name)
                    order.push_back(&c);
        }
    pack::mesh_source s;
    pack::mesh_node root;
    root.name = "root";
    // The root takes record 0 but adds no matrix, so record indices run one ahead of matrix
    // indices: record 1 has base 0, record 2 has base 1.
    s.nodes.push_back(root);
    for (const cab_node* n : order) {
        pack::mesh_node record;
        record.name = n->name;
        // Read before the push_back, so the size is the index that this node's own matrix is about
        // to get.
        record.base = static_cast<u32>(s.matrices.size());
        s.matrices.push_back(n->base);
        record.parent = 0;
        // The search covers only records already stored, which is enough because order puts a
        // parent before its children. A top-level node matches nothing and keeps 0, the root.
        for (u32 i = 0; i < s.nodes.size(); ++i)
            if (!n->parent.empty() && s.nodes[i].name == n->parent)
                record.parent = i;
        s.nodes.push_back(record);
    }
    // Children lists from the parents.
    for (u32 i = 0; i < s.nodes.size(); ++i)
        for (u32 c = 1; c < s.nodes.size(); ++c)
            if (s.nodes[c].parent == i) {
                // c rises, so the first match is the lowest index. For level_frame with its one
                // child level_bubble, first_child is the record right after the frame and
                // child_count ends at 1.
                if (s.nodes[i].child_count == 0)
                    s.nodes[i].first_child = c;
                ++s.nodes[i].child_count;
            }
    return s;
}

void write_tank_meshes(const std::string& folder)
{
    const std::string go = folder + "go\\";
    base::create_dirs(go.c_str());
    // Cosine and sine of the tilt, about 0.955 and 0.296, for the level frame's matrix below.
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    std::vector<cab_node> cab;
    for (const char* name : {"turret_cab", "radio_node", "lamp_node", "odo01", "odo02", "odo04", "level", "level_b",
                             "peri1", "sight_node", "hatch"})
        cab.push_back({name, ""});
    for (const char* name :
         {"head_dial",    "clock_minutes", "clock_hours", "oil_temp",       "water_temp",  "voltmeter",
          "oil_pressure", "speedometer",   "compass",     "turret_azimuth", "yaw_dial",    "fine_azimuth",
          "gyro",         "pitch_drum",    "throttle",    "left_lever",     "right_lever", "hours01",
          "hours02",      "hours03",       "fuel01",      "fuel02"})
        cab.push_back({name, ""});
    // Four floats a row, with translation in the last row as in translation(). The second row
    // turns the y axis into (0, 0.955, 0.296).
    cab.push_back({"level_frame", "", {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}});
    // The bubble keeps the default identity base; only its frame carries the tilt.
    cab.push_back({"level_bubble", "level_frame"});
    cab.push_back({"throttle_base", "", translation(0.5f, 0, 1)});
    cab.push_back({"left_lever_base", "", translation(-0.5f, 0, 1)});
    cab.push_back({"right_lever_base", "", translation(0.5f, 0.2f, 1)});
    cab.push_back({"radio_lamp", "", translation(0.1f, 0.9f, 1.5f)});
    cab.push_back({"radio_lamp_b", "", translation(0.2f, 0.9f, 1.5f)});
    cab.push_back({"intercom_lamp", "", translation(0.3f, 0.9f, 1.5f)});
    cab.push_back({"heater_lamp", "", translation(0.4f, 0.9f, 1.5f)});
    cab.push_back({"engine_lamp", "", translation(0.5f, 0.9f, 1.5f)});
    write_mesh(go + "tank_cab.go2", named_mesh(cab));

    std::vector<cab_node> gun;
    for (const char* name :
         {"gun_cab", "lever", "range_dial", "aim_dial", "third_dial", "ballistic_scale", "range01", "range02"})
        gun.push_back({name, ""});
    gun.push_back({"gun_left_lamp", "", translation(-0.2f, 1.1f, 0.6f)});
    gun.push_back({"gun_right_lamp", "", translation(0.2f, 1.1f, 0.6f)});
    write_mesh(go + "tank_gun.go2", named_mesh(gun));
    write_mesh(go + "tank_hull.go2", named_mesh({{"turret_cab", ""}, {"gun", ""}, {"hatch_lid", ""}}));
}

i32 tank_meshbase::load_mesh(const char* name, u32, const char*)
{
    // The id is the size after adding, so ids start at 1 and loaded[id - 1] is the name. Loading a
    // name again gives a new id.
    loaded.emplace_back(name ? name : "");
    return static_cast<i32>(loaded.size());
}

i32 tank_meshbase::get_mesh(i32 id)
{
    // Ids that the test did not put into instances answer -1.
    auto it = instances.find(id);
    return it == instances.end() ? -1 : it->second;
}

void tank_redef::add(const char* const* names, u32 count)
{
    // Null and empty names are skipped. A name added twice is held twice.
    for (u32 i = 0; i < count; ++i)
        if (names[i] && *names[i])
            active.insert(names[i]);
}

void tank_redef::remove(const char* const* names, u32 count)
{
    // Erasing through the iterator drops one copy, where erasing by name would drop them all. A
    // name added twice and removed once is still active.
    for (u32 i = 0; i < count; ++i)
        if (names[i] && *names[i])
            if (auto it = active.find(names[i]); it != active.end())
                active.erase(it);
}

void tank_subs::add_message(const char* text_key, const char*, u32, u32 channel, u8, const char*)
{
    phrases.push_back({text_key ? text_key : "", channel});
}

void add_tank_sights(std::map<i32, sight_record>* records)
{
    sight_record gun{};
    gun.kind = 1;
    gun.min_magnification = 2.0f;
    gun.max_magnification = 8.0f;
    gun.zoom_rate = 0.5f;
    gun.element_min = -0.1f;
    gun.element_max = 0.1f;
    gun.element_rate = 0.01f;
    gun.reticle_scale = 2.0f;
    gun.reticle_names[0] = "gun_retic";
    gun.reticle_names[1] = "gun_drum";
    gun.reticle_names[2] = "";
    gun.item_names[0] = "gun_step1";
    gun.item_names[1] = "gun_step2";
    gun.item_count = 2;
    gun.colour = 0xC0102030u;
    gun.second = 0x80405060u;
    gun.lit_colour = 0xFFFF2000u;
    gun.alt_second = 0x80A0B0C0u;
    gun.fov = 0.3f;
    gun.element_rotates = 1;
    gun.blinks = 1;
    (*records)[11] = gun;

    sight_record cupola{};
    // Equal limits leave no range to zoom over, and zoom_rate stays 0 from the initialisation.
    cupola.min_magnification = cupola.max_magnification = 1.0f;
    cupola.reticle_names[0] = "cupola_retic";
    cupola.colour = 0xFF000000u;
    cupola.second = 0x20E0E0E0u;
    cupola.lit_colour = 0x00FF0000u; // no lit reticle: steps take this colour's RGB
    cupola.alt_second = 0x20E0E0E0u;
    cupola.fov = 1.0f;
    (*records)[12] = cupola;
}

bool tank_coldet::ray_test(const coldet_segment* segment, coldet_hit* out, unit* ignore, u32, u32, u32, u32)
{
    // The ray is copied before the outcome is decided, so a test can read it after a miss too. out
    // is written only on a hit; on a miss the caller's record stays as it was.
    last_segment = *segment;
    last_ignored = ignore;
    if (hits)
        *out = hit;
    return hits;
}

const base::h_array<const target_visibility*>* tank_target::get_visible(u32 observer_id)
{
    auto it = seen.find(observer_id);
    if (it == seen.end())
        return &visible;
    // One member list serves all observers, so a later call for another observer with records
    // overwrites what the returned pointer shows. Its elements point into the observer's vector,
    // which see may reallocate, so ask again after adding a record.
    seen_list_.clear();
    for (const target_visibility& v : it->second)
        seen_list_.push_back(&v);
    return &seen_list_;
}

void tank_target::assign(const unit_group*, const base::h_array<unit*>* targets, u32)
{
    ++assignments;
    // The target pointers are copied into a new vector, so each assignment stays on record when
    // the caller reuses its list.
    assigned.emplace_back(targets->begin(), targets->end());
}

void tank_target::see(u32 observer_id, unit* u, float visibility)
{
    target_visibility v{};
    v.visibility = visibility;
    v.target = u;
    // The first record for an observer also takes it off the shared visible list, since
    // get_visible then finds an entry for it.
    seen[observer_id].push_back(v);
}

} // namespace test
