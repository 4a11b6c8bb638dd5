// The catalogue of mesh sources: built by "generate" from the loose files of every data folder and
// the archive entries of type "mesh", loaded on first use, unloaded with the last instance.
#include <share.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "api/shell/arcman.h"
#include "core/dirs.h"
#include "core/objman.h"
#include "render/meshes/mesh_manager.h"

namespace render {

namespace {

constexpr u32 name_chars = 256;

std::string file_title(const char* path)
{
    char title[name_chars] = "";
    if (_splitpath_s(path, nullptr, 0, nullptr, 0, title, sizeof title, nullptr, 0) != 0)
        title[0] = 0;
    return title;
}

// The whole file in a 16-byte aligned buffer; null when it cannot be read or is empty.
u8* read_whole_file(const char* path, u64* size)
{
    FILE* file = _fsopen(path, "rb", _SH_DENYNO);
    if (!file)
        return nullptr;
    u8* buffer = nullptr;
    if (_fseeki64(file, 0, SEEK_END) == 0) {
        const i64 length = _ftelli64(file);
        if (length > 0 && static_cast<u64>(length) <= SIZE_MAX && _fseeki64(file, 0, SEEK_SET) == 0) {
            buffer = static_cast<u8*>(base::aligned_alloc_nothrow(static_cast<std::size_t>(length)));
            if (buffer &&
                std::fread(buffer, 1, static_cast<std::size_t>(length), file) != static_cast<std::size_t>(length)) {
                base::aligned_free(buffer);
                buffer = nullptr;
            }
            *size = static_cast<u64>(length);
        }
    }
    std::fclose(file);
    return buffer;
}

} // namespace

u32 mesh_manager::find_source_by_name(const char* name) const
{
    const base::h_array<u32>& live = sources_.live_ids();
    for (u32 i = 0; i < live.size(); ++i) {
        const s_gobj_source& s = sources_[live[i]];
        if (s.name != none_u32 && std::strcmp(strings_.get(s.name), name) == 0)
            return live[i];
    }
    return none_u32;
}

bool mesh_manager::has_source(const char* name)
{
    return name && find_source_by_name(name) != none_u32;
}

u32 mesh_manager::add_source(u32 name, u32 path, fmap::h_resmap* archive, u32 entry)
{
    s_gobj_source s{};
    s.name = name;
    s.path = path;
    s.archive = archive;
    s.entry = entry;
    return sources_.add(s);
}

void mesh_manager::on_generate(base::h_message*)
{
    h_arcman* arcman = manager_->get_arcman();
    if (!arcman)
        return;
    base::h_strlist* list = manager_->begin_temp_strings();
    base::h_strlist own_list;
    if (!list)
        list = &own_list;
    const u32 first = list->count();
    for (u32 i = 0; i < arcman->folder_count(); ++i) {
        char dir[1024];
        arcman->folder_path(dir, go_dir_, i);
        base::find_files(dir, go_match_, list);
    }
    base::h_array<s_arc_entry_ref> entries;
    arcman->list_entries(&entries, "mesh", nullptr);

    const u32 paths = list->count() - first;
    sources_.items().reserve_exact(sources_.item_count() + reserve_ + paths + entries.size());
    for (u32 i = first; i < list->count(); ++i) {
        const std::string path = list->get(i);
        if (find_source_by_name(path.c_str()) == none_u32)
            add_file_source(path.c_str());
    }
    for (const s_arc_entry_ref& ref : entries) {
        const fmap::s_arc_dir_entry* record = ref.archive ? ref.archive->entry(ref.entry) : nullptr;
        if (!record || find_source_by_name(record->name) != none_u32)
            continue;
        add_source(strings_.add(record->name), none_u32, ref.archive, ref.entry);
    }
    if (list != &own_list)
        manager_->end_temp_strings();
}

u32 mesh_manager::add_file_source(const char* path)
{
    const std::string name = file_title(path);
    const u32 found = find_source_by_name(name.c_str());
    if (found == none_u32)
        return add_source(strings_.add(name.c_str()), strings_.add(path), nullptr, none_u32);
    s_gobj_source& s = sources_[found];
    if (s.path != none_u32) {
        log_message(log_flags::common | log_flags::info, "Duplicate found in open file '%s'", &name);
        return found;
    }
    log_message(log_flags::common | log_flags::info, "Replace arc file '%s'", &name);
    s.archive = nullptr;
    s.entry = none_u32;
    s.path = strings_.add(path);
    return found;
}

u32 mesh_manager::find_source(const char* name, const char* variant)
{
    if (!name)
        return none_u32;
    if (variant && *variant) {
        name_variant_.clear();
        name_variant_.append(name);
        name_variant_.append("_");
        name_variant_.append(variant);
        const u32 found = find_source_by_name(name_variant_.c_str());
        if (found != none_u32)
            return found;
    }
    return find_source_by_name(name);
}

void mesh_manager::load_source(u32 id)
{
    s_gobj_source& s = sources_[id];
    const u8* image = nullptr;
    u64 size = 0;
    fmap::h_resmap* mapped_from = nullptr;
    if (s.archive) {
        const fmap::s_arc_dir_entry* record = s.archive->entry(s.entry);
        image = record ? static_cast<const u8*>(s.archive->map_entry(s.entry)) : nullptr;
        size = record ? record->size : 0;
        mapped_from = s.archive;
    } else if (s.path != none_u32) {
        image = read_whole_file(strings_.get(s.path), &size);
    }
    if (!image)
        return;
    // A damaged image behaves as an unreadable one.
    if (!s.view.attach(image, size)) {
        if (mapped_from)
            mapped_from->unmap_view(image);
        else
            base::aligned_free(const_cast<u8*>(image));
        return;
    }
    s.image_archive = mapped_from;
    s.loaded = 1;
}

void mesh_manager::unload_source(s_gobj_source* s)
{
    if (!s->view.empty()) {
        if (s->image_archive)
            s->image_archive->unmap_view(s->view.image());
        else
            base::aligned_free(const_cast<u8*>(s->view.image()));
    }
    s->view.clear();
    s->image_archive = nullptr;
}

u32 mesh_manager::new_instance(u32 source)
{
    s_gobj_instance record{};
    record.source = source;
    return instances_.add(record);
}

u32 mesh_manager::create_instance(const char* name, bool is_path, const char* variant, bool no_throw)
{
    const u32 source = is_path ? add_file_source(name ? name : "") : find_source(name, variant);
    auto fail = [&]() -> u32 {
        if (is_path || no_throw)
            return none_u32;
        throw h_except_mesh(name ? name : "");
    };
    if (source == none_u32)
        return fail();
    if (sources_[source].refs == 0 || sources_[source].view.empty())
        load_source(source);
    ++sources_[source].refs;
    const u32 id = new_instance(source);
    if (sources_[source].view.empty()) {
        release_instance(id, false);
        return fail();
    }
    build_instance(id);
    return id;
}

u32 mesh_manager::create_instance_from_entry(fmap::h_resmap* archive, u32 entry, bool unique)
{
    const fmap::s_arc_dir_entry* record = archive ? archive->entry(entry) : nullptr;
    if (!record)
        return none_u32;
    std::string name = record->name;
    if (unique) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "_%04u", unique_counter_++);
        name += suffix;
    }
    const u32 name_index = strings_.add(name.c_str());
    const u32 source = add_source(name_index, name_index, archive, entry);
    sources_[source].refs = 1;
    load_source(source);
    const u32 id = new_instance(source);
    if (sources_[source].view.empty()) {
        release_instance(id, false);
        return none_u32;
    }
    build_instance(id);
    return id;
}

void mesh_manager::build_instance(u32 id)
{
    s_gobj_instance& instance = instances_[id];
    const mesh_view& view = sources_[instance.source].view;
    const u32 n = view.node_count();
    if (n == 0)
        return;
    owned_resize(&instance.nodes, n * node_size);
    std::memcpy(instance.nodes.data, view.nodes(), std::size_t{n} * node_size);
    instance.node_count = n;
    build_node_matrices(nodes_of(id), n, view, &matrices_);
    instance.ready = 1;
}

void mesh_manager::free_instance_arrays(s_gobj_instance* instance)
{
    owned_free(&instance->nodes);
    owned_free(&instance->materials);
    instance->node_count = 0;
}

void mesh_manager::release_instance(u32 id, bool drop_unused_source)
{
    s_gobj_instance* record = instance_of(id);
    if (!record)
        return;
    s_gobj_instance& instance = *record;
    release_instance_matrices(nodes_of(id), instance.node_count, &matrices_);
    free_instance_arrays(&instance);
    const u32 source_id = instance.source;
    instances_.remove(id);
    if (id < node_orders_.size())
        node_orders_[id] = node_order{};
    instance = s_gobj_instance{};
    instance.source = none_u32;
    if (source_id == none_u32 || source_id >= sources_.item_count())
        return;
    s_gobj_source& source = sources_[source_id];
    if (source.refs)
        --source.refs;
    if (source.refs == 0) {
        unload_source(&source);
        if (drop_unused_source)
            sources_.remove(source_id);
    }
}

void mesh_manager::write_source_file(u32 instance, const char* path)
{
    if (instance == none_u32 || !path || !*path)
        return;
    const mesh_view& view = view_of(instance);
    if (view.empty() || view.size() == 0)
        return;
    FILE* file = _fsopen(path, "wb", _SH_DENYNO);
    if (!file)
        return;
    std::fwrite(view.image(), 1, static_cast<std::size_t>(static_cast<u32>(view.size())), file);
    std::fclose(file);
}

const s_gobj_instance& mesh_manager::inst(u32 instance) const
{
    static const s_gobj_instance none = [] {
        s_gobj_instance record{};
        record.source = none_u32;
        return record;
    }();
    return instance < instances_.item_count() ? instances_[instance] : none;
}

const mesh_view& mesh_manager::view_of(u32 instance)
{
    static const mesh_view no_image;
    const u32 source = inst(instance).source;
    return source < sources_.item_count() ? sources_[source].view : no_image;
}

bool mesh_manager::is_source_loaded(u32 instance)
{
    const u32 source = inst(instance).source;
    return source < sources_.item_count() && sources_[source].loaded;
}

u32 mesh_manager::get_source_index(u32 instance)
{
    return inst(instance).source;
}

} // namespace render
