/*
 * Saves and loads the cockpit's own members through one table of sizes and offsets. save_members
 * and load_members walk it in the same order, so the row order is the format, and
 * make_state_layout gives the same rows shifted to where the members lie in a larger object.
 * Members without a row, such as the two target pointers, keep their values on loading.
 */
#include "cockpit/vehicle/members.h"

namespace cockpit {

// The size is given by hand because a region may be larger than the member it names: random_state
// takes 16 bytes, its own 4 and the 12 of spare_seeds.
#define COCKPIT_REGION(member, bytes)                                                                                  \
    {                                                                                                                  \
        bytes, static_cast<u32>(offsetof(cockpit_members, member))                                                     \
    }

// Rows stand in saved order, not in order of declaration: last_direction comes near the end though
// it is declared before camera_matrix. Swapping two rows changes the format but not the byte
// total, so no assertion notices it.
constexpr s_state_field member_regions[member_region_count] = {
    COCKPIT_REGION(warning_area, 16),
    COCKPIT_REGION(play_area, 16),
    COCKPIT_REGION(generate_count, 4),
    COCKPIT_REGION(sprite_set, 4),
    COCKPIT_REGION(move_point_sprite, 4),
    COCKPIT_REGION(current_target_sprite, 4),
    COCKPIT_REGION(selected_target_sprite, 4),
    COCKPIT_REGION(random_state, 16),
    COCKPIT_REGION(current_vehicle, 4),
    COCKPIT_REGION(game_mode, 4),
    COCKPIT_REGION(mission_time, 4),
    COCKPIT_REGION(boundary_timer, 4),
    COCKPIT_REGION(camera_matrix, 64),
    COCKPIT_REGION(camera_matrix_valid, 1),
    COCKPIT_REGION(change_count, 4),
    COCKPIT_REGION(current_target_fade, 4),
    COCKPIT_REGION(selected_target_fade, 4),
    COCKPIT_REGION(marker_timer, 4),
    COCKPIT_REGION(move_point_timer, 4),
    COCKPIT_REGION(move_point, 16),
    COCKPIT_REGION(command_option_a, 4),
    COCKPIT_REGION(command_option_b, 4),
    COCKPIT_REGION(show_markers, 1),
    COCKPIT_REGION(group_orders, 1),
    COCKPIT_REGION(pass_flag, 1),
    COCKPIT_REGION(last_direction, 4),
    COCKPIT_REGION(help_on, 1),
};

#undef COCKPIT_REGION

// The seeds are saved with the generator's state as one region.
static_assert(offsetof(cockpit_members, spare_seeds) == offsetof(cockpit_members, random_state) + 4);

namespace {

// Evaluated at compile time in save_members, so a changed table that no longer adds up to
// member_block_bytes does not build.
constexpr u32 block_bytes()
{
    u32 total = 0;
    for (const s_state_field& region : member_regions)
        total += region.size;
    return total;
}

} // namespace

void make_state_layout(u32 members_offset, s_state_field (&out)[member_region_count])
{
    // generate_count lies 32 bytes into the members, so with a members_offset of 100 its row
    // becomes {4, 132}.
    for (u32 i = 0; i < member_region_count; ++i)
        out[i] = {member_regions[i].size, members_offset + member_regions[i].offset};
}

void save_members(std::vector<char>* out, const cockpit_members& m)
{
    static_assert(block_bytes() == member_block_bytes);
    for (const s_state_field& region : member_regions)
        base::write_bytes(out, reinterpret_cast<const char*>(&m) + region.offset, region.size);
}

void load_members(base::h_state_buf* in, cockpit_members* m)
{
    for (const s_state_field& region : member_regions)
        base::read_bytes(in, reinterpret_cast<char*>(m) + region.offset, region.size);
}

} // namespace cockpit
