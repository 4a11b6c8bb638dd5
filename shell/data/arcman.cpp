#include "shell/data/arcman.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "core/dirs.h"
#include "core/objman.h"
#include "core/text.h"
#include "shell/config/cfg_reader.h"
#include "shell/config/text_config.h"
#include "shell/data/file_bytes.h"

namespace shell {

namespace {

constexpr const char* default_locale = "loc_def";
constexpr const char* config_type = "config";
constexpr const char* font_type = "font";
constexpr const char* addon_marker = "add_sign.dnsign";
constexpr const char* user_folder_name = "Tessalon\\";
constexpr u32 reader_cache_room = 32;

const char* or_empty(const char* s)
{
    return s ? s : "";
}

// Writes text into a caller's 1024-byte buffer, cut to the longest path and always terminated.
void put_path(char* dst, const std::string& text)
{
    if (!dst)
        return;
    const std::size_t n = std::min(text.size(), max_path_chars);
    std::memcpy(dst, text.data(), n);
    dst[n] = '\0';
}

// A marker file that exists and holds at least one byte.
bool marker_present(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info))
        return false;
    return !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && (info.nFileSizeHigh || info.nFileSizeLow);
}

// Hands a disk file's bytes to out in place of what it held.
void take_buffer(s_file_data* out, void* bytes, u64 size)
{
    release_file_data(out);
    out->data = bytes;
    out->size = size;
    out->entry = none_u32;
    out->archive = nullptr;
}

template <class T> auto find_cached(std::vector<T>& cache, const std::string& key)
{
    auto at = std::lower_bound(cache.begin(), cache.end(), key,
                               [](const T& entry, const std::string& k) { return entry.path < k; });
    return at != cache.end() && at->path == key ? at : cache.end();
}

// Inserts after any equal keys, keeping the cache sorted.
template <class T> void insert_cached(std::vector<T>& cache, T entry)
{
    auto at = std::upper_bound(cache.begin(), cache.end(), entry.path,
                               [](const std::string& k, const T& e) { return k < e.path; });
    cache.insert(at, std::move(entry));
}

} // namespace

struct archive_manager::s_reader_source {
    std::string disk_path; // empty: no disk file to try
    const char* path;      // whose file name names the archive entry
    bool archives;         // whether the archives are asked when the disk file is missing
    u32 folder;            // ask only the archives of this search folder; none_u32: all
    reader_op op;
};

archive_manager::archive_manager(i_objman* manager) : manager_(manager)
{
    readers_.reserve(reader_cache_room);
}

archive_manager::~archive_manager()
{
    clear_text_configs();
    clear_config_readers();
    retire_archives();
    retired_.clear();
}

// --- Folders and paths ------------------------------------------------------------------------

void archive_manager::set_root(const char* path)
{
    root_ = or_empty(path);
    const char* shared = manager_ ? or_empty(manager_->get_shared_name()) : "";
    const char* locale = manager_ ? or_empty(manager_->get_locale()) : "";
    shared_path_ = root_ + "\\" + shared + "\\";
    locale_path_ = root_ + "\\" + locale + "\\";
    char common[MAX_PATH] = "";
    if (SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, common) != S_OK)
        common[0] = '\0';
    common_folder_ = common;
    root_not_writable_ = !base::test_path_rw(root_.c_str());
}

const char* archive_manager::get_root()
{
    return root_.c_str();
}

u32 archive_manager::add_shared_path(const char* name, base::h_strlist* list)
{
    return list->add_joined(shared_path_.c_str(), name, 0);
}

void archive_manager::shared_path(char* dst, const char* name)
{
    put_path(dst, shared_path_ + or_empty(name));
}

void archive_manager::shared_path_str(std::string* dst, const char* name)
{
    *dst = shared_path_ + or_empty(name);
}

u32 archive_manager::add_locale_path(const char* name, base::h_strlist* list)
{
    return list->add_joined(locale_path_.c_str(), name, 0);
}

void archive_manager::locale_path(char* dst, const char* name)
{
    put_path(dst, locale_path_ + or_empty(name));
}

void archive_manager::locale_path_str(std::string* dst, const char* name)
{
    *dst = locale_path_ + or_empty(name);
}

void archive_manager::root_path(char* dst, const char* name)
{
    put_path(dst, root_ + "\\" + or_empty(name));
}

void archive_manager::shared_user_path(char* dst, const char* name)
{
    char shared[1024];
    shared_path(shared, name);
    user_path(dst, shared);
}

void archive_manager::shared_user_path_str(std::string* dst, const char* name)
{
    std::string shared;
    shared_path_str(&shared, name);
    user_path_str(dst, shared.c_str());
}

void archive_manager::user_path(char* dst, const char* path)
{
    if (root_not_writable_)
        redirect_to_user_folder(dst, path);
    else
        put_path(dst, or_empty(path));
}

void archive_manager::user_path_str(std::string* dst, const char* path)
{
    if (root_not_writable_)
        redirect_to_user_folder_str(dst, path);
    else
        *dst = or_empty(path);
}

// common application data\Tessalon\<the root's last folder>\ .
std::string archive_manager::user_folder() const
{
    std::string root = root_;
    while (!root.empty() && root.back() == '\\')
        root.pop_back();
    std::string name;
    base::split_path(root.c_str(), nullptr, nullptr, &name, nullptr);
    std::string folder = common_folder_;
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    folder += user_folder_name;
    if (!name.empty())
        folder += name + "\\";
    return folder;
}

void archive_manager::redirect_to_user_folder(char* dst, const char* path)
{
    put_path(dst, user_folder() + or_empty(path));
    if (!base::test_path_rw(dst))
        base::create_dirs(dst);
}

void archive_manager::redirect_to_user_folder_str(std::string* dst, const char* path)
{
    char redirected[1024];
    redirect_to_user_folder(redirected, path);
    *dst = redirected;
}

void archive_manager::out_path(char* dst, const char* name)
{
    put_path(dst, out_folder_ + "\\" + or_empty(name));
}

void archive_manager::out_path_str(std::string* dst, const char* name)
{
    *dst = out_folder_ + "\\" + or_empty(name);
}

// --- Search folders ---------------------------------------------------------------------------

void archive_manager::build_search_folders(const char* paths_cfg, const char* data_paths_cfg, const char* section)
{
    folders_.clear();
    if (!updater_mode_) {
        char addons[1024];
        shared_user_path(addons, paths_cfg);
        add_folder_rows(get_config_reader(addons, false, false, false), section, root_ + "\\", true);
        drop_config_reader(addons);

        add_folder_rows(get_config_reader(data_paths_cfg, false, false, false), section, "", false);
        drop_config_reader(data_paths_cfg);
    }
    folders_.add(locale_path_.c_str());
    folders_.add(shared_path_.c_str());
}

// For every enabled row "$b" (folder name, enabled) of section: prefix + name + locale and shared
// sub-folders, each when it is there and writable. An add-on counts only with a non-empty marker.
void archive_manager::add_folder_rows(h_ac_reader* reader, const char* section, const std::string& prefix,
                                      bool need_marker)
{
    u32 node = none_u32;
    if (reader->empty() || !reader->find_node(section, 0, &node, ""))
        return;
    const char* sub_folders[] = {manager_ ? or_empty(manager_->get_locale()) : "",
                                 manager_ ? or_empty(manager_->get_shared_name()) : ""};
    const u32 rows = reader->row_count(node);
    for (u32 row = 0; row < rows; ++row) {
        const char* name = nullptr;
        bool enabled = false;
        reader->read_row(node, row, "$b", &name, &enabled);
        if (!enabled || !name || !*name)
            continue;
        const std::string folder = prefix + name + "\\";
        if (need_marker && !marker_present(folder + addon_marker))
            continue;
        for (const char* sub : sub_folders) {
            const std::string path = folder + sub + "\\";
            if (base::test_path_rw(path.c_str()))
                folders_.add(path.c_str());
        }
    }
}

u32 archive_manager::folder_count()
{
    return folders_.count();
}

// The folder of index; past the end, the last one. No folders read as the empty folder.
const char* archive_manager::folder_at(u32 index) const
{
    if (folders_.empty())
        return "";
    return folders_.get(std::min(index, folders_.count() - 1));
}

u32 archive_manager::add_folder_path(const char* name, base::h_strlist* list, u32 index)
{
    return list->add_joined(folder_at(index), name, 0);
}

void archive_manager::folder_path(char* dst, const char* name, u32 index)
{
    put_path(dst, std::string(folder_at(index)) + or_empty(name));
}

void archive_manager::folder_path_str(std::string* dst, const char* name, u32 index)
{
    *dst = std::string(folder_at(index)) + or_empty(name);
}

void archive_manager::load_locale_id(const char* cfg_path, const char* node_name)
{
    h_ac_reader* reader = find_config_reader(cfg_path, true, false);
    u32 node = none_u32;
    if (reader->empty() || !reader->find_node(node_name, 0, &node, ""))
        return;
    const char* locale = manager_ ? manager_->get_locale() : nullptr;
    const u32 rows = reader->row_count(node);
    for (u32 row = 0; row < rows; ++row) {
        u32 id = 1;
        const char* name = nullptr;
        reader->read_row(node, row, "$u", &name, &id);
        if (name && locale && std::strcmp(name, locale) == 0) {
            locale_id_ = id;
            return;
        }
    }
}

u32 archive_manager::get_locale_id()
{
    return locale_id_;
}

// --- Archives and entries ---------------------------------------------------------------------

void archive_manager::mount_archives(const char* arc_path, const char* arc_match)
{
    retire_archives();
    for (u32 i = 0; i < folders_.count(); ++i) {
        const std::string dir = std::string(folders_.get(i)) + or_empty(arc_path);
        base::h_strlist files;
        base::find_files(dir.c_str(), arc_match, &files);
        for (u32 f = 0; f < files.count(); ++f) {
            auto archive = std::make_unique<fmap::h_resmap>();
            if (archive->open(files.get(f)))
                archives_.push_back(s_mounted{archive.release(), i, false});
        }
    }
    tell_mount_listener();
}

void archive_manager::unmount_archives()
{
    retire_archives();
    tell_mount_listener();
}

// An archive that lent an entry is retired, not freed: the readers, text packs and the renderer's
// sources that hold its entries and views may outlive the mount, and give their views back to it.
void archive_manager::retire_archives()
{
    for (const s_mounted& m : archives_) {
        if (m.lent)
            retired_.emplace_back(m.archive);
        else
            delete m.archive;
    }
    archives_.clear();
}

void archive_manager::tell_mount_listener() const
{
    if (mount_listener_)
        mount_listener_();
}

bool archive_manager::find_in_archives(s_arc_entry_ref* out, const char* name, const char* type, const char* locale,
                                       u32 folder)
{
    if (!locale || !*locale)
        locale = default_locale;
    for (s_mounted& m : archives_) {
        if (folder != none_u32 && m.folder != folder)
            continue;
        const u32 entry = m.archive->find(name, type, locale);
        if (entry == none_u32)
            continue;
        m.lent = true;
        if (out->view && out->archive)
            out->archive->unmap_view(out->view);
        *out = s_arc_entry_ref{nullptr, entry, m.archive};
        return true;
    }
    return false;
}

bool archive_manager::find_entry_exact(s_arc_entry_ref* out, const char* name, const char* type, const char* locale)
{
    return find_in_archives(out, name, type, locale, none_u32);
}

bool archive_manager::find_entry_in_folder(s_arc_entry_ref* out, const char* name, const char* type, u32 folder,
                                           const char* locale)
{
    return find_in_archives(out, name, type, locale, folder);
}

bool archive_manager::find_entry(s_file_data* out, const char* name, const char* type, const char* locale)
{
    const char* tries[] = {locale, manager_ ? manager_->get_locale() : nullptr, default_locale};
    for (const char* attempt : tries) {
        if (!attempt || !*attempt)
            continue;
        s_arc_entry_ref ref;
        if (find_entry_exact(&ref, name, type, attempt)) {
            release_file_data(out);
            out->entry = ref.entry;
            out->archive = ref.archive;
            return true;
        }
    }
    return false;
}

u32 archive_manager::list_entries(base::h_array<s_arc_entry_ref>* out, const char* type, const char* locale)
{
    type = or_empty(type);
    locale = or_empty(locale);
    auto matches = [&](const fmap::s_arc_dir_entry& e) {
        return (!*type || std::strcmp(e.type, type) == 0) && (!*locale || std::strcmp(e.locale, locale) == 0);
    };
    u32 found = 0;
    for (const s_mounted& m : archives_) {
        u32 count = 0;
        const fmap::s_arc_dir_entry* dir = m.archive->entries(&count);
        found += static_cast<u32>(std::count_if(dir, dir + count, matches));
    }
    out->reserve_exact(out->size() + found);
    for (s_mounted& m : archives_) {
        u32 count = 0;
        const fmap::s_arc_dir_entry* dir = m.archive->entries(&count);
        for (u32 i = 0; i < count; ++i) {
            if (!matches(dir[i]))
                continue;
            out->push_back(s_arc_entry_ref{nullptr, i, m.archive});
            m.lent = true;
        }
    }
    return found;
}

bool archive_manager::read_file(const char* path, s_file_data* out, const char* type, const char* locale)
{
    u64 size = 0;
    if (void* bytes = read_file_bytes(path, &size)) {
        take_buffer(out, bytes, size);
        return true;
    }
    return find_entry(out, base::file_stem(path).c_str(), type, locale);
}

bool archive_manager::read_file_any_folder(const char* path, s_file_data* out, const char* type)
{
    for (u32 i = 0; i < folders_.count(); ++i) {
        const std::string full = std::string(folders_.get(i)) + or_empty(path);
        u64 size = 0;
        if (void* bytes = read_file_bytes(full.c_str(), &size)) {
            take_buffer(out, bytes, size);
            return true;
        }
    }
    return find_entry(out, base::file_stem(path).c_str(), type, nullptr);
}

bool archive_manager::load_font(const char* name)
{
    s_file_data font;
    if (!read_file(name, &font, font_type, nullptr))
        return false;
    if (font.archive && !font.data) {
        const fmap::s_arc_dir_entry* entry = font.archive->entry(font.entry);
        font.data = const_cast<void*>(font.archive->map_entry(font.entry));
        font.size = entry ? entry->size : 0;
    }
    if (font.data && font.size && font.size <= 0xFFFFFFFFu) {
        DWORD installed = 0;
        AddFontMemResourceEx(font.data, static_cast<DWORD>(font.size), nullptr, &installed);
    }
    release_file_data(&font);
    return true;
}

// --- Text configurations ----------------------------------------------------------------------

bool archive_manager::load_text_config_file(const char* path, config::h_config* config)
{
    if (!file_opens(path))
        return false;
    config->load_file(path);
    return true;
}

config::h_config* archive_manager::get_text_config(const char* path, bool use_cache)
{
    const std::string key = or_empty(path);
    auto cached = find_cached(text_configs_, key);
    if (cached != text_configs_.end()) {
        if (use_cache)
            return cached->item.get();
        text_configs_.erase(cached);
    }
    auto made = std::make_unique<config::text_config>();
    config::text_config* result = made.get();
    load_text_config_file(key.c_str(), result);
    insert_cached(text_configs_, s_cached<config::text_config>{key, std::move(made)});
    return result;
}

void archive_manager::clear_text_configs()
{
    text_configs_.clear();
}

// --- Compiled-configuration readers -----------------------------------------------------------

h_ac_reader* archive_manager::empty_reader(reader_op op)
{
    // One per making operation, for the life of the process; never cached, never released.
    static config::cfg_reader empties[3];
    return &empties[static_cast<int>(op)];
}

h_ac_reader* archive_manager::make_reader(const std::string& key, bool use_cache, const s_reader_source& source)
{
    auto cached = find_cached(readers_, key);
    if (cached != readers_.end()) {
        if (use_cache)
            return cached->item.get();
        readers_.erase(cached); // releases the old reader
    }
    auto reader = std::make_unique<config::cfg_reader>();
    bool made = false;
    if (!source.disk_path.empty()) {
        std::ifstream in(source.disk_path, std::ios::binary);
        if (in) {
            reader->read_stream(in);
            made = true;
        }
    }
    if (!made && source.archives) {
        s_arc_entry_ref ref;
        if (find_in_archives(&ref, base::file_stem(source.path).c_str(), config_type, default_locale, source.folder)) {
            reader->map_entry(ref.archive, ref.entry);
            made = true;
        }
    }
    if (!made)
        return empty_reader(source.op);
    h_ac_reader* result = reader.get();
    insert_cached(readers_, s_cached<config::cfg_reader>{key, std::move(reader)});
    return result;
}

h_ac_reader* archive_manager::get_config_reader(const char* path, bool use_cache, bool reload, bool disk_only)
{
    const std::string key = or_empty(path);
    return make_reader(key, use_cache && !reload, {key, key.c_str(), !disk_only, none_u32, reader_op::get});
}

h_ac_reader* archive_manager::find_config_reader(const char* path, bool use_cache, bool reload)
{
    const std::string key = or_empty(path);
    std::string disk;
    for (u32 i = 0; i < folders_.count() && disk.empty(); ++i) {
        const std::string full = std::string(folders_.get(i)) + key;
        if (file_opens(full.c_str()))
            disk = full;
    }
    return make_reader(key, use_cache && !reload, {disk, key.c_str(), true, none_u32, reader_op::find});
}

h_ac_reader* archive_manager::get_folder_config_reader(const char* path, bool use_cache, u32 folder)
{
    const std::string key = std::string(folder_at(folder)) + or_empty(path);
    return make_reader(key, use_cache, {key, key.c_str(), true, folder, reader_op::folder});
}

void archive_manager::drop_config_reader(const char* path)
{
    auto cached = find_cached(readers_, or_empty(path));
    if (cached != readers_.end())
        readers_.erase(cached);
}

void archive_manager::clear_config_readers()
{
    readers_.clear();
}

} // namespace shell
