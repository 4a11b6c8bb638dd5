#pragma once
// h_objman: the shell's object manager. A thin front over small parts: the object table, the
// channels, the modules, the log and the small services; start-up (the constructor), programs and
// settings, and shutdown (the destructor) live in files of their own.
#include <memory>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/objman.h"
#include "core/strlist.h"
#include "api/shell/resmap.h"
#include "shell/config/cfg_reader.h"
#include "shell/manager/channels.h"
#include "shell/manager/log.h"
#include "shell/manager/modules.h"
#include "shell/manager/object_table.h"
#include "shell/manager/services.h"

namespace config {
class h_config;
}

namespace shell {

class archive_manager;
class compress_service;
class resource_modules;
class system_info;
class text_packs;
class timer_service;

// What the user settings say (section "i_objman:objman" of "root\default.engcfg").
struct s_user_settings {
    std::string locale = "loc_auto"; // without the key: the system's language
    std::string program;
    float auto_start = 0;
    std::string but_locales;
    std::string data_path;
    std::string path_base; // empty when the settings do not replace "config\paths.cfgpack"
    std::string proj_base; // empty when the settings do not replace "data\paths.cfgpack"
    i_objman::string_list programs;
    i_objman::string_list recent;
    i_objman::string_list locales;
};

class h_objman final : public i_objman {
public:
    // Builds the services and, when a program is chosen, its modules and objects.
    h_objman(const char* command_line, const char* code_root);
    // The shutdown: objects, queued files, the restart, the services and the modules, in that order.
    ~h_objman() override;

    const std::vector<s_channel_entry>* get_channel(const char* channel) override;
    void set_channel_by_keys(const char* channel, const char* message,
                             const std::vector<base::s_object_key>* keys) override;
    void set_channel(const char* channel, const char* message, const string_list* specs) override;
    int find_program(const string_list* list, u32 token, const std::string& name) override;
    bool add_program_by_dialog(const char* start, string_list* programs) override;
    base::i_object* find_object(const base::s_object_key* key) override;
    void release_object_by_key(const base::s_object_key* key) override;
    void release_object(base::i_object* obj) override;
    int broadcast(base::h_message* msg, const char* channel) override;
    base::s_object_key* get_entry_key(base::s_object_key* out) override;
    void log(base::i_object* sender, u32 flags, const char* format, va_list args) override;
    void set_log_level(u8 level) override;
    void list_interfaces(std::vector<const char*>* out) override;
    void list_objects(std::vector<base::s_object_key>* out) override;
    void destroy_all_objects() override;
    u32 get_build_number() override;
    u32 get_build_date(std::string* out) override;
    u32 get_assembly() override;
    HANDLE shell_execute(const char* file, u8 flags, const char* parameters, HWND window, const char* folder,
                         const char* verb, int show) override;
    const char* get_program() override { return program_.c_str(); }
    const char* get_locale() override { return locale_.c_str(); }
    const char* get_shared_name() override { return shared_name_.c_str(); }
    void set_locale(const char* locale) override;
    const char* get_temp_folder() override;
    void delete_at_exit(const base::h_strlist* paths) override;
    bool is_developer_mode() override;
    bool locale_less(const char** a, const char** b) override;
    void list_object_keys(std::vector<base::s_object_key>* out) override;
    void release_all_except(const std::vector<base::s_object_key>* keep) override;
    void set_random_seed(u32 seed) override { random_seed_ = seed; }
    u32 random() override { return next_random(&random_seed_); }
    h_compress* get_compress() override;
    h_arcman* get_arcman() override;
    h_text* get_text() override;
    h_resman* get_resman() override;
    h_timer* get_timer() override;
    u64 get_run_time() override;
    h_sysinfo* get_sysinfo() override;
    bool launch_starter(const char* program, const char* extra) override;
    const char* get_command_args() override { return command_args_.c_str(); }
    const char* get_code_root() override { return code_folder_.c_str(); }
    void checkpoint(const char*, u32, u32) override {}
    base::h_strlist* begin_temp_strings() override { return scratch_.begin(); }
    void end_temp_strings() override { scratch_.end(); }
    void unregister_object(base::i_object* obj) override;
    const char* get_paths_config() override { return paths_config_.c_str(); }
    void set_mode(u32 mode) override { mode_ = mode < 4 ? mode : 0; }
    u32 get_mode() override { return mode_; }
    bool is_mode_2() override { return mode_ == 2; }
    bool is_mode_3() override { return mode_ == 3; }
    bool is_mode_1() override { return mode_ == 1; }
    bool is_mode_set() override { return mode_ != 0; }
    bool is_mode_0_or_1() override { return !is_mode_set() || is_mode_1(); }
    base::i_object* get_object_by_index(u32 index) override { return objects_.by_index(index); }
    void intern_key(u32 key) override { keys_.intern(key); }
    int get_key_id(u32 key) override { return keys_.id_of(key); }
    u32 get_key_by_id(u32 id) override { return keys_.key_of(id); }
    void set_user_value(int value) override { user_value_ = value; }
    int get_user_value() override { return user_value_; }
    const char* get_program_name() override { return program_name_.c_str(); }
    void set_restart_args(const char* extra) override { restart_args_ = extra ? extra : ""; }

    // "addobj": creates or finds the object and registers it under its own identity.
    static void on_addobj(base::i_object* self, base::h_message* msg);
    // "run": the entry object's main loop; an escaping exception or machine fault ends in the
    // crash report.
    static void on_run(base::i_object* self, base::h_message* msg);
    base::i_object* create_object(const base::h_mes_addobject* msg);
    // Writes "last_bug.txt", opens it and ends the process with exit code 1.
    [[noreturn]] void report_crash(const errors::h_except& e);
    void load_dlls(const base::h_strlist& paths) { modules_.load_dlls(paths); }

private:
    bool query_has_channel(const char* channel) override { return channels_.has(channel); }

    // Start-up.
    void build_objects();
    bool find_program_record();
    void collect_and_load_modules();
    // Creates the objects of "obj_list"; returns the specifications that no module made, in the
    // order they failed.
    std::vector<std::string> create_program_objects(bool auto_build, u32 reserve, const char* entry);
    // "bad_objects.log", once the objects are linked.
    void write_bad_objects(const std::vector<std::string>& failed);
    void write_engine_txt(const char* code_root);
    void append_engine_txt(const std::string& line);

    // Programs and settings.
    void get_prog_by_user(bool program_given);
    bool load_settings(config::h_config* config);
    void set_program(const std::string& token);
    void write_settings(const s_user_settings& settings);

    // Shutdown.
    void queue_temp_folder();
    void delete_queued_files();

    object_table objects_;
    module_list modules_;
    base::i_object* entry_ = nullptr;
    h_log log_;
    std::string shared_name_ = "shared";
    std::string locale_ = "loc_auto";
    std::string program_;
    std::string program_name_;
    std::string temp_folder_;
    std::string command_line_;
    std::string command_args_;
    std::string code_folder_;
    std::string paths_config_ = "config\\paths.cfgpack";
    std::string data_paths_config_ = "data\\paths.cfgpack";
    std::string user_data_path_;
    std::vector<std::string> delete_list_;
    std::string restart_args_;
    u32 random_seed_;
    u64 start_time_ = 0;

    std::unique_ptr<text_packs> text_;
    std::unique_ptr<timer_service> timer_;
    std::unique_ptr<resource_modules> resman_;
    std::unique_ptr<archive_manager> arcman_;
    std::unique_ptr<compress_service> compress_;
    channel_map channels_{objects_};
    std::unique_ptr<system_info> sysinfo_;

    scratch_pool scratch_;
    u32 mode_ = 0;
    int user_value_ = -1;
    key_table keys_;

    fmap::h_resmap flatdata_;   // "root\programs.flatdata"
    config::cfg_reader record_; // the program record
    bool has_record_ = false;
    bool updater_ = false;
    bool timer_period_set_ = false;
    std::string bad_objects_path_;
};

} // namespace shell
