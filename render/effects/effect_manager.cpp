/*
 * Finds effects by name in loose files and archives, creates them through D3DX on request and
 * keeps them in step with device loss. The generate message fills the catalogue, which has to
 * happen before get_effect can find anything. From then on get_effect looks up an entry,
 * acquire_effect creates its effect or adds a reference, and the caller receives the address of
 * the entry's effect field. That same address is what release_effect takes back. The reninv and
 * renres messages walk the created effects around a device reset, with lost_ keeping the two in
 * alternation.
 */
#include "render/effects/effect_manager.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "api/shell/arcman.h"
#include "api/shell/resmap.h"
#include "core/array.h"
#include "core/dirs.h"
#include "core/fmap.h"
#include "core/objman.h"
#include "render/effects/effect_view.h"

namespace render {

namespace {

// D3DXSHADER_OPTIMIZATION_LEVEL3 | D3DXSHADER_PACKMATRIX_COLUMNMAJOR | D3DXSHADER_SKIPVALIDATION,
// and D3DXSHADER_PARTIALPRECISION with half precision.
constexpr DWORD compile_flags = 0x8012;
constexpr DWORD half_precision_flags = 0x8032;

// The file name without its folder and extension.
std::string effect_name_of(const char* path)
{
    // Only the bare name is asked for: "effects/water.fx" gives "water". Files that differ only in
    // folder or extension therefore share one catalogue name.
    char name[_MAX_FNAME] = {};
    _splitpath_s(path, nullptr, 0, nullptr, 0, name, sizeof name, nullptr, 0);
    return name;
}

} // namespace

effect_manager::effect_manager(base::h_mes_objdesc* desc)
    : i_effman(desc->manager, "i_effman", desc->object_name), catalogue_(&base::pooled_str_hash)
{
    static constexpr base::s_msg_entry messages[] = {
        {"generate", &base::on<&effect_manager::on_generate>},
        {"reninv", &base::on<&effect_manager::on_reninv>},
        {"renres", &base::on<&effect_manager::on_renres>},
    };
    static const base::s_link links[] = {
        {"i_render", "render", base::link_to<&effect_manager::render_>,
         base::link_flags::required | base::link_flags::hold},
        {"i_env", "env", base::link_to<&effect_manager::env_>, base::link_flags::required},
    };
    paths_.reserve(256, 16);
    if (h_ac_reader* reader = desc->config) {
        u32 node = none_u32;
        if (reader->find_node(identity(), 0, &node, nullptr)) {
            static constexpr s_param_desc table[] = {{"$", "eff_dir"}, {"$", "eff_match"}, {"b", "half_prec"}};
            // Each destination belongs to the table row at the same position, so the two arrays
            // must be changed together. Without a config node the defaults from the class stay.
            void* const dests[] = {&eff_dir_, &eff_match_, &half_prec_};
            reader->read_params(node, std::size(table), table, dests);
        }
    }
    set_link_table(links, std::size(links));
    set_message_table(messages, std::size(messages));
}

effect_manager::~effect_manager()
{
    for (s_effect_entry& e : catalogue_.values()) {
        // Releases until the count reaches zero, whatever references callers still hold, so no
        // effect obtained from here may be used after the manager is gone.
        while (e.effect && e.effect->Release() != 0) {
        }
        e.effect = nullptr;
    }
}

void effect_manager::on_generate(base::h_message*)
{
    // A repeated generate message must not scan again, since callers hold addresses inside the
    // catalogue.
    if (!built_)
        build_catalogue();
}

void effect_manager::build_catalogue()
{
    if (h_ac_reader* settings = env_->get_settings()) {
        u32 node = none_u32;
        if (settings->find_node(identity(), 0, &node, nullptr)) {
            static constexpr s_param_desc table[] = {{"b", "simple_shaders"}};
            void* const dests[] = {&simple_shaders_};
            settings->read_params(node, 1, table, dests);
        }
    }
    // The low word of the version holds major and minor: ps_3_0 gives 0x300 and passes, ps_2_0
    // gives 0x200 and forces the simple shaders, even over a setting that left them off.
    if ((render_->get_caps()->PixelShaderVersion & 0xFFFF) < 0x300) {
        if (!simple_shaders_)
            log_message(log_flags::common | log_flags::warning, "Force set simple shaders!");
        simple_shaders_ = true;
    }

    h_arcman* arcman = manager_->get_arcman();
    base::h_strlist* scratch = manager_->begin_temp_strings();
    // The temporary list may already hold strings of an outer user, so only those from this index
    // on are taken as paths.
    const u32 first_path = scratch->count();
    char folder[1024];
    for (u32 i = 0; i < arcman->folder_count(); ++i) {
        arcman->folder_path(folder, eff_dir_, i);
        base::find_files(folder, eff_match_, scratch);
    }
    base::h_array<s_arc_entry_ref> entries;
    arcman->list_entries(&entries, "shader", nullptr);
    // Room for the worst case is made before the first insert: 30 files and 12 archive entries
    // reserve 42 places, of which duplicate names leave some unused.
    catalogue_.set_capacity(catalogue_.size() + (scratch->count() - first_path) + entries.size());

    // Loose files go in before archive entries. As add_source keeps the first entry of a name, a
    // loose file overrides an archived effect of the same name.
    for (u32 i = first_path; i < scratch->count(); ++i) {
        const char* path = scratch->get(i);
        add_source(effect_name_of(path).c_str(), nullptr, none_u32, path);
    }
    for (const s_arc_entry_ref& ref : entries) {
        const fmap::s_arc_dir_entry* dir = ref.archive->entry(ref.entry);
        // The stored name is a fixed-size field that may fill its array without a closing NUL,
        // hence the bounded length.
        if (dir)
            add_source(std::string(dir->name, strnlen(dir->name, sizeof dir->name)).c_str(), ref.archive, ref.entry,
                       nullptr);
    }
    manager_->end_temp_strings();
    // lost_ starts out true, which makes a reninv before this point do nothing. Clearing it lets
    // the first real device loss through.
    lost_ = false;
    built_ = true;
    for (s_arc_entry_ref& ref : entries)
        if (ref.view)
            ref.archive->unmap_view(ref.view);
}

void effect_manager::add_source(const char* name, fmap::h_resmap* archive, u32 entry, const char* path)
{
    if (find_entry(name))
        return;
    s_effect_entry value{archive, entry, none_u32, paths_.add(name), nullptr};
    if (path)
        value.path = paths_.add(path);
    // The key refers to the name by pool and index, not by the caller's pointer, which may be to a
    // temporary string.
    catalogue_.insert(base::s_pooled_str{nullptr, &paths_, value.name}, value);
}

s_effect_entry* effect_manager::find_entry(const char* name)
{
    // A lookup key carries the text itself and no pool, so searching adds nothing to paths_.
    const base::s_pooled_str key{name, nullptr, none_u32};
    s_effect_entry* e = catalogue_.find(&key);
    return e == catalogue_.end() ? nullptr : e;
}

// Each successful call takes one reference, to be given back through release_effect. With simple
// shaders wanted, "water" is first tried as "water_simple"; if that is absent or cannot be
// acquired, the plain name is tried. When this fails too, or name is null, it throws and never
// returns null.
ID3DXEffect** effect_manager::get_effect(const char* name, bool want_simple)
{
    if (name && (simple_shaders_ || want_simple)) {
        base::h_strlist* scratch = manager_->begin_temp_strings();
        const u32 simple = scratch->add_joined(name, "_simple", 0);
        s_effect_entry* e = find_entry(scratch->get(simple));
        manager_->end_temp_strings();
        if (e && acquire_effect(e))
            return &e->effect;
    }
    if (s_effect_entry* e = name ? find_entry(name) : nullptr; e && acquire_effect(e))
        return &e->effect;
    throw h_except_effect(name ? name : "");
}

bool effect_manager::acquire_effect(s_effect_entry* entry)
{
    // The pool is created on first use. If that fails, the effect is created with a null pool,
    // thus without shared parameters, and the next call tries again.
    if (!pool_ && FAILED(D3DXCreateEffectPool(pool_.GetAddressOf())))
        pool_.Reset();
    if (entry->effect) {
        entry->effect->AddRef();
        return true;
    }
    const DWORD flags = half_prec_ ? half_precision_flags : compile_flags;
    IDirect3DDevice9* device = render_->get_device();
    ID3DXBuffer* messages = nullptr;
    // A compiled effect is loaded by D3DX as it stands: its bytes pass the view first, and a
    // refused file fails as a compilation does. Source text goes to the compiler unchecked.
    auto create = [&](const void* data, u64 size) {
        // D3DXCreateEffect takes a 32-bit size, so a larger one is refused before the cast could
        // cut it short.
        if (size > 0xFFFFFFFFu)
            return E_FAIL;
        const std::span<const u8> bytes(static_cast<const u8*>(data), static_cast<std::size_t>(size));
        if (is_compiled_effect(bytes) && !effect_view{}.attach(bytes))
            return E_FAIL;
        return D3DXCreateEffect(device, data, static_cast<UINT>(size), nullptr, nullptr, flags, pool_.Get(),
                                &entry->effect, &messages);
    };
    HRESULT hr = E_FAIL;
    if (entry->archive) {
        const fmap::s_arc_dir_entry* dir = entry->archive->entry(entry->entry);
        if (const void* data = entry->archive->map_entry(entry->entry)) {
            hr = create(data, dir->size);
            entry->archive->unmap_view(data);
        }
    } else {
        // The source of a loose file is compiled from the file, so that its includes are found
        // beside it.
        const char* path = paths_.get(entry->path);
        // The file is mapped to see whether it is compiled. If so, the mapped bytes are used; if
        // not, the mapping is closed and D3DX opens the path itself. A refused compiled file keeps
        // its failure and is not retried by path.
        fmap::h_fmap file;
        const void* data = file.open(paths_.get(entry->name), path) ? file.map_view(0, 0) : nullptr;
        // A mapped view of the whole file: its size fits the address space.
        const bool compiled =
            data && is_compiled_effect({static_cast<const u8*>(data), static_cast<std::size_t>(file.file_size())});
        if (compiled)
            hr = create(data, file.file_size());
        if (data)
            file.unmap_view(data);
        file.close();
        if (!compiled)
            hr = D3DXCreateEffectFromFileA(device, path, nullptr, nullptr, flags, pool_.Get(), &entry->effect,
                                           &messages);
    }
    // A null effect marks the entry as not created, so a later request starts afresh.
    if (FAILED(hr) && entry->effect) {
        entry->effect->Release();
        entry->effect = nullptr;
    }
    if (!messages)
        return hr == S_OK;
    // The compiler's text need not end in a NUL, and may hold '%': it goes to the log as a value,
    // never as the format.
    const std::string text(static_cast<const char*>(messages->GetBufferPointer()),
                           strnlen(static_cast<const char*>(messages->GetBufferPointer()), messages->GetBufferSize()));
    log_message(log_flags::common, "%s", &text);
    messages->Release();
    return false;
}

// The entry is found by the address of its field, not by the effect's value; an unknown address is
// ignored. When the last reference goes, the field becomes null and the next get_effect creates
// the effect again.
void effect_manager::release_effect(ID3DXEffect** effect)
{
    for (s_effect_entry& e : catalogue_.values()) {
        if (&e.effect != effect)
            continue;
        if (e.effect && e.effect->Release() == 0)
            e.effect = nullptr;
        return;
    }
}

// Effects must let go of their default-pool resources before the device is reset, or the reset
// fails. lost_ makes a second message harmless.
void effect_manager::on_reninv(base::h_message*)
{
    if (lost_)
        return;
    for (s_effect_entry& e : catalogue_.values())
        if (e.effect)
            e.effect->OnLostDevice();
    lost_ = true;
}

// The counterpart of on_reninv, for after the reset. It acts only if a loss was recorded, so each
// effect's OnResetDevice follows its OnLostDevice.
void effect_manager::on_renres(base::h_message*)
{
    if (!lost_)
        return;
    for (s_effect_entry& e : catalogue_.values())
        if (e.effect)
            e.effect->OnResetDevice();
    lost_ = false;
}

} // namespace render
