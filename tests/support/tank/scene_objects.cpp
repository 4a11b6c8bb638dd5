/*
 * Records what callers set on lights, addins and sprites so that tests can read it back, and
 * answers queries about sights, fades and units from containers that tests fill. Setters index by
 * id and create a missing light entry, whereas the lookups by id use find and return null or zero
 * for an unknown one.
 */
#include "tests/support/tank/scene_objects.h"

#include <cstdio>

#include <cstring>

namespace test {

i32 test_lights::create_light(const light_desc* desc, float, u32, u32)
{
    // Ids count up from 1, so the third light gets 3. They stay unique as long as no entry is
    // erased or created under an id not yet handed out.
    const i32 id = static_cast<i32>(lights.size()) + 1;
    lights[id].record = *desc;
    return id;
}

void test_lights::set_light_direction(i32 id, const float* d)
{
    std::memcpy(lights[id].direction, d, sizeof lights[id].direction);
}

void test_lights::set_light_position(i32 id, const float* p)
{
    std::memcpy(lights[id].position, p, sizeof lights[id].position);
}

void test_lights::set_light_matrix(i32 id, const float* m)
{
    std::memcpy(lights[id].matrix, m, sizeof lights[id].matrix);
}

void test_lights::set_light_cone(i32 id, float tangent, float angle)
{
    light& l = lights[id];
    l.cone_tangent = tangent;
    l.cone_angle = angle;
    ++l.cone_calls;
}

light_desc* test_lights::get_light(i32 id)
{
    auto it = lights.find(id);
    // Points into the stored light, so writes through the result change the record.
    return it == lights.end() ? nullptr : &it->second.record;
}

i32 test_addins::create_addin(const char* name, const float*)
{
    // A null name still takes a place, which keeps ids in step: the second addin gets id 2 and its
    // name is at index 1.
    names.push_back(name ? name : "");
    return static_cast<i32>(names.size());
}

void test_addins::set_matrix(i32 id, const float* m)
{
    matrices[id].assign(m, m + 16);
}

void test_addins::draw(i32 id, const float* m, u32, u32 pass)
{
    drawn d{id, {}, pass};
    std::memcpy(d.matrix, m, sizeof d.matrix);
    draws.push_back(d);
}

i32 test_scenespr::create_sprite(i32, const char*, const sprite_desc*, u32)
{
    return next_sprite++;
}

void test_scenespr::set_sprite_rect(i32, i32 id, const float* rect)
{
    std::memcpy(sprites[id].rect, rect, sizeof sprites[id].rect);
}

const sight_record* fading_sightman::get_sight(i32 id)
{
    auto it = records.find(id);
    return it == records.end() ? nullptr : &it->second;
}

float fading_sightman::get_fade(i32 id)
{
    auto it = fades.find(id);
    return it == fades.end() ? 0.0f : it->second;
}

const player_unit_list* group_divisions::get_player_units()
{
    // The list borrows the storage of player_units, so ask again after that container changes
    // size.
    list_ = {0, player_units.data(), static_cast<u32>(player_units.size())};
    return &list_;
}

const unit_group* group_divisions::get_group(u32, u32, u32)
{
    group_ = {0, group.data(), static_cast<u32>(group.size())};
    return &group_;
}

const division_unit_record* group_divisions::get_unit_record(u32 unit_id)
{
    auto it = records.find(unit_id);
    return it == records.end() ? nullptr : &it->second;
}

division_unit_record& group_divisions::record(u32 unit_id, const char* name, const char* title, unit* first,
                                              unit* second)
{
    names.push_back(name);
    division_unit_record& r = records[unit_id];
    r = {};
    // Borrows the string held in names, so that container must not move its elements as it grows.
    r.name = names.back().c_str();
    // Cuts a title that is too long and still terminates it.
    std::snprintf(r.title, sizeof r.title, "%s", title);
    r.units[0] = first;
    r.units[1] = second;
    return r;
}

} // namespace test
