#pragma once
// The per-vehicle cockpit state: one cocpit_vehicle for each vehicle of the player, with its five
// crew places and their views. Records marked "stored" are written byte for byte into saved games
// and have the same layout on both word sizes; the rest are written field by field.
#include <cstddef>
#include <vector>

#include "api/cockpit/desc.h"
#include "core/array.h"

class unit;

// One view of a crew place (stored).
struct cocpit_view {
    i32 sight_id = -1; // from the unit's sight lookup
    i32 reticles[4] = {-1, -1, -1, -1};
    i32 items[3] = {-1, -1, -1};
    u32 colour_a = 0;
    u32 colour_b = 0;
    float zoom = 0.0f; // 0..1
    float view_param = 0.0f;
    i32 sight_key = -1;
    u32 item = 0; // reticle step, 0 none
    u8 illumination = 0;
    u8 alt_reticle = 0;
    u8 pad_58[6] = {};
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    i32 device = -1; // index into the vehicle's devices
    i32 node = -1;
    i32 mesh_index = -1;
    u32 type = device_types::fixed_view;
    u8 view_kind = 0;
    u8 pad_145[15] = {};
};
static_assert(sizeof(cocpit_view) == 160 && offsetof(cocpit_view, zoom) == 40 && offsetof(cocpit_view, item) == 52 &&
              offsetof(cocpit_view, matrix) == 64 && offsetof(cocpit_view, device) == 128 &&
              offsetof(cocpit_view, view_kind) == 144);

struct cocpit_place {
    float head[4] = {}; // yaw, pitch and two more
    cocpit_view views[fixed_view_count];
    base::h_array<cocpit_view> sight_lists[sight_list_count];
    i32 sight_selected[sight_list_count] = {};
    u32 view_slot = 0;
    i32 ammo[4] = {-1, -1, -1, -1};
    i32 ammo_alt[4] = {-1, -1, -1, -1};
    u32 ammo_alt_mask = 0;
    i32 ammo_weapon[4] = {-1, -1, -1, -1};
    i32 weapons[2] = {-1, -1};
    i32 periscope_nodes[5] = {-1, -1, -1, -1, -1};
    i32 periscope_mesh = -1;
    i32 current_ammo = -1;
    i32 remembered_sight = -1;
    i32 pending_event = -1;
    i32 place_word = -1;
    float place_f1 = 0.0f, place_f2 = 0.0f;
    u8 place_b1 = 0, place_b2 = 0;
    i32 place_w1 = -1, place_w2 = -1;
    u8 view_kind = 0; // selected sight list
    u8 optics_on = 0;
    u8 optics_latch = 1;
};

// A cockpit node that follows a vehicle node (stored).
struct node_link {
    i32 cockpit_node;
    i32 vehicle_node;
    u32 link_mode;
    u32 mesh_index;
};
static_assert(sizeof(node_link) == 16);

// A node hidden and restored around the cockpit pass (stored).
struct hidden_node {
    float base_matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    i32 node = -1;
    u32 mesh_select = none_u32;
    u32 value = 0;
    u32 pad = 0;
};
static_assert(sizeof(hidden_node) == 80 && offsetof(hidden_node, node) == 64);

// An instrument's nodes and lamps (stored).
struct instrument {
    i32 nodes[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    u32 node_count = 0;
    i32 lamp_a = -1;
    i32 lamp_b = -1;
};
static_assert(sizeof(instrument) == 44 && offsetof(instrument, lamp_a) == 36);

// An add-in part at a cockpit node (stored).
struct addin {
    i32 id = -1;
    i32 node = -1;
    u32 mesh_index = none_u32;
    u32 values[3] = {0, 0, none_u32};
};
static_assert(sizeof(addin) == 24);

// A lamp's light and node (stored).
struct lamp {
    i32 light = -1;
    i32 node = -1;
    u8 lit = 0;
    u8 pad[3] = {};
};
static_assert(sizeof(lamp) == 12);

// Where one animation track stands (stored).
struct anim_track_instance {
    u32 previous_key = 0;
    u32 search_start = 0;
    i32 node = -1;
    u32 condition = 0; // of the track's first key
};
static_assert(sizeof(anim_track_instance) == 16);

// One animation of the vehicle; time -1 = stopped.
struct anim_state {
    float sound_offset[4] = {};
    float time = -1.0f;
    base::h_array<anim_track_instance> instances;
};

// The alternating state of an animation condition (stored).
struct anim_condition {
    u32 state = 0;
    i32 sound = -1;
};
static_assert(sizeof(anim_condition) == 8);

// A sound started by an animation, kept at its node (stored).
struct anim_sound {
    float offset[4] = {};
    i32 sound = -1;
    i32 node = -1;
    u32 mesh_select = none_u32;
    float volume = 1.0f;
    u8 loop = 0;
    u8 unused[15] = {};
};
static_assert(sizeof(anim_sound) == 48 && offsetof(anim_sound, loop) == 32);

// One entry of a target list, kept sorted by unit id.
struct target_entry {
    u32 unit_id;
    unit* target;
    float value;
    u32 word;
};
using target_list = base::h_array<target_entry>;

inline constexpr u32 damage_report_idle = 7;

// The elements of control_values; the angles are radians.
namespace control_value {
inline constexpr u32 pitch_rate = 0, pitch_value = 1, azimuth_target = 2, heading = 3, azimuth = 4, yaw_value = 5,
                     yaw_rate = 6, range_setting = 7, range_rate = 8, aim_value = 9, aim_rate = 10, third_value = 11,
                     third_rate = 12;
inline constexpr u32 count = 13;
} // namespace control_value

struct cocpit_vehicle {
    cocpit_vehicle() { observations.reserve_exact(128); }

    float head_base[4] = {};
    float head_extra = 0.0f;
    i32 scene_handles[cockpit_mesh_count] = {-1, -1, -1, -1};
    i32 mesh_instances[cockpit_mesh_count] = {-1, -1, -1, -1};
    i32 own_mesh = -1;
    ::unit* unit = nullptr; // the vehicle's unit object
    i32 desc_index = -1;    // into the descriptions; -1 = none
    base::h_array<node_link> node_links;
    base::h_array<hidden_node> hidden_nodes;
    u32 crew_mask = 0;   // bit p: place p has a crew member
    u32 crew_mask_b = 0; // bit p: the member has a hatch
    u32 crew_mask_c = 0; // bit p: the member commands his hatch
    float crew_value = 0.0f;
    u32 alive_mask = 0;
    u32 out_mask = 0;
    ::unit* crew[crew_place_count] = {};
    i32 crew_ids[crew_place_count] = {-1, -1, -1, -1, -1};
    cocpit_place places[crew_place_count];
    base::h_array<instrument> instruments;
    u32 aim_mode = 0;
    u32 range_estimate = 0; // metres
    float range_timer_a = 0.0f, range_timer_b = 0.0f;
    u8 gunner_override = 0;
    u8 commander_override = 0;
    base::h_array<addin> addins;
    float engine_time = 0.0f; // seconds
    float odometer = 0.0f;    // metres
    base::h_array<cocpit_device> devices;
    base::h_array<anim_condition> anim_conditions;
    std::vector<anim_state> anim_states;
    base::h_array<lamp> lamps;
    i32 interior_light = -1;
    u32 sight_value = 0;
    base::h_array<anim_sound> anim_sounds;
    i32 binocular_reticle = -1;
    u32 after_hit_mask = 0;
    u32 after_hit_value = 0;
    float after_hit_delay = 0.0f;
    u32 event_mask = 0;
    float event_timer = 0.0f;
    target_list observations;
    float report_interval = 5.0f;
    float after_hit_timer = 0.0f;
    target_list spotted_list;
    target_list group_list;
    float chatter_interval = 2.7f;
    u32 range_value = 0;
    u32 damage_report_step = damage_report_idle;
    float control_values[control_value::count] = {};
    i32 current_place = -1;
    u32 tick_word = 0;
    float bind_value = 0.0f;
    float pass_value = 0.0f;
    u8 turret_aligned = 0;
    u8 has_off_axis = 0;
    u8 can_act_cache = 1;
    u8 free_look = 0;
    u8 free_look_request = 0;
    u32 bind_state = 0;
    u8 has_arf = 0;
    u8 order_said = 0;
    u8 crew_out_cache = 0;
    u8 marker_flag = 0;
};
