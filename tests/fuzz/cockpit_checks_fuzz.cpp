// The cockpit's checks after loading a saved game, over a vehicle record and a description whose
// counts and words come from the input, as a damaged stream leaves them. Afterwards every index
// names something (or none where none is allowed), and a second check finds nothing to mend. The
// stream readers themselves (the cockpit's, the mesh manager's, the objects' state layouts) reach
// the object manager and stay with their cut-and-overwrite tests under Wine.
#include <cstring>
#include <type_traits>

#include "cockpit/state/loaded_checks.h"
#include "tests/fuzz/input.h"

namespace {

// The input as a run of small counts and raw records; past its end everything reads as zero.
class byte_source {
public:
    explicit byte_source(const fuzz::input& in) : in_(in) {}

    template <class T> void fill(T* record)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memset(static_cast<void*>(record), 0, sizeof *record);
        const std::size_t n = in_.size() - at_ < sizeof *record ? in_.size() - at_ : sizeof *record;
        std::memcpy(static_cast<void*>(record), in_.data() + at_, n);
        at_ += n;
    }
    u32 count(u32 limit)
    {
        u8 c = 0;
        fill(&c);
        return c % (limit + 1);
    }
    template <class T> void fill_array(base::h_array<T>* records, u32 limit)
    {
        records->resize(count(limit));
        for (T& r : *records)
            fill(&r);
    }

private:
    const fuzz::input& in_;
    std::size_t at_ = 0;
};

void fill_description(byte_source& bytes, cocpit_desc_body* desc)
{
    desc->instruments.resize(bytes.count(4));
    desc->lamps.resize(bytes.count(4));
    bytes.fill_array(&desc->devices, 4);
    desc->anims.resize(bytes.count(2));
    for (anim_record& anim : desc->anims) {
        anim.tracks.resize(bytes.count(2));
        for (anim_track& track : anim.tracks) {
            track.keys.resize(bytes.count(3));
            for (anim_key& key : track.keys) {
                key = anim_key{};
                bytes.fill(&key.condition);
                key.condition %= 1024; // the description's own bound
            }
        }
    }
}

void fill_vehicle(byte_source& bytes, cocpit_vehicle* v)
{
    bytes.fill(&v->current_place);
    bytes.fill(&v->aim_mode);
    for (cocpit_place& place : v->places) {
        for (cocpit_view& view : place.views)
            bytes.fill(&view);
        for (u32 k = 0; k < sight_list_count; ++k) {
            bytes.fill_array(&place.sight_lists[k], 3);
            bytes.fill(&place.sight_selected[k]);
        }
        bytes.fill(&place.view_slot);
        bytes.fill(&place.view_kind);
        bytes.fill(&place.current_ammo);
        bytes.fill(&place.periscope_nodes);
        bytes.fill(&place.periscope_mesh);
    }
    bytes.fill_array(&v->devices, 4);
    bytes.fill_array(&v->instruments, 4);
    bytes.fill_array(&v->lamps, 4);
    bytes.fill_array(&v->node_links, 4);
    bytes.fill_array(&v->hidden_nodes, 4);
    bytes.fill(&v->crew_ids);
    bytes.fill_array(&v->anim_conditions, 4);
    bytes.fill_array(&v->anim_sounds, 3);
    v->anim_states.resize(bytes.count(2));
    for (anim_state& state : v->anim_states) {
        bytes.fill(&state.time);
        bytes.fill_array(&state.instances, 3);
    }
}

bool view_sound(const cocpit_view& view, u32 devices)
{
    // A mesh index past the four cockpit meshes means none, so any value of it is sound.
    return view.device >= -1 && view.device < static_cast<i32>(devices) && view.node >= -1 &&
           view.view_kind < sight_list_count;
}

void expect_sound(const cocpit_vehicle& v, const cocpit_desc_body* desc)
{
    const u32 devices = v.devices.size();
    if (desc) {
        FUZZ_EXPECT(v.current_place >= 0 && v.current_place < static_cast<i32>(crew_place_count));
        FUZZ_EXPECT(v.instruments.size() == desc->instruments.size() && v.lamps.size() == desc->lamps.size());
        FUZZ_EXPECT(devices == desc->devices.size() && v.anim_states.size() == desc->anims.size());
    } else {
        FUZZ_EXPECT(v.current_place == -1);
    }
    for (const cocpit_place& place : v.places) {
        for (const cocpit_view& view : place.views)
            FUZZ_EXPECT(view_sound(view, devices));
        for (u32 k = 0; k < sight_list_count; ++k) {
            for (const cocpit_view& view : place.sight_lists[k])
                FUZZ_EXPECT(view_sound(view, devices));
            const u32 views = place.sight_lists[k].size();
            FUZZ_EXPECT(place.sight_selected[k] >= 0 && place.sight_selected[k] < static_cast<i32>(views ? views : 1));
        }
        FUZZ_EXPECT(place.view_slot < fixed_view_count && place.view_kind < sight_list_count);
        FUZZ_EXPECT(place.current_ammo >= -1 && place.current_ammo < 4);
    }
    for (const cocpit_device& d : v.devices)
        FUZZ_EXPECT(d.place < crew_place_count && d.view_index < fixed_view_count && d.view_kind < sight_list_count);
    for (const instrument& ins : v.instruments) {
        FUZZ_EXPECT(ins.node_count <= 8);
        FUZZ_EXPECT(ins.lamp_a >= -1 && ins.lamp_a < static_cast<i32>(v.lamps.size()));
        FUZZ_EXPECT(ins.lamp_b >= -1 && ins.lamp_b < static_cast<i32>(v.lamps.size()));
    }
    for (const node_link& link : v.node_links)
        FUZZ_EXPECT(link.mesh_index < cockpit_mesh_count);
    for (std::size_t a = 0; desc && a < v.anim_states.size(); ++a) {
        FUZZ_EXPECT(v.anim_states[a].instances.size() == desc->anims[a].tracks.size());
        for (u32 t = 0; t < v.anim_states[a].instances.size(); ++t) {
            const anim_track_instance& instance = v.anim_states[a].instances[t];
            const u32 keys = desc->anims[a].tracks[t].keys.size();
            FUZZ_EXPECT(instance.previous_key < (keys ? keys : 1) && instance.search_start < (keys ? keys : 1));
            FUZZ_EXPECT(instance.condition < (v.anim_conditions.size() ? v.anim_conditions.size() : 1));
            // What the animation tick takes from the track's first key lies inside the conditions.
            if (keys)
                FUZZ_EXPECT(desc->anims[a].tracks[t].keys[0].condition == 0 ||
                            desc->anims[a].tracks[t].keys[0].condition < v.anim_conditions.size());
        }
    }
    FUZZ_EXPECT(v.aim_mode < 3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size)
{
    const fuzz::input in(data, size);
    byte_source bytes(in);
    u8 with_desc = 0;
    bytes.fill(&with_desc);
    cocpit_desc_body desc;
    fill_description(bytes, &desc);
    cocpit_vehicle v;
    fill_vehicle(bytes, &v);

    // The node counts that "generate" noted for the meshes, small so that ids reach past them.
    cockpit::mesh_nodes nodes;
    for (u32& count : nodes.cockpit)
        count = bytes.count(16);
    nodes.own = bytes.count(16);

    const cocpit_desc_body* d = with_desc & 1 ? &desc : nullptr;
    base::h_state_buf stream;
    cockpit::check_vehicle(&stream, &v, d, nodes);
    expect_sound(v, d);
    base::h_state_buf again;
    cockpit::check_vehicle(&again, &v, d, nodes);
    FUZZ_EXPECT(again.errors == 0); // a checked record is sound as it stands
    return 0;
}
