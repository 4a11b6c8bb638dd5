#pragma once
// Cockpit descriptions: everything about one cockpit type, read from the compiled table
// "tabs\cocpits.cfgpack" of every data folder. Strings are pointers into the configuration images,
// which the archive manager keeps for the life of the program; the description owns its arrays.
// The body is handed whole to other modules (i_cocpits::get_cocpit_desc), so its field order is
// part of the cockpit's interface. Angles are degrees in the files and radians here.
#include <cstddef>
#include <vector>

#include "core/array.h"
#include "core/fixed_string.h"

inline constexpr u32 crew_place_count = 5; // driver, gunner, commander, loader, radioman
namespace places {
inline constexpr u32 driver = 0, gunner = 1, commander = 2, loader = 3, radioman = 4;
}
inline constexpr u32 cockpit_mesh_count = 4; // "mesh", "mesh_01", "mesh_02", "mesh_03"
inline constexpr u32 fixed_view_count = 5;
inline constexpr u32 sight_list_count = 2;

// Instrument and device tags are up to four ASCII letters in memory order, as one word
// ("ODM" = 0x004D444F); shorter tags end in zero bytes.
constexpr u32 tag_word(const char* letters)
{
    u32 word = 0;
    for (u32 i = 0; i < 4 && letters[i]; ++i)
        word |= static_cast<u32>(static_cast<unsigned char>(letters[i])) << (8 * i);
    return word;
}

// A cockpit node that follows a node of the vehicle's own mesh ("sync").
struct node_link_row {
    const char* cockpit_node;
    const char* vehicle_node; // an empty name in the file reads as cockpit_node
    u32 mesh_index;           // cockpit mesh 0..3
    u32 link_mode;
};

// A node hidden in the cockpit view ("hide").
struct hidden_node_row {
    const char* node = nullptr;
    u32 mesh_select = none_u32; // 0..3 a cockpit mesh, any other value the vehicle's own mesh
    u32 value = 0;
};

// An instrument ("devices" table).
struct instrument_row {
    float params[4] = {};
    u32 tag = 0; // up to four ASCII letters in memory order
    const char* name = nullptr;
    const char* name2 = nullptr;
    u32 mesh_index = none_u32;
    u32 value = 0;
    u8 in_degrees = 0; // params 0..2 were read in degrees
};

// An add-in part placed at a cockpit node ("addins").
struct addin_row {
    const char* addin = nullptr;
    const char* node = nullptr;
    u32 mesh_index = none_u32;
    u32 values[3] = {0, 0, none_u32};
};

// A lamp and its light ("lights").
struct lamp_row {
    float params[4] = {}; // 0 range, 1 cone angle
    const char* node = nullptr;
    u32 mesh_index = none_u32;
    const char* name = nullptr;
    const char* name3 = nullptr;
    u32 colour = 0; // ARGB
    u8 own_light = 0;
    u8 kind4 = 0;
    u8 flag_c = 0;
    u8 flag_d = 0;
};

// An animation channel driven by the crew place ("panims").
struct place_anim_row {
    i32 channel = -1;
    const char* name2 = nullptr;
    const char* name3 = nullptr;
};

// One key of a cockpit animation track.
struct anim_key {
    float rotation[4]; // quaternion x, y, z, w
    float position[4];
    float time; // seconds from the start
    i32 sound;  // -1 none
    u32 flags;
    u32 condition; // 0 none, at most 1023
};

struct anim_track {
    const char* node = nullptr;
    u32 mesh_select = none_u32;
    base::h_array<anim_key> keys; // sorted by time
};

struct anim_record {
    const char* name = nullptr;
    float length = 0.0f; // the latest key time
    std::vector<anim_track> tracks;
};

namespace device_types {
inline constexpr u32 sight = 1, optic = 2, fixed_view = 3;
}

namespace device_flags {
inline constexpr u32 off_axis = 1; // looks off the gun's axis
inline constexpr u32 allows_aim_mode_2 = 2;
} // namespace device_flags

// One device of a crew place ("plc_states"). Vehicles copy these records unchanged; saved games
// store them in the 160-byte layout of the x86 build, with the string words zero.
struct cocpit_device {
    float offset_v[4];
    float limits[4];       // yaw min, yaw max, pitch min, pitch max
    float default_look[4]; // default yaw and pitch, clamped to the limits, and two more angles
    float param_angle;
    i32 param_id;
    float ellipse;
    float pitch_centre;
    u32 value_a;
    i32 sight_key; // -1 = no sight
    // Two names, the two control-set names, and the node of the device in cockpit mesh mesh_index.
    const char* names[5];
    u32 mesh_index;
    u32 type;     // device_types
    u8 view_kind; // which sight list, 0 or 1
    u8 pad_101[3];
    u32 view_index; // the place's fixed view slot
    u32 place;
    u32 tag;
    char readout[16];
    u32 flags; // device_flags
    const char* anim_names[3];
    u8 on;
    u8 reserved[11];
};
inline constexpr u32 device_node_name = 4; // the index of the node name in names

// One crew place of a description.
struct crew_place_desc {
    float head_ud_shift[4] = {};
    float camera_up[4] = {};
    base::h_array<const char*> controls;
    base::h_array<const char*> controls_ext;
    u32 interf_mask = 0;
    const char* shells[4] = {};
    const char* shells_alt[4] = {};
    const char* weapons[2] = {};
    const char* hit_anim = nullptr;
    const char* rot_anims[4] = {}; // head on, head off, gun on, gun off
    u32 view_kind_mask = 0;        // filled from the device rows when vehicles are set up
    const char* periscopes[5] = {};
    u32 pmesh = none_u32;                // 4 or more = none
    const char* crew_sub_mask = nullptr; // the place's speaker id
    const char* gun_ctrl_normal[4] = {};
    const char* gun_ctrl_full[4] = {};
    u32 mouse_ctrl = 0;
    u8 head_gun_sync = 0;
    u8 set_head_azim = 0;
};

struct cocpit_desc_body {
    float metrics[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    float binoc_zoom[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    float rf_lims[4] = {};
    float fcs_dlims[4] = {};
    float fcs_selims[4] = {};
    u32 bal_num[4] = {none_u32, none_u32, none_u32, none_u32};
    u32 bal_num_ext[4] = {none_u32, none_u32, none_u32, none_u32};
    const char* meshes[cockpit_mesh_count] = {"", "", "", ""};
    const char* helper = nullptr;
    base::h_array<node_link_row> node_links;
    base::h_array<hidden_node_row> hidden_nodes;
    crew_place_desc places[crew_place_count];
    base::h_array<instrument_row> instruments;
    base::h_array<addin_row> addins;
    std::vector<anim_record> anims;
    base::h_array<lamp_row> lamps;
    u32 glight_colors[4] = {};
    float glight_params[4] = {};
    const char* hit_anims[4] = {}; // low, medium, high, penetration
    u32 def_place = 0;
    u32 device_flags = 0; // the parameter "devices"; 8 = commander override
    const char* binoc_retic = nullptr;
    base::h_array<cocpit_device> devices;
    base::h_array<place_anim_row> place_anims;
};

struct cocpit_desc {
    fixed_string name;
    cocpit_desc_body body;
};

#if defined(__i386__)
static_assert(sizeof(cocpit_device) == 160);
static_assert(offsetof(cocpit_device, limits) == 16 && offsetof(cocpit_device, default_look) == 32 &&
              offsetof(cocpit_device, param_angle) == 48 && offsetof(cocpit_device, ellipse) == 56 &&
              offsetof(cocpit_device, value_a) == 64 && offsetof(cocpit_device, names) == 72 &&
              offsetof(cocpit_device, mesh_index) == 92 && offsetof(cocpit_device, type) == 96 &&
              offsetof(cocpit_device, view_kind) == 100 && offsetof(cocpit_device, view_index) == 104 &&
              offsetof(cocpit_device, place) == 108 && offsetof(cocpit_device, tag) == 112 &&
              offsetof(cocpit_device, readout) == 116 && offsetof(cocpit_device, flags) == 132 &&
              offsetof(cocpit_device, anim_names) == 136 && offsetof(cocpit_device, on) == 148);
#endif
