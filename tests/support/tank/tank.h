#pragma once
// Stand-ins of the game's modules for one small test tank: its vehicle and crew units, the help
// and animation-channel objects, and the tank's cockpit description in two layered data folders.
// Shared by the cockpit's tests and the sample.
#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "api/cockpit/desc.h"
#include "api/outside/animch.h"
#include "api/outside/audioman.h"
#include "api/outside/helper.h"
#include "api/outside/unit.h"
#include "pack/cfgpack.h"

namespace test {

// A vehicle or crew member whose records the test sets.
class test_unit : public unit {
public:
    test_unit(i_objman* manager, const char* name);

    // Adds a crew record of role with its member (null for an empty seat); returns its index.
    u32 add_crew(u32 role, test_unit* member, i32 hatch = 0, u32 flags = 0);
    void add_weapon(u32 crew_index, const char* name, const char* ammo_name);
    void add_ammo(const char* name, const char* paired_name);
    void add_sight(u32 crew_index, i32 key, i32 sight_id) { sights[{crew_index, key}] = sight_id; }

    const unit_bounds* get_bounds(u32) override { return &bounds; }
    const float* get_right_axis() override { return axes[0]; }
    const float* get_forward_axis() override { return axes[2]; }
    const float* get_orientation() override { return axes[1]; }
    const float* get_position() override { return position; }
    void get_velocity(const float*, float* out) override;
    bool is_designatable() override { return true; }
    bool is_conscious() override { return health > unit_alive_health; }
    bool is_vehicle() override { return !crew_records.empty(); }
    bool is_aircraft() override { return false; }
    const unit_type* get_type() override { return &type; }
    const unit_crew_record* get_crew_record(u32 index) override;
    unit* get_crew_member(u32 index) override;
    float get_health() override { return health; }
    u32 get_observer_id() override { return id; }
    u32 get_id() override { return id; }
    bool get_aimed_target(float*, u8*, unit** aimed) override;
    void get_body_matrix(float* out) override;
    void set_player_bound(u8 bound) override { player_bound = bound; }
    void set_switch(u32 which, i32 value) override { switches.push_back({which, value}); }
    void set_control_mode(u32 mode) override { control_mode = mode; }
    void set_target(unit* t) override { target = t; }
    unit* get_target() override { return target; }
    bool is_player_controlled() override { return player_bound != 0; }
    unit* get_linked(u32* linked_id) override;
    bool wants_hit_reaction() override { return true; }
    const base::h_array<const unit_weapon*>* get_crew_weapons(u32 index) override;
    const base::h_array<unit_ammo_type>* get_ammo_types() override { return &ammo; }
    // A part's matrix in the body's frame: the one the test gave, else the body matrix.
    void get_part_matrix(u32 part, float* out, u32, u32, u32) override;
    void bind_crew_control(u32 index, u8 out) override { bound_crew = {index, out}; }
    void set_bind_factor(float factor) override { bind_factor = factor; }
    void reset_crew_member(u32, u32) override {}
    void set_device_param(u32 value) override { device_param = value; }
    u32 get_device_param() override { return device_param; }
    u32 get_anim_channel() override { return 0; }
    void release_crew_member(u8) override {}
    void set_crew_auto(u8 on) override { crew_auto = on; }
    void get_state_block(unit_state_block* out) override { *out = state; }
    void set_sight_data(u32 index, i32 key, const float*, u32) override { sight_data.push_back({index, key}); }
    i32 find_sight(u32 index, i32 key) override;
    void set_cockpit_index(i32 index) override { cockpit_index = index; }
    float get_named_value(const char*) override { return 0.0f; }
    void set_range_input(float value) override { range_input = value; }
    void set_aim_input(float a, float) override { aim_input = a; }
    float get_turret_angle(u32) override
    {
        ++turret_angle_calls;
        return turret_angle;
    }
    u32 get_rotation_fractions(u32) override { return 0; }
    bool can_leave_hatch(u32) override { return true; }
    void set_area_limits(float min_x, float max_x, float min_z, float max_z) override;
    void relink_crew(u32, u32) override {}

    unit_bounds bounds{};
    float axes[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    float position[4] = {};
    float velocity[4] = {}; // of the whole body, metres per second
    std::map<u32, std::array<float, 16>> part_matrices;
    float health = 1.0f;
    u32 id = 0;
    unit_type type{};
    unit_state_block state{};
    std::vector<unit_crew_record> crew_records;
    std::vector<test_unit*> crew_members;
    std::vector<std::vector<unit_weapon>> weapon_records; // per crew record
    std::vector<base::h_array<const unit_weapon*>> weapon_lists;
    base::h_array<unit_ammo_type> ammo;
    std::map<std::pair<u32, i32>, i32> sights;
    std::vector<std::pair<u32, i32>> switches;
    std::vector<std::pair<u32, i32>> sight_data;
    // Counted, not listed: the benchmark's warm frames must not allocate in a unit either.
    u32 turret_angle_calls = 0;
    std::pair<u32, u8> bound_crew{none_u32, 0};
    float area[4] = {};
    unit* target = nullptr;
    test_unit* linked = nullptr;
    u8 player_bound = 0, crew_auto = 0;
    u32 control_mode = 0, device_param = 0;
    i32 cockpit_index = -1;
    float bind_factor = 0.0f, range_input = -1.0f, aim_input = 0.0f, turret_angle = 0.0f;
};

// Records every call, a clearing as "(clear)".
class test_helper : public i_helper {
public:
    explicit test_helper(i_objman* manager) : i_helper(manager, "i_helper", "helper") {}
    void set_topic(const char* topic, u8 on) override { topics.push_back(topic && on ? topic : "(clear)"); }

    std::vector<std::string> topics;
};

// Channels numbered from 1 in the order of their names.
class test_animch : public i_animch {
public:
    test_animch(i_objman* manager, std::vector<std::string> names)
        : i_animch(manager, "i_animch", "animch"), names_(std::move(names))
    {
    }
    i32 find_channel(const char* name) override;

private:
    std::vector<std::string> names_;
};

// Sounds numbered from 1 in the order they are made; a pattern beginning "missing" matches nothing.
// A played sound plays until it is stopped, released or finished by the test. events records
// "play N", "loop N" (a looping play), "stop N", "release N" and "volume N" in call order.
class test_audioman : public i_audioman {
public:
    explicit test_audioman(i_objman* manager) : i_audioman(manager, "i_audioman", "audioman") {}
    i32 create_sound(const char* pattern, const char* group, u32 flags) override;
    void release_sound(i32 handle) override;
    void play(i32 handle, float volume, float pitch, u8 loop) override;
    bool is_playing(i32 handle) override { return playing.count(handle) != 0; }
    void set_volume(i32 handle, float volume) override;
    void stop(i32 handle) override;
    void set_loop(i32 handle, u8 loop) override { loops.push_back({handle, loop}); }
    // "play3d N" or "loop3d N"; the sound's position is kept in positions.
    void play_3d(i32 handle, float volume, float pitch, const float* position, const float* velocity, u8 loop) override;
    void set_position(i32 handle, const float* position, const float*) override;

    // The sample ends by itself.
    void finish(i32 handle) { playing.erase(handle); }
    // The pattern of a handle, "" for none.
    std::string pattern_of(i32 handle) const;

    struct made {
        std::string pattern, group;
        u32 flags;
    };
    std::vector<made> sounds;
    std::vector<std::string> events;
    std::set<i32> playing;
    std::vector<float> volumes; // every set_volume, in order
    std::vector<std::pair<i32, u8>> loops;
    std::map<i32, std::vector<float>> positions; // the last position of each sound
};

// The test tank: a vehicle with a driver, gunner, commander, loader and radioman.
struct test_tank {
    explicit test_tank(i_objman* manager);

    test_unit vehicle;
    test_unit driver, gunner, commander, loader, radioman;
};

// Seats the five members in vehicle as the test tank's crew, with its ammunition, the gunner's
// weapons and the two sights; for units that live elsewhere than in a test_tank.
void equip_test_tank(test_unit* vehicle, test_unit* driver, test_unit* gunner, test_unit* commander, test_unit* loader,
                     test_unit* radioman);

// The cells of one "plc_states" row (19 columns, letters device_columns).
struct device_row_spec {
    u32 place = 0, view_index = 0, flags = 0;
    u32 value_a = none_u32;
    i32 sight_key = -1;
    std::string names[5];
    u32 mesh_index = 0, type = 3;
    bool view_kind = false;
    float offset[4] = {}, limits[4] = {}; // limits in degrees
    u32 param[4] = {};                    // degrees, id, pitch centre degrees, ellipse percent
    std::string tag;
    std::string anim_names[3];
    float default_look[4] = {}; // degrees
};
extern const char* const device_columns;
std::vector<pack::cfg_cell> device_row_cells(const device_row_spec& spec);

// The identity under which the test cockpit reads its descriptions.
inline constexpr const char* tank_cockpit_identity = "i_cocpits:cocpits";
inline constexpr const char* tank_cockpit_type = "test_tank";

// Writes the tank's description: its body, places, devices and a dashboard with an instrument of
// every tag and the lamps they switch in the first folder, and a second layer in the second folder
// that replaces some values (the aim and third-axis limits among them) and adds devices. folder_a
// and folder_b end with a backslash.
void write_tank_cockpit(const std::string& folder_a, const std::string& folder_b);

} // namespace test
