#pragma once
// The "anims" table of a cockpit description: one child node per animation, each row a key of the
// track of one node. The sounds that keys name come from the cockpit's key sounds.
#include "api/cockpit/desc.h"

class h_ac_reader;

namespace cockpit {

class key_sounds;

inline constexpr u32 largest_condition = 1023;

namespace anim_key_flags {
inline constexpr u32 still = 0x01;         // the key does not move its node
inline constexpr u32 at_point = 0x02;      // the sound plays at the point handed to the start
inline constexpr u32 condition_set = 0x04; // the condition state required at the start
inline constexpr u32 group_cocpit2 = 0x10;
inline constexpr u32 group_cyclic = 0x20; // the sound loops
inline constexpr u32 stops_sound = 0x40;  // stops the sound registered for the condition
} // namespace anim_key_flags

// The sound group of a key's flags.
const char* sound_group(u32 flags);

// Reads the "anims" child of node over body's animations: animations already there, from an
// earlier folder, keep their tracks and keys and get the new rows added. Without sounds every key
// is silent.
void read_animations(cocpit_desc_body* body, h_ac_reader* reader, u32 node, key_sounds* sounds);

} // namespace cockpit
