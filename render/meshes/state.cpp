// "save", "load" and "loaded": the catalogue's bookkeeping, the whole matrix cache and every
// instance's node array. Images are not saved; "loaded" loads the sources that restored instances
// need. A load is read whole and checked before anything changes: a damaged stream counts an error
// and leaves the manager as it was. Two values that a sound save of another run or another setting
// can hold are mended without an error: a material id that the material library does not hold
// (an automatic material not made yet in this run) becomes "none", and a catalogue room that the
// saved catalogue does not account for gives way to the manager's own.
//
// Material ids are references: a restored instance holds one on each id that the library holds,
// and the instances that a load frees or overwrites give theirs back.
#include <cstring>
#include <vector>

#include "core/state.h"
#include "render/meshes/mesh_manager.h"

namespace render {

namespace {

// Writing.

void put(std::vector<char>* out, u32 v)
{
    base::write_value(out, v);
}

void put_ids(std::vector<char>* out, const base::h_array<u32>& ids)
{
    put(out, ids.capacity());
    put(out, ids.size());
    base::write_bytes(out, ids.data(), ids.size() * 4);
}

template <class Item> void put_pool_header(std::vector<char>* out, base::h_index_pool<Item>& pool)
{
    put(out, pool.items().capacity());
    put(out, pool.item_count());
    put(out, pool.live_count());
    put_ids(out, pool.live_ids());
    put_ids(out, pool.free_ids());
}

template <class T> void put_owned(std::vector<char>* out, const s_owned_array<T>& a)
{
    put(out, a.capacity);
    put(out, a.count);
    base::write_bytes(out, a.data, a.count * sizeof(T));
}

// Reading: every count is checked against the bytes left before anything is allocated.

class stream_reader {
public:
    explicit stream_reader(base::h_state_buf* in) : in_(in) {}

    u32 word()
    {
        u32 v = 0;
        base::read_value(in_, &v);
        return v;
    }

    // capacity, count, then count elements of element bytes each.
    bool array(u32 element, std::vector<u8>* out, u32* count_out = nullptr)
    {
        const u32 capacity = word();
        const u32 count = word();
        if (capacity < count || count > in_->remaining() / element)
            return fail();
        out->resize(std::size_t{count} * element);
        base::read_bytes(in_, out->data(), count * element);
        if (count_out)
            *count_out = count;
        return true;
    }

    bool ids(std::vector<u32>* out)
    {
        std::vector<u8> bytes;
        u32 count = 0;
        if (!array(4, &bytes, &count))
            return false;
        out->resize(count);
        std::memcpy(out->data(), bytes.data(), bytes.size());
        return true;
    }

    bool fail()
    {
        failed_ = true;
        return false;
    }
    bool failed() const { return failed_; }
    u32 remaining() const { return in_->remaining(); }
    bool read(void* out, u32 bytes) { return base::read_bytes(in_, out, bytes); }

private:
    base::h_state_buf* in_;
    bool failed_ = false;
};

// A pool as saved: its ids must split 0 .. count - 1 between the live and the free list.
struct s_saved_pool {
    u32 capacity = 0;
    u32 count = 0;
    std::vector<u32> live;
    std::vector<u32> free;
    std::vector<u8> is_live; // per id

    bool read(stream_reader* in)
    {
        capacity = in->word();
        count = in->word();
        const u32 live_count = in->word();
        if (!in->ids(&live) || !in->ids(&free))
            return false;
        if (live_count != live.size() || u64{live.size()} + free.size() != count || capacity < count)
            return in->fail();
        std::vector<u8> seen(count, 0);
        is_live.assign(count, 0);
        for (u32 id : live) {
            if (id >= count || seen[id]++)
                return in->fail();
            is_live[id] = 1;
        }
        for (u32 id : free) {
            if (id >= count || seen[id]++)
                return in->fail();
        }
        return true;
    }

    bool live_id(u32 id) const { return id < count && is_live[id]; }
};

base::h_array<u32> to_array(const std::vector<u32>& ids)
{
    base::h_array<u32> out;
    out.assign(ids.data(), ids.data() + ids.size());
    return out;
}

struct s_saved_instance {
    std::vector<u8> nodes;
    u32 node_count = 0;
    u32 source = none_u32;
    std::vector<u32> materials;
};

// The index in pool of the text that previous holds at index: the same index when pool holds the
// same text there, else the text added to pool.
u32 carry_string(const base::h_strlist& previous, u32 index, base::h_strlist* pool)
{
    if (index == none_u32)
        return none_u32;
    const char* text = previous.get(index);
    if (index < pool->count() && std::strcmp(pool->get(index), text) == 0)
        return index;
    return pool->add(text);
}

// The handles of a restored node array name live cache entries, each at most once; world handles
// always own one.
bool handles_sound(const std::vector<u8>& nodes_bytes, u32 node_count, const s_saved_pool& matrices,
                   std::vector<u8>* owned)
{
    const auto* nodes = reinterpret_cast<const s_gobj_node*>(nodes_bytes.data());
    auto own = [&](matrix_handle h) {
        if (!owns_entry(h))
            return true;
        const u32 id = h & matrix_handles::index_mask;
        return matrices.live_id(id) && (*owned)[id]++ == 0;
    };
    for (u32 i = 0; i < node_count; ++i) {
        const s_gobj_node& n = nodes[i];
        if (!owns_entry(n.world) || !own(n.world) || !own(n.base) || !own(n.user))
            return false;
        for (u32 p = 0; p < n.part_count; ++p) {
            if (!own(n.parts[p].matrix))
                return false;
        }
    }
    return true;
}

// The library counts references in the record that it lends; a restored material is held as
// find_equal_material held it when the instance made it. False when the library does not hold id.
bool hold_material(i_matlib* matlib, u32 id)
{
    s_material* material = matlib->get_material(id);
    if (!material)
        return false;
    ++material->references;
    return true;
}

} // namespace

void mesh_manager::on_save(base::h_mes_save* msg)
{
    std::vector<char>* out = msg->out;
    base::save_state(out, this);

    put(out, strings_.count());
    for (u32 i = 0; i < strings_.count(); ++i)
        put(out, *strings_.offset_ptr(i));
    const u32 chars = strings_.empty() ? 0
                                       : *strings_.offset_ptr(strings_.count() - 1) +
                                             static_cast<u32>(std::strlen(strings_.get(strings_.count() - 1))) + 1;
    put(out, chars);
    if (chars)
        base::write_bytes(out, strings_.get(0), chars);

    put_pool_header(out, matrices_.pool());
    for (u32 id : matrices_.pool().live_ids())
        base::write_bytes(out, &matrices_.pool()[id], sizeof(base::mat4));

    put_pool_header(out, sources_);
    for (u32 id : sources_.live_ids())
        put(out, sources_[id].refs);

    put_pool_header(out, instances_);
    for (u32 id : instances_.live_ids()) {
        const s_gobj_instance& instance = instances_[id];
        put_owned(out, instance.nodes);
        put(out, instance.node_count);
        put(out, instance.source);
        put_owned(out, instance.materials);
    }

    put(out, hit_scratch_.capacity());
    put(out, hit_scratch_.size());
    base::write_bytes(out, hit_scratch_.data(), hit_scratch_.size() * sizeof(s_triangle_hit));
}

void mesh_manager::on_load(base::h_mes_load* msg)
{
    base::h_state_buf* in = msg->in;
    const u32 errors_before = in->errors;
    const u32 counter = unique_counter_, reserve = reserve_;
    const fixed_string variant = name_variant_;
    base::load_state(in, this);
    name_variant_.assign(std::string(name_variant_.text, strnlen(name_variant_.text, fixed_string::longest)).c_str());

    stream_reader r(in);
    // The string pool: strings back to back, each offset just past the previous string.
    std::vector<u32> offsets(0);
    std::vector<u8> chars;
    const u32 string_count = r.word();
    bool sound = string_count <= r.remaining() / 4;
    if (sound) {
        offsets.resize(string_count);
        r.read(offsets.data(), string_count * 4);
        const u32 char_count = r.word();
        sound = char_count <= r.remaining();
        if (sound) {
            chars.resize(char_count);
            r.read(chars.data(), char_count);
            u32 expected = 0;
            for (u32 i = 0; sound && i < string_count; ++i) {
                sound = offsets[i] == expected && expected < char_count;
                const void* nul = sound ? std::memchr(chars.data() + expected, 0, char_count - expected) : nullptr;
                sound = nul != nullptr;
                if (sound)
                    expected = static_cast<u32>(static_cast<const u8*>(nul) - chars.data()) + 1;
            }
            sound = sound && expected == char_count;
        }
    }

    s_saved_pool matrices;
    std::vector<u8> matrix_bytes;
    sound = sound && matrices.read(&r) && matrices.live.size() <= r.remaining() / sizeof(base::mat4);
    if (sound) {
        matrix_bytes.resize(matrices.live.size() * sizeof(base::mat4));
        r.read(matrix_bytes.data(), static_cast<u32>(matrix_bytes.size()));
    }

    s_saved_pool sources;
    std::vector<u32> refs;
    sound = sound && sources.read(&r) && sources.live.size() <= r.remaining() / 4;
    if (sound) {
        refs.resize(sources.live.size());
        r.read(refs.data(), static_cast<u32>(refs.size() * 4));
    }
    // "generate" reserves this much room beyond the catalogue. A saved value other than the
    // manager's own is taken only when it asks no more room than the saved catalogue has records.
    if (sound && reserve_ != reserve && reserve_ > sources.count)
        reserve_ = reserve;

    s_saved_pool instances;
    std::vector<s_saved_instance> saved(0);
    sound = sound && instances.read(&r);
    // Sized by counts that the checks above have bound to the stream's contents.
    std::vector<u8> owned(sound ? matrices.count : 0, 0);
    std::vector<u32> users(sound ? sources.count : 0, 0);
    for (u32 i = 0; sound && i < instances.live.size(); ++i) {
        s_saved_instance s;
        u32 node_bytes = 0;
        sound = r.array(1, &s.nodes, &node_bytes);
        s.node_count = r.word();
        s.source = r.word();
        sound = sound && r.ids(&s.materials) && u64{s.node_count} * node_size == node_bytes &&
                sources.live_id(s.source) &&
                nodes_sound(reinterpret_cast<const s_gobj_node*>(s.nodes.data()), s.node_count) &&
                handles_sound(s.nodes, s.node_count, matrices, &owned);
        if (sound)
            ++users[s.source];
        saved.push_back(std::move(s));
    }
    // Every source counts exactly the restored instances that use it.
    for (u32 i = 0; sound && i < sources.live.size(); ++i)
        sound = refs[i] == users[sources.live[i]];
    std::vector<u8> scratch;
    sound = sound && r.array(sizeof(s_triangle_hit), &scratch);

    if (!sound || r.failed()) {
        if (in->errors == errors_before)
            ++in->errors;
        unique_counter_ = counter;
        reserve_ = reserve;
        name_variant_ = variant;
        return;
    }

    // Material references: the restored ones are taken before the replaced instances give theirs
    // back, so that a material that both use stays in the library.
    if (matlib_) {
        for (s_saved_instance& s : saved) {
            for (u32& id : s.materials) {
                if (id != none_u32 && !hold_material(matlib_, id))
                    id = none_u32;
            }
        }
        for (u32 id : instances_.live_ids())
            give_back_materials(instances_[id]);
    }

    // The string pool. Sources that stay live keep their own names and paths.
    const base::h_strlist previous = strings_;
    strings_.clear();
    for (u32 i = 0; i < string_count; ++i)
        strings_.add(reinterpret_cast<const char*>(chars.data()) + offsets[i]);

    // The matrix cache, whole.
    base::h_index_pool<base::mat4>& pool = matrices_.pool();
    pool.items().resize(matrices.count);
    for (u32 i = 0; i < matrices.live.size(); ++i)
        std::memcpy(&pool[matrices.live[i]], matrix_bytes.data() + i * sizeof(base::mat4), sizeof(base::mat4));
    pool.restore_ids(to_array(matrices.live), to_array(matrices.free));

    // The catalogue: records live on both sides stay, new ones are empty, dropped ones and those
    // that no restored instance uses unload.
    const u32 old_sources = sources_.item_count();
    std::vector<u8> was_live_source(old_sources, 0);
    for (u32 id : sources_.live_ids())
        was_live_source[id] = 1;
    for (u32 id = 0; id < old_sources; ++id) {
        if (was_live_source[id] && !sources.live_id(id))
            unload_source(&sources_[id]);
    }
    sources_.items().resize(sources.count);
    for (u32 i = 0; i < sources.live.size(); ++i) {
        const u32 id = sources.live[i];
        s_gobj_source& source = sources_[id];
        if (id >= old_sources || !was_live_source[id]) {
            s_gobj_source empty{};
            empty.name = empty.path = empty.entry = none_u32;
            source = empty;
        } else {
            const u32 name = carry_string(previous, source.name, &strings_);
            source.path = source.path == source.name ? name : carry_string(previous, source.path, &strings_);
            source.name = name;
            if (refs[i] == 0)
                unload_source(&source);
        }
        source.refs = refs[i];
    }
    sources_.restore_ids(to_array(sources.live), to_array(sources.free));

    // The instances, the same way; the ready flag stays with records live on both sides.
    const u32 old_instances = instances_.item_count();
    std::vector<u8> was_live_instance(old_instances, 0);
    for (u32 id : instances_.live_ids())
        was_live_instance[id] = 1;
    for (u32 id = 0; id < old_instances; ++id) {
        if (was_live_instance[id])
            free_instance_arrays(&instances_[id]);
    }
    instances_.items().resize(instances.count);
    for (u32 i = 0; i < instances.live.size(); ++i) {
        const u32 id = instances.live[i];
        const bool kept = id < old_instances && was_live_instance[id];
        s_gobj_instance& record = instances_[id];
        const u8 ready = kept ? record.ready : 0;
        record = s_gobj_instance{};
        const s_saved_instance& s = saved[i];
        owned_resize(&record.nodes, static_cast<u32>(s.nodes.size()));
        if (!s.nodes.empty())
            std::memcpy(record.nodes.data, s.nodes.data(), s.nodes.size());
        record.node_count = s.node_count;
        record.source = s.source;
        owned_resize(&record.materials, static_cast<u32>(s.materials.size()));
        if (!s.materials.empty())
            std::memcpy(record.materials.data, s.materials.data(), s.materials.size() * 4);
        record.ready = ready;
    }
    for (u32 id : instances.free) {
        instances_[id] = s_gobj_instance{};
        instances_[id].source = none_u32;
    }
    instances_.restore_ids(to_array(instances.live), to_array(instances.free));
    hit_scratch_.clear();
    load_pending_ = 1;
}

void mesh_manager::on_loaded(base::h_message*)
{
    if (!load_pending_)
        return;
    load_pending_ = 0;
    for (u32 id : instances_.live_ids()) {
        s_gobj_instance& instance = instances_[id];
        if (sources_[instance.source].view.empty())
            load_source(instance.source);
        instance.ready = 1;
    }
}

} // namespace render
