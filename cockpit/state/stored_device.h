#pragma once
// The device record as saved games store it: the 160-byte layout of the x86 build on both word
// sizes, with the string words zero. Loading takes the strings from the description again.
#include <cstddef>

#include "api/cockpit/desc.h"

namespace cockpit {

struct stored_device {
    float offset_v[4];
    float limits[4];
    float default_look[4];
    float param_angle;
    i32 param_id;
    float ellipse;
    float pitch_centre;
    u32 value_a;
    i32 sight_key;
    u32 names[5]; // always 0
    u32 mesh_index;
    u32 type;
    u8 view_kind;
    u8 pad_101[3];
    u32 view_index;
    u32 place;
    u32 tag;
    char readout[16];
    u32 flags;
    u32 anim_names[3]; // always 0
    u8 on;
    u8 reserved[11];
};
static_assert(sizeof(stored_device) == 160);
static_assert(offsetof(stored_device, names) == 72 && offsetof(stored_device, mesh_index) == 92 &&
              offsetof(stored_device, view_kind) == 100 && offsetof(stored_device, view_index) == 104 &&
              offsetof(stored_device, tag) == 112 && offsetof(stored_device, readout) == 116 &&
              offsetof(stored_device, flags) == 132 && offsetof(stored_device, anim_names) == 136 &&
              offsetof(stored_device, on) == 148);

stored_device to_stored(const cocpit_device& d);
// strings: the description's device of the same index, whose strings the loaded record takes;
// null leaves them null.
cocpit_device from_stored(const stored_device& s, const cocpit_device* strings);

} // namespace cockpit
