/*
 * Writes and reads the cockpit's saved state through one field list: transfer_vehicle and
 * transfer_place call the same operations on a stream_writer or a stream_reader. Nothing in the
 * stream names a field, so position alone gives a value its meaning. The reader compares each
 * element count with the bytes left before it resizes, adds to the buffer's error count and goes
 * on. After each vehicle, read_state has the record checked against its description and node
 * counts.
 */
#include "cockpit/state/stream.h"

#include <algorithm>
#include <cstring>

#include "api/outside/unit.h"
#include "cockpit/state/loaded_checks.h"
#include "cockpit/state/stored_device.h"
#include "cockpit/vehicle/target_list.h"
#include "core/objman.h"

namespace cockpit {

namespace {

// The two directions of the stream share one field list (transfer_place, transfer_vehicle); each
// direction is a class with the same operations.
class stream_writer {
public:
    explicit stream_writer(std::vector<char>* out) : out_(out) {}

    // The size of T is part of the format, so callers cast the size_t results of std::vector to
    // u32 before they pass them here.
    template <class T> void value(const T& v) { base::write_bytes(out_, &v, sizeof v); }

    // A null pointer is written as 0, which the reader turns back into null without asking the
    // object manager.
    template <class T> void object(T* const& p)
    {
        const base::i_object* o = p;
        value(o ? o->creation_index() : 0u);
    }

    template <class T> void array(const base::h_array<T>& a)
    {
        // Capacity goes before size; the reader takes the two words in the same order.
        value(a.capacity());
        value(a.size());
        base::write_bytes(out_, a.data(), a.size() * sizeof(T));
    }

    void devices(const base::h_array<cocpit_device>& a)
    {
        value(a.capacity());
        value(a.size());
        for (const cocpit_device& d : a)
            value(to_stored(d));
    }

    void anim_states(const std::vector<anim_state>& states)
    {
        value(static_cast<u32>(states.capacity()));
        value(static_cast<u32>(states.size()));
        for (const anim_state& s : states) {
            value(s.sound_offset);
            value(s.time);
            array(s.instances);
        }
    }

    void targets(const target_list& list)
    {
        value(list.size());
        for (const target_entry& e : list) {
            value(e.unit_id);
            value(e.value);
            value(e.word);
            object(e.target);
        }
    }

    // Writing needs no description. The empty operation lets transfer_vehicle make the same call
    // on either class.
    void set_description(i32) {}

private:
    std::vector<char>* out_;
};

class stream_reader {
public:
    stream_reader(base::h_state_buf* in, const desc_table& descs, i_objman* objman)
        : in_(in), descs_(descs), objman_(objman)
    {
    }

    template <class T> void value(T& v) { base::read_bytes(in_, &v, sizeof v); }

    u32 word()
    {
        u32 w = 0;
        value(w);
        return w;
    }

    // An id of 0 or a null objman gives null, and the dynamic_cast does the same for an id that
    // belongs to an object of another type.
    template <class T> void object(T*& p)
    {
        const u32 id = word();
        base::i_object* o = id && objman_ ? objman_->get_object_by_index(id) : nullptr;
        p = dynamic_cast<T*>(o);
    }

    template <class T> void array(base::h_array<T>& a)
    {
        const u32 capacity = word();
        const u32 count = word();
        // With 100 bytes left, a count of 30 four-byte elements would need 120: the array is
        // emptied, one error is counted and reading goes on right after the two words.
        if (!counted_bytes_left(count, sizeof(T))) {
            a.clear();
            return;
        }
        // A capacity is only a hint; one that the stream could not fill is not reserved.
        if (plausible(capacity, sizeof(T)))
            a.reserve_exact(capacity);
        a.resize(count);
        if (count)
            base::read_bytes(in_, a.data(), count * static_cast<u32>(sizeof(T)));
    }

    void devices(base::h_array<cocpit_device>& a)
    {
        const u32 capacity = word();
        const u32 count = word();
        if (!counted_bytes_left(count, sizeof(stored_device))) {
            a.clear();
            return;
        }
        if (plausible(capacity, sizeof(stored_device)))
            a.reserve_exact(capacity);
        a.resize(count);
        // desc_ was set when desc_index was read, earlier in the same vehicle. Without a
        // description, or for a device past the end of its device list, from_stored gets null.
        const base::h_array<cocpit_device>* strings = desc_ ? &desc_->devices : nullptr;
        for (u32 i = 0; i < count; ++i) {
            stored_device s;
            value(s);
            a[i] = from_stored(s, strings && i < strings->size() ? &(*strings)[i] : nullptr);
        }
    }

    void anim_states(std::vector<anim_state>& states)
    {
        // The least that one state takes: its two plain values and the two words that head an
        // empty instances array, 28 bytes in all. The instances themselves are checked by array()
        // for each state.
        constexpr u32 least_bytes = 16 + 4 + 8;
        const u32 capacity = word();
        const u32 count = word();
        if (!counted_bytes_left(count, least_bytes)) {
            states.clear();
            return;
        }
        if (capacity > states.capacity() && plausible(capacity, least_bytes))
            states.reserve(capacity);
        states.resize(count);
        for (anim_state& s : states) {
            value(s.sound_offset);
            value(s.time);
            array(s.instances);
        }
    }

    // The list becomes the saved one: what the crew saw in the game that played on since is
    // forgotten.
    void targets(target_list& list)
    {
        // Four words for each entry: unit id, value, word and the target's creation index.
        constexpr u32 entry_bytes = 16;
        list.clear();
        const u32 count = word();
        if (!counted_bytes_left(count, entry_bytes))
            return;
        for (u32 i = 0; i < count; ++i) {
            target_entry* e = find_or_insert_target(&list, word());
            value(e->value);
            value(e->word);
            object(e->target);
        }
    }

    // The description whose strings the devices take; an index outside the descriptions is none.
    void set_description(i32& desc_index)
    {
        // The value -1 means no description and is no error. With 3 descriptions, 0..2 pass, while
        // 3 or -2 becomes -1 and adds one error. The parameter is a reference, so the vehicle's
        // own desc_index is corrected too.
        if (desc_index < -1 || desc_index >= static_cast<i32>(descs_.size())) {
            desc_index = -1;
            ++in_->errors;
        }
        // This is replaced for every vehicle, including by null, so that no vehicle takes its
        // strings from the description of the one before.
        desc_ = desc_index >= 0 ? &descs_[static_cast<u32>(desc_index)].body : nullptr;
    }

    // count elements of at least element_bytes each fit in what is left; else one error.
    bool counted_bytes_left(u32 count, std::size_t element_bytes)
    {
        // The product is taken in 64 bits because it could wrap in 32: 0x10000001 elements of 16
        // bytes would come out as 16 and pass.
        if (static_cast<u64>(count) * element_bytes <= in_->remaining())
            return true;
        ++in_->errors;
        return false;
    }

    // The same test as counted_bytes_left but without an error, since a capacity that is too large
    // is just not used.
    bool plausible(u32 capacity, std::size_t element_bytes) const
    {
        return static_cast<u64>(capacity) * element_bytes <= in_->remaining();
    }

    base::h_state_buf* in() { return in_; }
    const cocpit_desc_body* description() const { return desc_; }

private:
    base::h_state_buf* in_;
    const desc_table& descs_;
    i_objman* objman_;
    const cocpit_desc_body* desc_ = nullptr;
};

// The order of these lines is the saved format. S is a stream_writer with a const record or a
// stream_reader with one to fill, so a field added, removed or moved here changes both directions
// at once and puts existing saves out of step.
template <class S, class P> void transfer_place(S& s, P& r)
{
    s.value(r.head);
    s.value(r.views);
    for (auto& list : r.sight_lists)
        s.array(list);
    s.value(r.sight_selected);
    s.value(r.view_slot);
    s.value(r.ammo);
    s.value(r.ammo_alt);
    s.value(r.ammo_alt_mask);
    s.value(r.ammo_weapon);
    s.value(r.weapons);
    s.value(r.periscope_nodes);
    s.value(r.periscope_mesh);
    s.value(r.current_ammo);
    s.value(r.pending_event);
    s.value(r.place_word);
    s.value(r.place_f1);
    s.value(r.place_f2);
    s.value(r.place_b1);
    s.value(r.place_b2);
    s.value(r.place_w1);
    s.value(r.place_w2);
    s.value(r.view_kind);
    s.value(r.optics_on);
    s.value(r.optics_latch);
    s.value(r.remembered_sight);
}

template <class S, class V> void transfer_vehicle(S& s, V& v)
{
    s.value(v.head_base);
    s.value(v.scene_handles);
    s.value(v.mesh_instances);
    s.value(v.own_mesh);
    s.object(v.unit);
    s.value(v.desc_index);
    // This has to come after desc_index and before the devices, whose strings are taken from the
    // description chosen here.
    s.set_description(v.desc_index);
    s.array(v.node_links);
    s.array(v.hidden_nodes);
    s.value(v.crew_mask);
    s.value(v.crew_mask_b);
    s.value(v.crew_mask_c);
    s.value(v.crew_value);
    s.value(v.alive_mask);
    s.value(v.out_mask);
    for (auto& member : v.crew)
        s.object(member);
    s.value(v.crew_ids);
    for (auto& place : v.places)
        transfer_place(s, place);
    s.array(v.instruments);
    s.value(v.aim_mode);
    s.value(v.range_estimate);
    s.value(v.range_timer_a);
    s.value(v.range_timer_b);
    s.value(v.gunner_override);
    s.value(v.commander_override);
    s.array(v.addins);
    s.value(v.engine_time);
    s.value(v.odometer);
    s.devices(v.devices);
    s.array(v.anim_conditions);
    s.anim_states(v.anim_states);
    s.array(v.lamps);
    s.value(v.interior_light);
    s.value(v.sight_value);
    s.array(v.anim_sounds);
    s.value(v.binocular_reticle);
    s.value(v.event_mask);
    s.value(v.event_timer);
    s.value(v.range_value);
    s.value(v.damage_report_step);
    s.value(v.control_values);
    s.value(v.current_place);
    s.value(v.tick_word);
    s.value(v.pass_value);
    s.value(v.turret_aligned);
    s.value(v.has_off_axis);
    s.value(v.can_act_cache);
    s.value(v.free_look);
    s.value(v.free_look_request);
    s.value(v.bind_state);
    s.value(v.has_arf);
    s.value(v.after_hit_mask);
    s.value(v.after_hit_value);
    s.value(v.after_hit_delay);
    s.value(v.order_said);
    s.value(v.after_hit_timer);
    s.value(v.report_interval);
    s.targets(v.observations);
    s.targets(v.spotted_list);
    s.targets(v.group_list);
    s.value(v.bind_value);
    s.value(v.crew_out_cache);
    s.value(v.head_extra);
    s.value(v.chatter_interval);
    s.value(v.marker_flag);
}

// The bytes of a vehicle whose arrays are all empty: no vehicle record is shorter.
u32 least_vehicle_bytes()
{
    // One empty vehicle is written and measured on the first call, so the bound follows
    // transfer_vehicle when its fields change.
    static const u32 bytes = [] {
        std::vector<char> out;
        stream_writer w(&out);
        cocpit_vehicle empty;
        // Entries in this list would add bytes and set the bound too high, so that a valid shorter
        // record could be refused.
        empty.observations = target_list{};
        transfer_vehicle(w, empty);
        return static_cast<u32>(out.size());
    }();
    return bytes;
}

} // namespace

void write_state(std::vector<char>* out, const cockpit_members& members, const std::vector<cocpit_vehicle>& vehicles)
{
    stream_writer w(out);
    save_members(out, members);
    // The two targets are pointers, so they go out as creation indexes after the member block,
    // which is copied as raw bytes and has no region for them.
    w.object(members.current_target);
    w.object(members.selected_target);
    w.value(static_cast<u32>(vehicles.capacity()));
    w.value(static_cast<u32>(vehicles.size()));
    for (const cocpit_vehicle& v : vehicles)
        transfer_vehicle(w, v);
}

void read_state(base::h_state_buf* in, cockpit_members* members, std::vector<cocpit_vehicle>* vehicles,
                const desc_table& descs, i_objman* objman, const mesh_node_table& nodes)
{
    stream_reader r(in, descs, objman);
    load_members(in, members);
    r.object(members->current_target);
    r.object(members->selected_target);

    const u32 capacity = r.word();
    u32 count = r.word();
    // A record never takes fewer bytes than an empty one; a stream cut inside the last record
    // still loads the records before the cut.
    if (count > in->remaining() / least_vehicle_bytes() + 1) {
        // With 1000 bytes left and a least record of 400, up to 1000 / 400 + 1 = 3 vehicles are
        // accepted, the last of them cut short; a count of 4 adds an error and loads none.
        ++in->errors;
        count = 0;
    }
    if (capacity > vehicles->capacity() && capacity <= in->remaining() / least_vehicle_bytes() + 1)
        vehicles->reserve(capacity);
    // Records already in the list are kept and read over, not built anew, so a field that
    // transfer_vehicle does not list keeps its earlier value.
    vehicles->resize(count);
    for (cocpit_vehicle& v : *vehicles) {
        // The whole record is read before it is checked: nodes.of looks up the desc_index and unit
        // just loaded, and r.description() is this vehicle's until the next one is read.
        transfer_vehicle(r, v);
        check_vehicle(in, &v, r.description(), nodes.of(v));
    }

    // Only a vehicle with a description and a unit can be current; its unit may be gone.
    const i32 current = members->current_vehicle;
    // The range is tested first, so that current is used as an index only when it lies inside the
    // list. A vehicle that fails is replaced by -1 without counting an error.
    if (current < 0 || current >= static_cast<i32>(count) || (*vehicles)[static_cast<u32>(current)].desc_index < 0 ||
        !(*vehicles)[static_cast<u32>(current)].unit)
        members->current_vehicle = -1;
}

} // namespace cockpit
