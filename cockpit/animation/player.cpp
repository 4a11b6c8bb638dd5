/*
 * Advances keyed poses of cockpit nodes and starts, moves and stops the sounds tied to the keys.
 * setup_animations sizes the states and conditions that the rest indexes; until it has run,
 * nothing plays. play_animation sets the clock to 0 and handles key 0 itself, then tick_animations
 * adds dt and passes tracks to tick_track or end_track_away. The clock doubles as the running
 * flag: 0 up to the length is running, -1 is stopped. Started sounds sit in a list on the vehicle,
 * which update_anim_sounds walks after the nodes have moved.
 */
#include "cockpit/animation/player.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "api/outside/audioman.h"
#include "cockpit/animation/anim_reader.h"
#include "core/maths.h"
#include "cockpit/instruments/cockpit_node.h"

namespace cockpit {

namespace {

constexpr float zero_vector[4] = {};
constexpr float volume_step = 0.06666667f; // one of the 15 volume levels
constexpr float shortest_key_gap = 0.001f; // seconds; keys closer than this are a step

u32 volume_level(u32 flags)
{
    // Bits 8 to 11 hold the level, and 0 there stands for full volume: flags 0x500 give 5, a
    // volume of about 0.33, while flags 0 give 15, about 1.0.
    const u32 level = (flags >> 8) & 0xF;
    return level ? level : 15;
}

bool has_sound(const anim_key& key)
{
    return key.sound != -1;
}

// The vehicle's condition of that index, null for 0 (none) and for an index the vehicle lacks.
anim_condition* condition_of(cocpit_vehicle* v, u32 index)
{
    return index != 0 && index < v->anim_conditions.size() ? &v->anim_conditions[index] : nullptr;
}

node_ref track_node(const cocpit_vehicle& v, const anim_track& track, const anim_track_instance& instance)
{
    return cockpit_node(v, track.mesh_select, instance.node);
}

void node_position(const anim_services& s, node_ref node, float out[4])
{
    if (node)
        world_position(s.gobjects, node, out);
    else
        std::memcpy(out, zero_vector, sizeof zero_vector);
}

anim_sound* find_sound(cocpit_vehicle* v, i32 handle)
{
    for (anim_sound& sound : v->anim_sounds)
        if (sound.sound == handle)
            return &sound;
    return nullptr;
}

// Starts the key's sound at pos and keeps it at the node; a sound already playing is not doubled.
void play_anim_sound(cocpit_vehicle* v, const anim_key& key, const anim_track& track, node_ref node, const float* pos,
                     const anim_services& s)
{
    // The test looks at the list, not at the audio module: a sound that has ended still blocks a
    // new start until update_anim_sounds drops its record. It also keeps a handle from being
    // listed twice, which find_sound relies on.
    if (!has_sound(key) || !node || find_sound(v, key.sound))
        return;
    const float volume = static_cast<float>(volume_level(key.flags)) * volume_step;
    const u8 loop = (key.flags & anim_key_flags::group_cyclic) ? 1 : 0;
    s.audioman->play_3d(key.sound, volume, 1.0f, pos, zero_vector, loop);

    anim_sound entry;
    float at_node[4];
    world_position(s.gobjects, node, at_node);
    // Kept relative to the node so that the sound can follow it: with the node at x 2 and the
    // sound at x 5 the offset is 3, and once the node is at x 4 the sound goes to x 7.
    for (int i = 0; i < 4; ++i)
        entry.offset[i] = pos[i] - at_node[i];
    entry.sound = key.sound;
    entry.node = static_cast<i32>(node.node);
    entry.mesh_select = track.mesh_select;
    entry.volume = volume;
    entry.loop = loop;
    v->anim_sounds.push_back(entry);
}

// A key with a sound registers it as the sound of its condition.
void register_condition_sound(cocpit_vehicle* v, const anim_key& key)
{
    // Both callers check has_sound first, so a silent key leaves an earlier registration in place
    // for a later stops_sound key to find.
    if (anim_condition* c = condition_of(v, key.condition))
        c->sound = key.sound;
}

// A key flagged stops_sound stops the sound that its condition registered.
void stop_condition_sound(cocpit_vehicle* v, const anim_key& key, const anim_services& s)
{
    if (!(key.flags & anim_key_flags::stops_sound))
        return;
    anim_condition* c = condition_of(v, key.condition);
    if (!c)
        return;
    if (c->sound != -1 && s.audioman->is_playing(c->sound))
        stop_anim_sound(v, c->sound, s.audioman);
    // Forgotten even when the sound had already ended by itself, so a later stops_sound key cannot
    // stop a new use of the same handle through this old registration.
    c->sound = -1;
}

u32 required_state(const anim_key& first)
{
    return (first.flags & anim_key_flags::condition_set) ? 1 : 0;
}

// The end of an animation leaves its first key's condition the other way round.
void flip_condition(cocpit_vehicle* v, const anim_key& first)
{
    // Set outright, not toggled, so two tracks with the same condition and flag agree instead of
    // cancelling out. An opening without condition_set needs 0 and leaves 1; a closing with it
    // needs 1 and leaves 0, so the two take turns.
    if (anim_condition* c = condition_of(v, first.condition))
        c->state = 1 - required_state(first);
}

// q = the rotation between a and b at f, along the shorter arc; not normalised.
void slerp(const float* a, const float* b, float f, float* q)
{
    float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    float sign = 1.0f;
    // q and -q are the same rotation, so a negative dot product means that b's opposite is nearer;
    // its sign is turned through the weight.
    if (d < 0.0f) {
        sign = -1.0f;
        d = -d;
    }
    float wa = 1.0f - f, wb = f;
    // For nearly equal rotations sin(theta) goes to 0 and the division below would blow up, so the
    // plain linear weights stay.
    if (1.0f - d > 0.0001f) {
        // Half-angle identity: tan(theta / 2) = sqrt((1 - d) / (1 + d)). d is not negative here,
        // so the divisor is at least 1. With d = 0 theta is a quarter turn, and f = 0.5 gives both
        // weights about 0.707.
        const float theta = 2.0f * base::fast_atan(std::sqrt((1.0f - d) / (1.0f + d)));
        const float s = base::fast_sin(theta);
        wa = base::fast_sin((1.0f - f) * theta) / s;
        wb = base::fast_sin(f * theta) / s;
    }
    for (int i = 0; i < 4; ++i)
        q[i] = wa * a[i] + wb * sign * b[i];
}

// The pose between keys a and k at time t (a = k: the pose of a).
void pose_node(const anim_key& a, const anim_key& k, bool between, float t, node_ref node, const anim_services& s)
{
    float q[4], p[4];
    std::memcpy(q, a.rotation, sizeof q);
    std::memcpy(p, a.position, sizeof p);
    if (between) {
        // Keys at 2.0 and 2.5 with t = 2.1 give f = 0.2. The minimum gap keeps two keys at the
        // same time from dividing by zero.
        const float f = std::clamp((t - a.time) / std::max(k.time - a.time, shortest_key_gap), 0.0f, 1.0f);
        slerp(a.rotation, k.rotation, f, q);
        for (int i = 0; i < 4; ++i)
            p[i] = (1.0f - f) * a.position[i] + f * k.position[i];
    }
    float m[16];
    base::matrix_from_quaternion(q, p, m);
    s.gobjects->set_user_matrix(node.instance, node.node, m);
}

void tick_track(cocpit_vehicle* v, anim_state* state, const anim_track& track, anim_track_instance* instance,
                bool finished, const anim_services& s)
{
    const base::h_array<anim_key>& keys = track.keys;
    // The track must have keys: with a count of 0, count - 1 would wrap round. tick_animations
    // skips empty tracks before coming here.
    const u32 count = keys.size();
    if (finished)
        flip_condition(v, keys[0]);

    // k: the first key after t; a: the key before it, or the last key when none is later.
    const float t = state->time;
    // The search resumes where the last tick left it, as the clock moves forward during a run;
    // play_animation puts it back to 0. Keys at 0, 1 and 2 with t = 1.5 give k = 2 and a = 1; at t
    // = 2.5 both become 2 and the last pose holds.
    u32 k = std::min(instance->search_start, count - 1);
    while (k < count && keys[k].time <= t)
        ++k;
    // k stays 0 while t is still before the first key; previous_key is then 0 as well, so the node
    // waits in the first key's pose.
    u32 a = k ? k - 1 : std::min(instance->previous_key, count - 1);
    if (k == count)
        a = k = count - 1;

    const node_ref node = track_node(*v, track, *instance);
    const anim_key& key = keys[a];
    // The node is moved before its position is read for a sound below, so the sound starts from
    // the new pose.
    if (node && !(key.flags & anim_key_flags::still))
        pose_node(key, keys[k], a < k, t, node, s);

    // Compared before previous_key is updated below, so a key acts once however many ticks it
    // lasts. Key 0 does not count as entered after a start, as play_animation has already dealt
    // with it. A long tick from key 0 to key 2 enters key 2 alone: a sound on key 1 is passed
    // over.
    const bool entered = a != instance->previous_key;
    if (has_sound(key) && entered) {
        float pos[4];
        node_position(s, node, pos);
        // sound_offset was measured by play_animation from a first key flagged at_point; without
        // such a key it is zero and the sound plays at the node itself.
        if (key.flags & anim_key_flags::at_point)
            for (int i = 0; i < 4; ++i)
                pos[i] += state->sound_offset[i];
        register_condition_sound(v, key);
        play_anim_sound(v, key, track, node, pos, s);
    }
    if (entered)
        stop_condition_sound(v, key, s);
    instance->search_start = k;
    instance->previous_key = a;
}

// The end of an animation on a vehicle that is not current: the condition turns and the node
// takes the last key's pose, as at the current vehicle's end, but no sound starts away from the
// player.
void end_track_away(cocpit_vehicle* v, const anim_track& track, anim_track_instance* instance, const anim_services& s)
{
    const base::h_array<anim_key>& keys = track.keys;
    const u32 last = keys.size() - 1;
    flip_condition(v, keys[0]);
    const node_ref node = track_node(*v, track, *instance);
    // The same key goes in twice with between false, so the time argument plays no part.
    if (node && !(keys[last].flags & anim_key_flags::still))
        pose_node(keys[last], keys[last], false, 0.0f, node, s);
    instance->search_start = instance->previous_key = last;
}

} // namespace

u32 find_animation(const cocpit_desc_body& desc, const char* name)
{
    const u32 count = static_cast<u32>(desc.anims.size());
    if (!name)
        return count;
    for (u32 i = 0; i < count; ++i)
        if (desc.anims[i].name && std::strcmp(desc.anims[i].name, name) == 0)
            return i;
    return count;
}

void setup_animations(cocpit_vehicle* v, const cocpit_desc_body& desc, i_gobjects* gobjects)
{
    u32 largest_condition_index = 0;
    v->anim_states.assign(desc.anims.size(), anim_state{});
    for (std::size_t a = 0; a < desc.anims.size(); ++a) {
        const std::vector<anim_track>& tracks = desc.anims[a].tracks;
        base::h_array<anim_track_instance>& instances = v->anim_states[a].instances;
        instances.resize(static_cast<u32>(tracks.size()));
        for (u32 t = 0; t < instances.size(); ++t) {
            const anim_track& track = tracks[t];
            anim_track_instance& instance = instances[t];
            instance.condition = track.keys.empty() ? 0 : track.keys[0].condition;
            largest_condition_index = std::max(largest_condition_index, instance.condition);
            const i32 mesh = cockpit_instance(*v, track.mesh_select);
            if (mesh >= 0 && track.node)
                instance.node = static_cast<i32>(gobjects->find_node(static_cast<u32>(mesh), track.node));
        }
    }
    // Cleared first so that the resize makes every condition anew and no state is carried over.
    v->anim_conditions.clear();
    // The highest index 3 needs 4 slots. Slot 0 exists even when no track names a condition. First
    // keys alone set the size, so a later key that names a higher index gets null from
    // condition_of and has no condition.
    v->anim_conditions.resize(largest_condition_index + 1);
}

bool play_animation(cocpit_vehicle* v, const cocpit_desc_body& desc, const char* name, bool stop, const float* point,
                    const anim_services& s)
{
    const u32 index = find_animation(desc, name);
    if (index >= desc.anims.size() || index >= v->anim_states.size())
        return false;
    const anim_record& anim = desc.anims[index];
    anim_state& state = v->anim_states[index];
    // Stopping parks the clock outside the running range and does no more: nodes keep their pose,
    // conditions do not turn and sounds already started play on.
    if (stop) {
        state.time = -1.0f;
        return true;
    }
    // A clock at exactly 0 has not ticked yet and does not count as running here, so a second call
    // before the first tick starts the animation over.
    if (state.time > 0.0f && state.time <= anim.length)
        return false;

    state.time = 0.0f;
    std::memset(state.sound_offset, 0, sizeof state.sound_offset);
    const u32 tracks = std::min(static_cast<u32>(anim.tracks.size()), state.instances.size());
    for (u32 t = 0; t < tracks; ++t) {
        const anim_track& track = anim.tracks[t];
        anim_track_instance& instance = state.instances[t];
        instance.previous_key = instance.search_start = 0;
        if (track.keys.empty())
            continue;
        const anim_key& first = track.keys[0];
        // A first key with condition_set needs state 1; if the condition stands at 0, the clock
        // goes back to -1 and no tick picks the animation up.
        if (const anim_condition* c = condition_of(v, first.condition); c && c->state != required_state(first)) {
            state.time = -1.0f;
            return true;
        }
        const node_ref node = track_node(*v, track, instance);
        float pos[4];
        node_position(s, node, pos);
        if (first.flags & anim_key_flags::at_point) {
            // Measured before pos is overwritten with point, or the offset would come out as zero.
            // It belongs to the whole animation: when several tracks begin with an at_point key,
            // the last one's offset serves them all.
            for (int i = 0; i < 4; ++i)
                state.sound_offset[i] = point[i] - pos[i];
            std::memcpy(pos, point, sizeof pos);
        }
        if (has_sound(first)) {
            register_condition_sound(v, first);
            play_anim_sound(v, first, track, node, pos, s);
        }
        stop_condition_sound(v, first, s);
    }
    return true;
}

void tick_animations(cocpit_vehicle* v, const cocpit_desc_body& desc, float dt, bool current, const anim_services& s)
{
    const std::size_t anims = std::min(desc.anims.size(), v->anim_states.size());
    for (std::size_t i = 0; i < anims; ++i) {
        const anim_record& anim = desc.anims[i];
        anim_state& state = v->anim_states[i];
        // Written as a negated range so that a NaN clock, which fails both comparisons, also
        // counts as stopped.
        if (!(state.time >= 0.0f && state.time <= anim.length))
            continue;
        state.time += dt;
        // With length 2, a clock of 1.95 and dt 0.1 give 2.05: this tick finishes the animation
        // and the next one skips it. A clock landing exactly on 2 is still in range and finishes
        // once more, which sets the conditions to the same values.
        const bool finished = state.time >= anim.length;
        const u32 tracks = std::min(static_cast<u32>(anim.tracks.size()), state.instances.size());
        for (u32 t = 0; t < tracks; ++t) {
            if (anim.tracks[t].keys.empty())
                continue;
            // Away from the player's vehicle nothing moves while an animation runs, but its end
            // holds: a hatch that was opening is open when the player is back, and may close.
            if (current)
                tick_track(v, &state, anim.tracks[t], &state.instances[t], finished, s);
            else if (finished)
                end_track_away(v, anim.tracks[t], &state.instances[t], s);
        }
    }
    update_anim_sounds(v, s);
}

void stop_anim_sound(cocpit_vehicle* v, i32 handle, i_audioman* audioman)
{
    anim_sound* sound = find_sound(v, handle);
    if (!sound)
        return;
    // The last record then takes the place of the removed one, so the order of the list is not
    // kept; a sole record is copied onto itself before it is popped.
    audioman->stop(handle);
    *sound = v->anim_sounds[v->anim_sounds.size() - 1];
    v->anim_sounds.pop_back();
}

void stop_anim_sounds(cocpit_vehicle* v, i_audioman* audioman)
{
    for (const anim_sound& sound : v->anim_sounds)
        if (sound.sound != -1)
            audioman->stop(sound.sound);
    v->anim_sounds.clear();
    // The registrations go but the states stay, so what was open still counts as open.
    for (anim_condition& c : v->anim_conditions)
        c.sound = -1;
}

void update_anim_sounds(cocpit_vehicle* v, const anim_services& s)
{
    if (v->bind_state == 0)
        return;
    // Compacts in place: records to keep move down to slot kept, which is never ahead of i, so
    // nothing unread is overwritten. Of A, B and C with B finished, C moves to slot 1 and one
    // record is popped.
    u32 kept = 0;
    for (u32 i = 0; i < v->anim_sounds.size(); ++i) {
        const anim_sound sound = v->anim_sounds[i];
        // Above 1, bind_state is a countdown during which is_playing is not asked. At 2 this call
        // keeps all the sounds and lowers it to 1; the next call starts dropping those that have
        // ended.
        if (v->bind_state == 1 && !s.audioman->is_playing(sound.sound))
            continue;
        const node_ref node = cockpit_node(*v, sound.mesh_select, sound.node);
        // A sound whose node is missing stays in the list and is left at its last position.
        if (node) {
            float pos[4];
            world_position(s.gobjects, node, pos);
            for (int c = 0; c < 4; ++c)
                pos[c] += sound.offset[c];
            s.audioman->set_position(sound.sound, pos, zero_vector);
        }
        v->anim_sounds[kept++] = sound;
    }
    while (v->anim_sounds.size() > kept)
        v->anim_sounds.pop_back();
    if (v->bind_state > 1)
        --v->bind_state;
}

} // namespace cockpit
