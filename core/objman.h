#pragma once
// i_objman: the engine's object manager, one per run, built by the shell and reached from every
// object through its manager field. It owns the program's objects, the loaded modules, the message
// channels and the shell's services, which it lends out (callers never free them). Every module
// calls it through this table of virtual operations, so the slot order below is fixed.
#include <windows.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "core/object.h"

class h_compress;
class h_arcman;
class h_text;
class h_resman;
class h_timer;
class h_sysinfo;

namespace base {
class h_strlist;
}

// One subscriber of a message channel: the object and its handler for the channel's message.
struct s_channel_entry {
    base::i_object* object;
    base::msg_handler handler;
};

// Log flags: the low byte is the level, the rest routes and shapes the line.
namespace log_flags {
inline constexpr u32 none = 0;
inline constexpr u32 info = 1;     // "INFO: "
inline constexpr u32 warning = 2;  // "WARNING: "
inline constexpr u32 error = 3;    // "ERROR! "
inline constexpr u32 critical = 4; // "CRITICAL ERROR! "
inline constexpr u32 hardware = 5; // "HARDWARE FAIL! "
inline constexpr u32 level_mask = 0xFF;
inline constexpr u32 common = 0x10000;      // to "common_engine.log"
inline constexpr u32 no_identity = 0x20000; // without the sender's identity tag
inline constexpr u32 no_prefix = 0x40000;   // without the level prefix
inline constexpr u32 timestamp = 0x80000;   // with the UTC time of day
inline constexpr u32 iface_file = 0x100000; // to the sender's interface file "%s.log"
inline constexpr u32 no_newline = 0x200000; // without the end of line
} // namespace log_flags

class i_objman : public base::i_object {
public:
    using string_list = std::vector<std::string>;

    using base::i_object::i_object;

    // Subscribers of a channel; a shared empty list for a channel that does not exist.
    virtual const std::vector<s_channel_entry>* get_channel(const char* channel) = 0;
    virtual void set_channel_by_keys(const char* channel, const char* message,
                                     const std::vector<base::s_object_key>* keys) = 0;
    // specs null: every object that handles message.
    virtual void set_channel(const char* channel, const char* message, const string_list* specs) = 0;
    // Index of the first entry whose comma-separated token number token equals name, else -1.
    virtual int find_program(const string_list* list, u32 token, const std::string& name) = 0;
    virtual bool add_program_by_dialog(const char* start, string_list* programs) = 0;
    virtual base::i_object* find_object(const base::s_object_key* key) = 0;
    virtual void release_object_by_key(const base::s_object_key* key) = 0;
    // Drops one reference; the last one destroys the object.
    virtual void release_object(base::i_object* obj) = 0;
    // To a channel, or to every object when channel is null. The result carries no meaning.
    virtual int broadcast(base::h_message* msg, const char* channel) = 0;
    virtual base::s_object_key* get_entry_key(base::s_object_key* out) = 0;
    // Every variable argument is the address of a value.
    virtual void log(base::i_object* sender, u32 flags, const char* format, va_list args) = 0;
    virtual void set_log_level(u8 level) = 0;
    virtual void list_interfaces(std::vector<const char*>* out) = 0;
    virtual void list_objects(std::vector<base::s_object_key>* out) = 0;
    virtual void destroy_all_objects() = 0;
    virtual u32 get_build_number() = 0;
    virtual u32 get_build_date(std::string* out) = 0;
    virtual u32 get_assembly() = 0;
    virtual HANDLE shell_execute(const char* file, u8 flags, const char* parameters, HWND window, const char* folder,
                                 const char* verb, int show) = 0;
    virtual const char* get_program() = 0;
    virtual const char* get_locale() = 0;
    virtual const char* get_shared_name() = 0;
    virtual void set_locale(const char* locale) = 0;
    virtual const char* get_temp_folder() = 0;
    virtual void delete_at_exit(const base::h_strlist* paths) = 0;
    virtual bool is_developer_mode() = 0;
    virtual bool locale_less(const char** a, const char** b) = 0;
    virtual void list_object_keys(std::vector<base::s_object_key>* out) = 0;
    virtual void release_all_except(const std::vector<base::s_object_key>* keep) = 0;
    virtual void set_random_seed(u32 seed) = 0;
    virtual u32 random() = 0;
    virtual h_compress* get_compress() = 0;
    virtual h_arcman* get_arcman() = 0;
    virtual h_text* get_text() = 0;
    virtual h_resman* get_resman() = 0;
    virtual h_timer* get_timer() = 0;
    // Microseconds since the object manager was built.
    virtual u64 get_run_time() = 0;
    virtual h_sysinfo* get_sysinfo() = 0;
    virtual bool launch_starter(const char* program, const char* extra) = 0;
    virtual const char* get_command_args() = 0;
    virtual const char* get_code_root() = 0;
    // Progress hook of the start-up; does nothing.
    virtual void checkpoint(const char* text, u32 a, u32 b) = 0;
    // Marks the scratch pool and lends it; end_temp_strings drops what was added since.
    virtual base::h_strlist* begin_temp_strings() = 0;
    virtual void end_temp_strings() = 0;
    // Removes obj from the object table and drops every channel.
    virtual void unregister_object(base::i_object* obj) = 0;
    virtual const char* get_paths_config() = 0;
    virtual void set_mode(u32 mode) = 0;
    virtual u32 get_mode() = 0;
    virtual bool is_mode_2() = 0;
    virtual bool is_mode_3() = 0;
    virtual bool is_mode_1() = 0;
    virtual bool is_mode_set() = 0;
    virtual bool is_mode_0_or_1() = 0;
    // The object of that creation index; null past the end or when it has been destroyed.
    virtual base::i_object* get_object_by_index(u32 index) = 0;
    virtual void intern_key(u32 key) = 0;
    virtual int get_key_id(u32 key) = 0;
    virtual u32 get_key_by_id(u32 id) = 0;
    virtual void set_user_value(int value) = 0;
    virtual int get_user_value() = 0;
    virtual const char* get_program_name() = 0;
    virtual void set_restart_args(const char* extra) = 0;

    // True when the channel exists; never creates one.
    bool has_channel(const char* channel) { return query_has_channel(channel); }

private:
    virtual bool query_has_channel(const char* channel) = 0;
};
