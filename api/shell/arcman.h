#pragma once
// h_arcman: the shell's file system, lent by i_objman::get_arcman. It owns the data root, the
// per-user folder used when the root cannot be written, the out folder for logs and reports, the
// ordered search folders in which every module looks for loose files (index 0 first), the mounted
// archives, and the caches of compiled-configuration readers and text configurations. Everything
// it lends stays its own: callers never free a reader, a configuration or an archive.
//
// A char* destination is a caller's buffer of 1024 bytes; composed paths are cut to 1020
// characters and always terminated. The _str forms write the same text without a limit.
// Look-ups never throw: misses give false or a shared empty reader (size 0, no data), which callers
// treat as a missing file. A null or empty locale of an exact look-up means "loc_def".
#include <string>

#include "api/shell/ac_reader.h"
#include "api/shell/config.h"
#include "api/shell/resmap.h"
#include "core/array.h"

namespace base {
class h_strlist;
}

class h_arcman {
public:
    // Replaces the mounted archives by every file matching arc_match under arc_path of each search
    // folder (sub-folders included), in folder order.
    virtual void mount_archives(const char* arc_path, const char* arc_match) = 0;
    // Empties the list of mounted archives. An archive that has handed out an entry stays alive,
    // retired, until the manager is destroyed, so what holds its entries and views stays valid.
    virtual void unmount_archives() = 0;
    // Loads the disk file path into config; false when it does not open (archives are not asked).
    virtual bool load_text_config_file(const char* path, config::h_config* config) = 0;
    // The disk file path into a fresh aligned buffer, else the archive entry named by its file name
    // (find_entry). out must hold no archive entry.
    virtual bool read_file(const char* path, s_file_data* out, const char* type, const char* locale) = 0;
    // Installs a font file or "font" entry for the process; true once found.
    virtual bool load_font(const char* name) = 0;
    // Tries locale (when given), then the current locale, then "loc_def". On a hit out's bytes are
    // released and out names the entry, not yet mapped.
    virtual bool find_entry(s_file_data* out, const char* name, const char* type, const char* locale) = 0;
    // The first mounted archive that holds exactly these keys; a view held in out is unmapped first.
    virtual bool find_entry_exact(s_arc_entry_ref* out, const char* name, const char* type, const char* locale) = 0;
    // Appends every entry whose type and locale match (null or empty matches any), in mount and
    // directory order. Returns the number appended.
    virtual u32 list_entries(base::h_array<s_arc_entry_ref>* out, const char* type, const char* locale) = 0;

    // Sets the root and takes the shared and locale folder names from the object manager now.
    virtual void set_root(const char* path) = 0;
    virtual u32 add_shared_path(const char* name, base::h_strlist* list) = 0;
    virtual void shared_path(char* dst, const char* name) = 0; // root\shared\name
    virtual void shared_path_str(std::string* dst, const char* name) = 0;
    virtual u32 add_locale_path(const char* name, base::h_strlist* list) = 0;
    virtual void locale_path(char* dst, const char* name) = 0; // root\locale\name
    virtual void locale_path_str(std::string* dst, const char* name) = 0;
    virtual void root_path(char* dst, const char* name) = 0; // root\name
    virtual void shared_user_path(char* dst, const char* name) = 0;
    virtual void shared_user_path_str(std::string* dst, const char* name) = 0;
    // path itself, or its per-user form when the root cannot be written.
    virtual void user_path(char* dst, const char* path) = 0;
    virtual void user_path_str(std::string* dst, const char* path) = 0;
    // common application data\Tessalon\<root's last folder>\path; creates its folders when missing.
    virtual void redirect_to_user_folder(char* dst, const char* path) = 0;
    virtual void redirect_to_user_folder_str(std::string* dst, const char* path) = 0;
    virtual void out_path(char* dst, const char* name) = 0; // out\name
    virtual void out_path_str(std::string* dst, const char* name) = 0;
    virtual const char* get_root() = 0;

    // The text configuration of path, cached; missing files give an empty, cached configuration.
    virtual config::h_config* get_text_config(const char* path, bool use_cache) = 0;
    virtual void clear_text_configs() = 0;
    // The compiled configuration of the disk file path, else (unless disk_only) of the "config"
    // entry named by its file name. Never null. Without use_cache (or with reload) a cached reader
    // of path is released and made again.
    virtual h_ac_reader* get_config_reader(const char* path, bool use_cache, bool reload, bool disk_only) = 0;
    virtual void drop_config_reader(const char* path) = 0;
    virtual void clear_config_readers() = 0;

    // Rebuilds the search folders: add-ons from the per-user paths_cfg, data folders from
    // data_paths_cfg (rows of section), then root\locale\ and root\shared\.
    virtual void build_search_folders(const char* paths_cfg, const char* data_paths_cfg, const char* section) = 0;
    virtual u32 folder_count() = 0;
    // An index at or past the last folder selects the last folder.
    virtual u32 add_folder_path(const char* name, base::h_strlist* list, u32 index) = 0;
    virtual void folder_path(char* dst, const char* name, u32 index) = 0; // folder[index] + name
    virtual void folder_path_str(std::string* dst, const char* name, u32 index) = 0;
    // As get_config_reader, with the disk file looked for in each search folder in turn.
    virtual h_ac_reader* find_config_reader(const char* path, bool use_cache, bool reload) = 0;
    // The first search folder that holds path, else the entry named by its file name.
    virtual bool read_file_any_folder(const char* path, s_file_data* out, const char* type) = 0;
    // As get_config_reader for folder[folder] + path, with only that folder's archives as fall-back.
    virtual h_ac_reader* get_folder_config_reader(const char* path, bool use_cache, u32 folder) = 0;
    virtual bool find_entry_in_folder(s_arc_entry_ref* out, const char* name, const char* type, u32 folder,
                                      const char* locale) = 0;
    // Sets the locale id from the row of node_name whose name is the current locale.
    virtual void load_locale_id(const char* cfg_path, const char* node_name) = 0;
    virtual u32 get_locale_id() = 0;

protected:
    ~h_arcman() = default;
};
