#include "cockpit/state/loaded_checks.h"

#include <algorithm>

namespace cockpit {

namespace {

class checker {
public:
    explicit checker(base::h_state_buf* in) : in_(in) {}

    // An index into count things, or none (-1, or all bits set in an unsigned field).
    template <class T> void index_or_none(T* value, u32 count)
    {
        const i64 v = *value == static_cast<T>(-1) ? -1 : static_cast<i64>(*value);
        if (v < -1 || v >= static_cast<i64>(count))
            fail(value, static_cast<T>(-1));
    }
    // An index into count things (the first one when it names nothing).
    template <class T> void index(T* value, u32 count)
    {
        if (static_cast<i64>(*value) < 0 || static_cast<i64>(*value) >= static_cast<i64>(count))
            fail(value, static_cast<T>(0));
    }
    // An outside id, -1 none.
    void id(i32* value)
    {
        if (*value < -1)
            fail(value, -1);
    }
    // A node of a mesh with count nodes (none_u32: not known), -1 none.
    void node(i32* value, u32 count)
    {
        id(value);
        if (*value >= 0 && count != none_u32 && static_cast<u32>(*value) >= count)
            fail(value, -1);
    }
    template <class T> void fail(T* value, T replacement)
    {
        *value = replacement;
        ++in_->errors;
    }
    void count_mismatch() { ++in_->errors; }

private:
    base::h_state_buf* in_;
};

void check_view(checker& c, cocpit_view* view, u32 devices, const mesh_nodes& nodes)
{
    c.index_or_none(&view->device, devices);
    c.node(&view->node, nodes.of_cockpit(static_cast<u32>(view->mesh_index)));
    // A mesh index past the four cockpit meshes is none, as the device row that gave it says.
    c.index(&view->view_kind, sight_list_count);
}

void check_place(checker& c, cocpit_place* r, u32 devices, const mesh_nodes& nodes)
{
    for (cocpit_view& view : r->views)
        check_view(c, &view, devices, nodes);
    for (u32 k = 0; k < sight_list_count; ++k) {
        for (cocpit_view& view : r->sight_lists[k])
            check_view(c, &view, devices, nodes);
        const u32 views = r->sight_lists[k].size();
        c.index(&r->sight_selected[k], views ? views : 1);
    }
    c.index(&r->view_slot, fixed_view_count);
    c.index(&r->view_kind, sight_list_count);
    c.index_or_none(&r->current_ammo, 4);
    for (i32& node : r->periscope_nodes)
        c.node(&node, nodes.of_cockpit(static_cast<u32>(r->periscope_mesh)));
    // A periscope mesh past the four cockpit meshes is none, as the place's "pmesh" says.
}

// Records that pair with the description's rows one for one: instruments and lamps.
template <class T> void match_rows(checker& c, base::h_array<T>* records, u32 rows)
{
    if (records->size() != rows) {
        c.count_mismatch();
        records->resize(rows);
    }
}

// The conditions must reach every condition that a track's first key names.
void check_conditions(checker& c, cocpit_vehicle* v, const cocpit_desc_body& desc)
{
    u32 largest = 0;
    for (const anim_record& anim : desc.anims)
        for (const anim_track& track : anim.tracks)
            if (!track.keys.empty())
                largest = std::max(largest, track.keys[0].condition);
    if (largest > 0 && v->anim_conditions.size() <= largest) {
        c.count_mismatch();
        v->anim_conditions.resize(largest + 1);
    }
}

void check_animations(checker& c, cocpit_vehicle* v, const cocpit_desc_body* desc, const mesh_nodes& nodes)
{
    if (desc)
        check_conditions(c, v, *desc);
    const std::size_t anims = desc ? desc->anims.size() : 0;
    if (v->anim_states.size() != anims) {
        c.count_mismatch();
        v->anim_states.assign(anims, anim_state{});
    }
    for (std::size_t a = 0; a < anims; ++a) {
        const std::vector<anim_track>& tracks = desc->anims[a].tracks;
        anim_state& state = v->anim_states[a];
        if (state.instances.size() != tracks.size()) {
            c.count_mismatch();
            state.instances.assign(nullptr, nullptr);
            state.instances.resize(static_cast<u32>(tracks.size()), anim_track_instance{});
            state.time = -1.0f;
        }
        for (u32 t = 0; t < state.instances.size(); ++t) {
            anim_track_instance& instance = state.instances[t];
            const u32 keys = tracks[t].keys.size();
            c.index(&instance.previous_key, keys ? keys : 1);
            c.index(&instance.search_start, keys ? keys : 1);
            c.node(&instance.node, nodes.of_cockpit(tracks[t].mesh_select));
            c.index(&instance.condition, v->anim_conditions.size() ? v->anim_conditions.size() : 1);
        }
    }
    // A sound's mesh selector comes from its track's row: past the four cockpit meshes it names
    // none, as there, so every value is sound.
    for (anim_sound& sound : v->anim_sounds)
        c.node(&sound.node, nodes.of_cockpit(sound.mesh_select));
}

} // namespace

void check_vehicle(base::h_state_buf* in, cocpit_vehicle* v, const cocpit_desc_body* desc, const mesh_nodes& nodes)
{
    checker c(in);
    if (!desc) {
        // A vehicle without a description is never bound; its place stays unset.
        v->current_place = -1;
    } else {
        c.index(&v->current_place, crew_place_count);
        match_rows(c, &v->instruments, desc->instruments.size());
        match_rows(c, &v->lamps, desc->lamps.size());
        if (v->devices.size() != desc->devices.size()) {
            c.count_mismatch();
            v->devices = desc->devices;
        }
    }

    const u32 devices = v->devices.size();
    for (cocpit_place& r : v->places)
        check_place(c, &r, devices, nodes);
    for (cocpit_device& d : v->devices) {
        c.index(&d.place, crew_place_count);
        c.index(&d.view_index, fixed_view_count);
        c.index(&d.view_kind, sight_list_count);
    }
    // Instruments and lamps pair with the description's rows, which name their meshes.
    for (u32 i = 0; i < v->instruments.size(); ++i) {
        instrument& ins = v->instruments[i];
        if (ins.node_count > 8)
            c.fail(&ins.node_count, 0u);
        c.index_or_none(&ins.lamp_a, v->lamps.size());
        c.index_or_none(&ins.lamp_b, v->lamps.size());
        const u32 count = desc ? nodes.of_cockpit(desc->instruments[i].mesh_index) : none_u32;
        for (i32& node : ins.nodes)
            c.node(&node, count);
    }
    for (node_link& link : v->node_links) {
        c.index(&link.mesh_index, cockpit_mesh_count);
        c.node(&link.cockpit_node, nodes.of_cockpit(link.mesh_index));
        c.node(&link.vehicle_node, nodes.own);
    }
    for (hidden_node& h : v->hidden_nodes)
        c.node(&h.node, nodes.of_selected(h.mesh_select));
    for (u32 i = 0; i < v->lamps.size(); ++i)
        c.node(&v->lamps[i].node, desc ? nodes.of_cockpit(desc->lamps[i].mesh_index) : none_u32);
    for (addin& a : v->addins)
        c.node(&a.node, nodes.of_cockpit(a.mesh_index));
    for (i32& id : v->crew_ids)
        c.id(&id);
    check_animations(c, v, desc, nodes);
    c.index(&v->aim_mode, 3);
}

} // namespace cockpit
