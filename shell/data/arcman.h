#pragma once
// The shell's archive manager: folders and paths, mounted archives, entries, whole-file reads, and
// the caches of compiled-configuration readers and text configurations that it lends out.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/shell/arcman.h"
#include "core/strlist.h"

class i_objman;

namespace config {
class cfg_reader;
class text_config;
} // namespace config

namespace shell {

// The longest path that a char* destination receives, in characters; the buffer is 1024 bytes.
inline constexpr std::size_t max_path_chars = 1020;

class archive_manager final : public h_arcman {
public:
    // manager: the owner, source of the locale and shared folder names.
    explicit archive_manager(i_objman* manager);
    ~archive_manager();
    archive_manager(const archive_manager&) = delete;
    archive_manager& operator=(const archive_manager&) = delete;

    void mount_archives(const char* arc_path, const char* arc_match) override;
    void unmount_archives() override;
    bool load_text_config_file(const char* path, config::h_config* config) override;
    bool read_file(const char* path, s_file_data* out, const char* type, const char* locale) override;
    bool load_font(const char* name) override;
    bool find_entry(s_file_data* out, const char* name, const char* type, const char* locale) override;
    bool find_entry_exact(s_arc_entry_ref* out, const char* name, const char* type, const char* locale) override;
    u32 list_entries(base::h_array<s_arc_entry_ref>* out, const char* type, const char* locale) override;
    void set_root(const char* path) override;
    u32 add_shared_path(const char* name, base::h_strlist* list) override;
    void shared_path(char* dst, const char* name) override;
    void shared_path_str(std::string* dst, const char* name) override;
    u32 add_locale_path(const char* name, base::h_strlist* list) override;
    void locale_path(char* dst, const char* name) override;
    void locale_path_str(std::string* dst, const char* name) override;
    void root_path(char* dst, const char* name) override;
    void shared_user_path(char* dst, const char* name) override;
    void shared_user_path_str(std::string* dst, const char* name) override;
    void user_path(char* dst, const char* path) override;
    void user_path_str(std::string* dst, const char* path) override;
    void redirect_to_user_folder(char* dst, const char* path) override;
    void redirect_to_user_folder_str(std::string* dst, const char* path) override;
    void out_path(char* dst, const char* name) override;
    void out_path_str(std::string* dst, const char* name) override;
    const char* get_root() override;
    config::h_config* get_text_config(const char* path, bool use_cache) override;
    void clear_text_configs() override;
    h_ac_reader* get_config_reader(const char* path, bool use_cache, bool reload, bool disk_only) override;
    void drop_config_reader(const char* path) override;
    void clear_config_readers() override;
    void build_search_folders(const char* paths_cfg, const char* data_paths_cfg, const char* section) override;
    u32 folder_count() override;
    u32 add_folder_path(const char* name, base::h_strlist* list, u32 index) override;
    void folder_path(char* dst, const char* name, u32 index) override;
    void folder_path_str(std::string* dst, const char* name, u32 index) override;
    h_ac_reader* find_config_reader(const char* path, bool use_cache, bool reload) override;
    bool read_file_any_folder(const char* path, s_file_data* out, const char* type) override;
    h_ac_reader* get_folder_config_reader(const char* path, bool use_cache, u32 folder) override;
    bool find_entry_in_folder(s_arc_entry_ref* out, const char* name, const char* type, u32 folder,
                              const char* locale) override;
    void load_locale_id(const char* cfg_path, const char* node_name) override;
    u32 get_locale_id() override;

    // Called after every change of the mounted archives (not at the manager's destruction), so that
    // what was taken from them can follow.
    void set_mount_listener(std::function<void()> listener) { mount_listener_ = std::move(listener); }
    // Updater programs search only the root's own locale and shared folders.
    void set_updater_mode(bool on) { updater_mode_ = on; }
    bool root_writable() const { return !root_not_writable_; }
    u32 archive_count() const { return archives_.size(); }

private:
    struct s_mounted {
        fmap::h_resmap* archive;
        u32 folder; // index of the search folder it was found in
        bool lent;  // it has handed out an entry: readers, packs or sources may point into it
    };
    template <class T> struct s_cached {
        std::string path;
        std::unique_ptr<T> item;
    };
    template <class T> using cache = std::vector<s_cached<T>>;
    // The three reader operations each have their own shared empty reader.
    enum class reader_op { get, find, folder };
    // Where a reader's bytes come from: the disk file to try first and the archive fall-back.
    struct s_reader_source;

    void retire_archives();
    void tell_mount_listener() const;
    h_ac_reader* make_reader(const std::string& key, bool use_cache, const s_reader_source& source);
    static h_ac_reader* empty_reader(reader_op op);
    bool find_in_archives(s_arc_entry_ref* out, const char* name, const char* type, const char* locale, u32 folder);
    const char* folder_at(u32 index) const;
    void add_folder_rows(h_ac_reader* reader, const char* section, const std::string& prefix, bool need_marker);
    std::string user_folder() const;

    std::string root_ = "data";
    std::string common_folder_;
    std::string shared_path_;
    std::string locale_path_;
    std::string out_folder_ = "out";
    base::h_array<s_mounted> archives_; // in mount order
    // Unmounted archives that had lent entries, alive until the manager goes, after its caches.
    std::vector<std::unique_ptr<fmap::h_resmap>> retired_;
    i_objman* manager_;
    cache<config::text_config> text_configs_; // sorted by path
    base::h_strlist folders_;                 // each ends in a backslash; index 0 is searched first
    cache<config::cfg_reader> readers_;       // sorted by path
    u32 locale_id_ = 1;
    bool root_not_writable_ = false;
    bool updater_mode_ = false;
    std::function<void()> mount_listener_;
};

} // namespace shell
