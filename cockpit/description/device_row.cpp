/*
 * Builds one device from a table row in two reads, starting from preset defaults. Some values pass
 * through local words to be converted, while the limits and the default look are converted in
 * place. The on state is derived last, from the type and flags just read.
 */
#include "cockpit/description/device_row.h"

#include <algorithm>
#include <cstring>

#include "api/shell/ac_reader.h"
#include "cockpit/description/units.h"

namespace cockpit {

cocpit_device new_device()
{
    cocpit_device d;
    // Clears the whole struct, so the non-zero defaults have to follow it.
    std::memset(&d, 0, sizeof d);
    d.ellipse = 0.9f;
    d.value_a = none_u32;
    d.sight_key = -1;
    d.mesh_index = none_u32;
    d.type = device_types::fixed_view;
    return d;
}

cocpit_device read_device_row(h_ac_reader* reader, u32 node, u32 row)
{
    cocpit_device d = new_device();

    // Column 0: place, view slot, flags.
    u32 slot_words[4] = {};
    reader->read_row(node, row, "a", slot_words);
    d.place = slot_words[0];
    d.view_index = slot_words[1];
    d.flags = slot_words[2];

    // Column 13: angle parameter, id, pitch centre and ellipse percentage.
    u32 param_words[4] = {};
    bool view_kind = false;
    reader->read_row(node, row, "*u2$5u2bv2au$3v", &d.value_a, &d.sight_key, &d.names[0], &d.names[1], &d.names[2],
                     &d.names[3], &d.names[4], &d.mesh_index, &d.type, &view_kind, d.offset_v, d.limits, param_words,
                     &d.tag, &d.anim_names[0], &d.anim_names[1], &d.anim_names[2], d.default_look);
    d.view_kind = view_kind ? 1 : 0;

    // The word is taken as signed: 0xFFFFFFA6 is -90 and gives about -1.571.
    d.param_angle = degrees_to_radians(static_cast<float>(static_cast<i32>(param_words[0])));
    d.param_id = static_cast<i32>(param_words[1]);
    d.pitch_centre = degrees_to_radians(static_cast<float>(static_cast<i32>(param_words[2])));
    // A percentage: 45 gives 0.45. Zero selects 0.9, repeated here because this line always
    // overwrites the default.
    d.ellipse = param_words[3] ? static_cast<float>(param_words[3]) * 0.01f : 0.9f;

    for (float& limit : d.limits)
        limit = degrees_to_radians(limit);
    for (float& angle : d.default_look)
        angle = degrees_to_radians(angle);
    // Both sides are radians by now, as the clamp needs; with both limits 0 the look becomes 0.
    d.default_look[0] = clamp_to_limits(d.default_look[0], d.limits[0], d.limits[1]);
    d.default_look[1] = clamp_to_limits(d.default_look[1], d.limits[2], d.limits[3]);

    d.on = d.type == device_types::sight && !(d.flags & device_flags::off_axis);
    return d;
}

} // namespace cockpit
