/*
 * Implements the object manager over a map keyed by interface name and object name. Only add,
 * find_object and unregister_object touch the stored objects or look them up for a caller, besides
 * the test's own check through holds; unregistrations and log calls are also kept as strings. The
 * other overrides ignore their arguments and return fixed neutral values, so a derived class needs
 * to replace just those its tests depend on.
 */
#pragma once
// A stand-in object manager for the core tests, which run before and beneath the shell: a plain
// table of objects, with every other operation neutral. Tests of the shell use the real one.
#include <map>
#include <string>
#include <vector>

#include "core/objman.h"

namespace test {

// The table holds plain pointers and deletes nothing, so an object has to be unregistered before
// it is destroyed, or later lookups return a dangling pointer.
class stub_objman : public i_objman {
public:
    // The manager is its own manager. The base constructor receives this before table_ exists, so
    // it may store the pointer but must not look up objects through it.
    stub_objman() : i_objman(this, "i_objman", "objman") {}

    // A second object with the same pair of names silently replaces the first.
    void add(base::i_object* obj) { table_[key_of(obj)] = obj; }
    // Compares names and not addresses: a different object with the same pair of names also counts
    // as held.
    bool holds(base::i_object* obj) const { return table_.count(key_of(obj)) != 0; }
    std::vector<std::string> unregistered;
    std::vector<std::string> log_lines;

    base::i_object* find_object(const base::s_object_key* key) override
    {
        // Null fields become empty strings, since a std::string cannot be built from null. A null
        // interface name therefore finds what key_of filed under an empty one.
        auto it = table_.find({key->iface ? key->iface : "", key->name ? key->name : ""});
        return it == table_.end() ? nullptr : it->second;
    }
    void unregister_object(base::i_object* obj) override
    {
        // The identity is recorded even when the object was never added, in which case the erase
        // does nothing. Both steps ask the object for its names, so it must still be able to
        // answer.
        unregistered.push_back(obj->identity());
        table_.erase(key_of(obj));
    }
    void log(base::i_object* sender, u32, const char* format, va_list) override
    {
        // The format is stored unexpanded and the arguments are dropped: "%d files" stays as it is
        // after the identity and a space. With a null sender the line starts with that space.
        log_lines.push_back(std::string(sender ? sender->identity() : "") + " " + (format ? format : ""));
    }

    // Points at a member that stays empty, so callers can iterate over the result without a null
    // check.
    const std::vector<s_channel_entry>* get_channel(const char*) override { return &no_channel_; }
    void set_channel_by_keys(const char*, const char*, const std::vector<base::s_object_key>*) override {}
    void set_channel(const char*, const char*, const string_list*) override {}
    int find_program(const string_list*, u32, const std::string&) override { return -1; }
    bool add_program_by_dialog(const char*, string_list*) override { return false; }
    void release_object_by_key(const base::s_object_key*) override {}
    void release_object(base::i_object*) override {}
    int broadcast(base::h_message*, const char*) override { return 0; }
    // Returns the caller's own pointer without writing to it, so the key keeps whatever it held
    // before.
    base::s_object_key* get_entry_key(base::s_object_key* out) override { return out; }
    void set_log_level(u8) override {}
    void list_interfaces(std::vector<const char*>*) override {}
    void list_objects(std::vector<base::s_object_key>*) override {}
    void destroy_all_objects() override {}
    u32 get_build_number() override { return 0; }
    u32 get_build_date(std::string*) override { return 0; }
    u32 get_assembly() override { return 0; }
    HANDLE shell_execute(const char*, u8, const char*, HWND, const char*, const char*, int) override { return nullptr; }
    const char* get_program() override { return ""; }
    const char* get_locale() override { return ""; }
    const char* get_shared_name() override { return "shared"; }
    void set_locale(const char*) override {}
    const char* get_temp_folder() override { return ""; }
    void delete_at_exit(const base::h_strlist*) override {}
    bool is_developer_mode() override { return false; }
    bool locale_less(const char**, const char**) override { return false; }
    void list_object_keys(std::vector<base::s_object_key>*) override {}
    void release_all_except(const std::vector<base::s_object_key>*) override {}
    void set_random_seed(u32) override {}
    u32 random() override { return 0; }
    h_compress* get_compress() override { return nullptr; }
    h_arcman* get_arcman() override { return nullptr; }
    h_text* get_text() override { return nullptr; }
    h_resman* get_resman() override { return nullptr; }
    h_timer* get_timer() override { return nullptr; }
    u64 get_run_time() override { return 0; }
    h_sysinfo* get_sysinfo() override { return nullptr; }
    bool launch_starter(const char*, const char*) override { return false; }
    const char* get_command_args() override { return ""; }
    const char* get_code_root() override { return ""; }
    void checkpoint(const char*, u32, u32) override {}
    base::h_strlist* begin_temp_strings() override { return nullptr; }
    void end_temp_strings() override {}
    const char* get_paths_config() override { return ""; }
    void set_mode(u32) override {}
    u32 get_mode() override { return 0; }
    bool is_mode_2() override { return false; }
    bool is_mode_3() override { return false; }
    bool is_mode_1() override { return false; }
    bool is_mode_set() override { return false; }
    // The one mode query that is true, in agreement with get_mode: set_mode is ignored and the
    // mode stays 0.
    bool is_mode_0_or_1() override { return true; }
    base::i_object* get_object_by_index(u32) override { return nullptr; }
    void intern_key(u32) override {}
    int get_key_id(u32) override { return -1; }
    u32 get_key_by_id(u32) override { return 0; }
    void set_user_value(int) override {}
    int get_user_value() override { return -1; }
    const char* get_program_name() override { return ""; }
    void set_restart_args(const char*) override {}

private:
    bool query_has_channel(const char*) override { return false; }
    // Shared by add, holds and unregister_object. find_object builds its key by hand and must
    // follow the same order and null rule, or lookups miss.
    static std::pair<std::string, std::string> key_of(const base::i_object* obj)
    {
        return {obj->interface_name() ? obj->interface_name() : "", obj->name()};
    }

    std::map<std::pair<std::string, std::string>, base::i_object*> table_;
    std::vector<s_channel_entry> no_channel_;
};

} // namespace test
