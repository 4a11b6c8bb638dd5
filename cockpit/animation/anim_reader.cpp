/*
 * Turns the rows of an "anims" table into tracks of keys, one track for each node name within an
 * animation. Each child of the table goes to the animation at the same position in the body; its
 * rows are appended to the matching tracks, and only then are the tracks sorted by time. Reading a
 * second table over the same body therefore merges its keys with those already there.
 */
#include "cockpit/animation/anim_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "api/shell/ac_reader.h"
#include "cockpit/animation/key_sounds.h"
#include "core/maths.h"
#include "cockpit/description/units.h"

namespace cockpit {

namespace {

bool same_name(const char* a, const char* b)
{
    // A null name equals an empty one, so rows without a node name share one track.
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

// mesh_select counts only when the track is created; later rows for the same node do not change
// it. The returned pointer holds only until the next track is added.
anim_track* find_or_add_track(anim_record* anim, const char* node, u32 mesh_select)
{
    for (anim_track& track : anim->tracks)
        if (same_name(track.node, node))
            return &track;
    anim->tracks.push_back({node, mesh_select, {}});
    return &anim->tracks.back();
}

anim_key read_key(h_ac_reader* reader, u32 node, u32 row, key_sounds* sounds)
{
    anim_key key{{0, 0, 0, 1}, {0, 0, 0, 0}, 0.0f, -1, 0, 0};
    float angles[4] = {};
    const char* sound = nullptr;
    u32 words[4] = {};
    reader->read_row(node, row, "f*2vv$a", &key.time, angles, key.position, &sound, words);
    key.flags = words[0];
    // Larger values are clamped: 5000 becomes 1023.
    key.condition = std::min(words[1], largest_condition);

    float rotation[16];
    base::ypr_matrix(degrees_to_radians(angles[0]), degrees_to_radians(angles[1]), degrees_to_radians(angles[2]),
                     rotation);
    base::quaternion_from_matrix(rotation, key.rotation);

    // Without a name or a sound table the key keeps its initial sound of -1.
    if (sound && *sound && sounds)
        key.sound = sounds->sound(sound, sound_group(key.flags));
    return key;
}

// The node's name inside the image, which lives as long as the program. A damaged name that the
// reader had to cut lies in the reader's scratch copy, which the next look-up overwrites: such an
// animation gets no name.
const char* lasting_name(h_ac_reader* reader, u32 node)
{
    const s_cfg_node* record = reader->node(node);
    if (!record || reader->empty())
        return nullptr;
    const std::uintptr_t name = reinterpret_cast<std::uintptr_t>(record->name);
    const std::uintptr_t image = reinterpret_cast<std::uintptr_t>(reader->data());
    // The first test keeps the unsigned subtraction from wrapping; the offset is then compared
    // with the size.
    return name >= image && name - image < reader->size() ? record->name : nullptr;
}

void read_animation(anim_record* anim, h_ac_reader* reader, u32 node, key_sounds* sounds)
{
    anim->name = lasting_name(reader, node);
    const u32 rows = reader->row_count(node);
    // A row adds at most one track, so on an empty animation this one allocation is enough.
    if (rows > anim->tracks.capacity())
        anim->tracks.reserve(rows);
    for (u32 row = 0; row < rows; ++row) {
        const char* track_node = nullptr;
        u32 mesh_select = none_u32;
        reader->read_row(node, row, "*$u", &track_node, &mesh_select);
        anim_track* track = find_or_add_track(anim, track_node, mesh_select);
        const anim_key key = read_key(reader, node, row, sounds);
        track->keys.push_back(key);
        anim->length = std::max(anim->length, key.time);
    }
    // The stable sort keeps keys of equal time in reading order, those from an earlier table
    // first.
    for (anim_track& track : anim->tracks)
        std::stable_sort(track.keys.begin(), track.keys.end(),
                         [](const anim_key& a, const anim_key& b) { return a.time < b.time; });
}

} // namespace

const char* sound_group(u32 flags)
{
    // This flag is tested first, so it wins when both group flags are set.
    if (flags & anim_key_flags::group_cocpit2)
        return "cocpit2";
    if (flags & anim_key_flags::group_cyclic)
        return "cocpit_cyc";
    return "cocpit";
}

void read_animations(cocpit_desc_body* body, h_ac_reader* reader, u32 node, key_sounds* sounds)
{
    u32 anims = none_u32;
    if (!reader->find_node("anims", node, &anims, ""))
        return;
    u32 count = 0;
    const u32* children = reader->children(anims, &count);
    if (!children || !count)
        return;
    body->anims.resize(count);
    for (u32 i = 0; i < count; ++i)
        read_animation(&body->anims[i], reader, children[i], sounds);
}

} // namespace cockpit
