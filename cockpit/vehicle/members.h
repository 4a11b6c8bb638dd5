#pragma once
// The cockpit object's own members, apart from its descriptions and vehicles. The saved block is
// the 27 regions of member_regions, 201 bytes in all.
#include <cstddef>

#include "core/state.h"
#include "core/types.h"

class unit;

namespace cockpit {

struct cockpit_members {
    float warning_area[4] = {}; // min x, min z, max x, max z
    float play_area[4] = {};
    u32 generate_count = 0;
    i32 sprite_set = -1;
    i32 move_point_sprite = -1;
    i32 current_target_sprite = -1;
    i32 selected_target_sprite = -1;
    u32 random_state = 0x14031979u; // followed by the spare seeds in one saved region
    u32 spare_seeds[3] = {13, 9, 7};
    i32 current_vehicle = -1;
    u32 game_mode = 0; // 2 = the cockpit view
    float mission_time = 0.0f;
    float boundary_timer = 0.0f;
    u32 last_direction = none_u32;
    float camera_matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    u8 camera_matrix_valid = 0;
    u32 change_count = 0;
    unit* current_target = nullptr;
    unit* selected_target = nullptr;
    float current_target_fade = 0.0f;
    float selected_target_fade = 0.0f;
    float marker_timer = 0.0f;
    float move_point_timer = -1.0f;
    float move_point[4] = {};
    u32 command_option_a = 0;
    u32 command_option_b = 0;
    u8 show_markers = 0;
    u8 group_orders = 0;
    u8 pass_flag = 0;
    u8 auto_subs = 0; // from the settings at every "generate"; not saved
    u8 help_on = 0;
    // The back-buffer size in pixels that the marker set's matrix was made for; not saved.
    u32 marker_screen[2] = {};
};

inline constexpr u32 member_region_count = 27;
inline constexpr u32 member_block_bytes = 201;

// The saved regions, as offsets from the start of cockpit_members. The object adds the offset of
// its members to make its state layout.
extern const s_state_field member_regions[member_region_count];

// The object's state layout: member_regions moved by members_offset. Rows are written to out.
void make_state_layout(u32 members_offset, s_state_field (&out)[member_region_count]);

void save_members(std::vector<char>* out, const cockpit_members& m);
void load_members(base::h_state_buf* in, cockpit_members* m);

} // namespace cockpit
