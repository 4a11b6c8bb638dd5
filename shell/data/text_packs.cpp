#include "shell/data/text_packs.h"

#include <string>

#include "api/shell/arcman.h"
#include "core/dirs.h"
#include "core/hash.h"
#include "core/memory.h"
#include "core/objman.h"
#include "shell/data/file_bytes.h"

namespace shell {

namespace {

constexpr const char* missing = "???";
constexpr const char* pack_folder = "text";
constexpr const char* pack_mask = "*.textpack";
constexpr const char* pack_type = "text";

} // namespace

text_packs::text_packs(i_objman* manager) : manager_(manager) {}

text_packs::~text_packs()
{
    clear();
}

void text_packs::clear()
{
    for (u32 id : packs_.live_ids())
        release(&packs_[id]);
    packs_ = {};
    state_ = load_state::cleared;
    relist_ = false;
}

void text_packs::archives_changed()
{
    relist_ = state_ == load_state::loaded;
}

void text_packs::release(pack_record* record)
{
    if (record->buffer)
        base::aligned_free(record->buffer);
    else if (record->archive)
        record->archive->unmap_view(record->view.data());
    *record = pack_record{};
}

bool text_packs::is_live(u32 pack) const
{
    for (u32 id : packs_.live_ids()) {
        if (id == pack)
            return true;
    }
    return false;
}

void text_packs::load_all()
{
    if (state_ == load_state::loaded && relist_) {
        relist_ = false;
        list_archive_entries();
    }
    if (state_ != load_state::not_yet)
        return;
    state_ = load_state::loaded;
    h_arcman* arcman = manager_ ? manager_->get_arcman() : nullptr;
    if (!arcman)
        return;
    base::h_strlist files;
    const u32 folders = arcman->folder_count();
    for (u32 i = 0; i < folders; ++i) {
        std::string dir;
        arcman->folder_path_str(&dir, pack_folder, i);
        base::find_files(dir.c_str(), pack_mask, &files);
    }
    list_archive_entries();
    for (u32 i = files.count(); i-- > 0;)
        add_file(files.get(i));
}

// The entries of type "text" of the mounted archives, as the oldest packs: the first entry is
// searched first among them, after every pack file and every pack added by a caller. Entries
// listed before leave first; their archives are retired, not freed, so their views go back.
void text_packs::list_archive_entries()
{
    const base::h_array<u32>& live = packs_.live_ids();
    for (u32 i = live.size(); i-- > 0;) {
        if (packs_[live[i]].listed)
            remove_pack(live[i]);
    }
    h_arcman* arcman = manager_ ? manager_->get_arcman() : nullptr;
    if (!arcman)
        return;
    base::h_array<s_arc_entry_ref> entries;
    arcman->list_entries(&entries, pack_type, nullptr);
    if (packs_.live_ids().size() == 0) {
        // Nothing else is live yet (the first load): the entries go in from the last to the
        // first, so the first is the newest of them, and the pack files follow.
        for (u32 i = entries.size(); i-- > 0;)
            add_entry(entries[i].archive, entries[i].entry, entry_kind::listed_newest);
        return;
    }
    // Later listings go behind the pack files and the callers' packs: the first entry first, each
    // as the oldest, which leaves the same search order.
    for (const s_arc_entry_ref& e : entries)
        add_entry(e.archive, e.entry, entry_kind::listed_oldest);
}

u32 text_packs::add_pack_entry(fmap::h_resmap* archive, u32 entry)
{
    load_all();
    return add_entry(archive, entry);
}

u32 text_packs::add_pack_file(const char* path)
{
    load_all();
    return add_file(path);
}

u32 text_packs::add_entry(fmap::h_resmap* archive, u32 entry, entry_kind kind)
{
    const fmap::s_arc_dir_entry* record = archive ? archive->entry(entry) : nullptr;
    if (!record || record->size < text_pack_min_size)
        return none_u32;
    const void* view = archive->map_entry(entry);
    pack_record pack{};
    if (!view || !pack.view.attach(view, record->size)) {
        archive->unmap_view(view);
        return none_u32;
    }
    pack.archive = archive;
    pack.entry = entry;
    pack.listed = kind != entry_kind::added;
    return kind == entry_kind::listed_oldest ? packs_.add_oldest(pack) : packs_.add(pack);
}

u32 text_packs::add_file(const char* path)
{
    u64 size = 0;
    void* buffer = read_file_bytes(path, &size);
    pack_record pack{};
    if (!buffer || size < text_pack_min_size || !pack.view.attach(buffer, size)) {
        base::aligned_free(buffer);
        return none_u32;
    }
    pack.buffer = buffer;
    pack.entry = none_u32;
    return packs_.add(pack);
}

void text_packs::remove_pack(u32 pack)
{
    if (!is_live(pack))
        return;
    release(&packs_[pack]);
    packs_.remove(pack);
}

text_packs::s_found text_packs::lookup(const char* key, const char* group)
{
    load_all();
    s_found found;
    if (!key)
        return found;
    // The current locale is read at every look-up, so a change of locale takes effect at once.
    if (!group || !*group)
        group = manager_ ? manager_->get_locale() : "";
    if (!group)
        group = "";
    u32 hashed_size = 0; // the group hash is computed again only when a pack's table size differs
    u32 h = 0;
    const base::h_array<u32>& live = packs_.live_ids();
    for (u32 i = live.size(); i-- > 0;) {
        const textpack_view& view = packs_[live[i]].view;
        if (view.group_hash_size() != hashed_size) {
            hashed_size = view.group_hash_size();
            h = base::str_hash(&group, hashed_size);
        }
        const u8* record = view.find_group(group, h);
        if (record && view.find_key(record, key, &found.hit)) {
            found.pack = live[i];
            return found;
        }
    }
    return found;
}

const char* text_packs::missing_text()
{
    return missing;
}

const char* text_packs::get_text(const char* key, const char* group)
{
    return get_text_variant(key, 0, group);
}

const char* text_packs::get_text_variant(const char* key, u32 variant, const char* group)
{
    const s_found found = lookup(key, group);
    if (found.pack == none_u32 || variant >= found.hit.count)
        return missing_text();
    return variant_text(found.hit.variants + variant, found.pack);
}

const s_text_variant* text_packs::get_variants(const char* key, const char* group, u32* count, u32* pack)
{
    const s_found found = lookup(key, group);
    if (count)
        *count = found.hit.count;
    if (pack)
        *pack = found.pack;
    return found.hit.variants;
}

const char* text_packs::variant_text(const s_text_variant* variant, u32 pack)
{
    const char* text = is_live(pack) ? packs_[pack].view.text(variant) : nullptr;
    return text ? text : missing_text();
}

u32 text_packs::variant_count(const char* key, const char* group)
{
    return lookup(key, group).hit.count;
}

int text_packs::message_box(const char* key, u32 style, HWND owner, const char* group)
{
    const char* caption = get_text_variant(key, 0, group);
    const char* body = get_text_variant(key, 1, group);
    return MessageBoxA(owner, body, caption, style);
}

} // namespace shell
