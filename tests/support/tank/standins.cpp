#include "tests/support/tank/standins.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/dirs.h"
#include "pack/bytes.h"
#include "pack/mesh.h"

namespace test {

namespace {

// A mesh of a root and named nodes under it, every base the identity.
std::string named_mesh(const std::vector<std::string>& names)
{
    pack::mesh_source s;
    s.nodes.resize(names.size() + 1);
    s.nodes[0].name = "root";
    s.nodes[0].first_child = 1;
    s.nodes[0].child_count = static_cast<u32>(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        s.nodes[i + 1].name = names[i];
        s.nodes[i + 1].parent = 0;
    }
    s.node_hash_size = std::max<u32>(4, pack::hash_size_for(static_cast<u32>(s.nodes.size())));
    return pack::mesh_image(s);
}

void write_mesh(const std::string& path, const std::string& image)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
}

} // namespace

void write_tank_meshes(const std::string& folder)
{
    const std::string go = folder + "go\\";
    base::create_dirs(go.c_str());
    write_mesh(go + "tank_cab.go2", named_mesh({"turret_cab", "radio_node", "lamp_node", "odo01", "odo02", "odo04",
                                                "level", "level_b", "peri1", "sight_node", "hatch"}));
    write_mesh(go + "tank_gun.go2", named_mesh({"gun_cab", "lever"}));
    write_mesh(go + "tank_hull.go2", named_mesh({"turret_cab", "gun", "hatch_lid"}));
}

i32 tank_meshbase::load_mesh(const char* name, u32, const char*)
{
    loaded.emplace_back(name ? name : "");
    return static_cast<i32>(loaded.size());
}

i32 tank_meshbase::get_mesh(i32 id)
{
    auto it = instances.find(id);
    return it == instances.end() ? -1 : it->second;
}

void tank_redef::add(const char* const* names, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        if (names[i] && *names[i])
            active.insert(names[i]);
}

void tank_redef::remove(const char* const* names, u32 count)
{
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
    seen_list_.clear();
    for (const target_visibility& v : it->second)
        seen_list_.push_back(&v);
    return &seen_list_;
}

void tank_target::assign(const unit_group*, const base::h_array<unit*>* targets, u32)
{
    ++assignments;
    assigned.emplace_back(targets->begin(), targets->end());
}

void tank_target::see(u32 observer_id, unit* u, float visibility)
{
    target_visibility v{};
    v.visibility = visibility;
    v.target = u;
    seen[observer_id].push_back(v);
}

} // namespace test
