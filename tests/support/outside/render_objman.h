#pragma once
// The object manager as the renderer's objects see it, until they run under the shell's own: an
// object table in registration order, message channels, a log that keeps each line's flags, format
// and text, and the shell's real timer, text packs and archive manager. System information only
// records the video memory that it is told to assume.
#include <memory>
#include <string>
#include <vector>

#include "api/shell/sysinfo.h"
#include "tests/support/stub_objman.h"

namespace shell {
class archive_manager;
class text_packs;
class timer_service;
} // namespace shell

namespace test {

class recording_sysinfo : public h_sysinfo {
public:
    u64 physical_memory() override { return physical_bytes; }
    u64 video_memory() override { return video_bytes; }
    u32 cpu_features() override { return 0; }
    u64 cpu_frequency() override { return 0; }
    u32 cpu_count() override { return 1; }
    u32 os_version(u32* minor) override
    {
        if (minor)
            *minor = 0;
        return 0;
    }
    const char* user_name() override { return ""; }
    const char* computer_name() override { return ""; }
    u32 page_size() override { return 4096; }
    u32 allocation_granularity() override { return 65536; }
    void force_video_memory(u32 megabytes) override { forced_megabytes = megabytes; }

    u32 forced_megabytes = 0;
    u64 physical_bytes = 0;
    u64 video_bytes = 0;
};

struct log_line {
    u32 flags;
    std::string format;
    std::string text; // as the shell's log writes it
};

class render_objman : public stub_objman {
public:
    // root: the folder whose "out" folder receives the logs and whose "shared" folder is the one
    // search folder.
    explicit render_objman(const std::string& root);
    ~render_objman() override;

    // Adds obj to the table (after the objects added before it) and to every channel whose
    // message it handles.
    void add_object(base::i_object* obj);
    void remove_object(base::i_object* obj);
    // "sync" to every object, in table order.
    void sync_all();
    // Sends a message without payload to every object that handles it.
    void send(const char* name);
    bool logged(const std::string& format) const;

    std::vector<log_line> log_lines;
    // Every message broadcast, by name, in order.
    std::vector<std::string> broadcasts;
    recording_sysinfo sysinfo;

    base::i_object* find_object(const base::s_object_key* key) override;
    void unregister_object(base::i_object* obj) override;
    void log(base::i_object* sender, u32 flags, const char* format, va_list args) override;
    const std::vector<s_channel_entry>* get_channel(const char* channel) override;
    void set_channel(const char* channel, const char* message, const string_list* specs) override;
    int broadcast(base::h_message* msg, const char* channel) override;
    const char* get_locale() override { return "loc_eng"; }
    h_arcman* get_arcman() override;
    h_text* get_text() override;
    h_timer* get_timer() override;
    h_sysinfo* get_sysinfo() override { return &sysinfo; }
    base::h_strlist* begin_temp_strings() override;
    void end_temp_strings() override;

private:
    bool query_has_channel(const char* channel) override;

    struct channel {
        std::string name;
        std::string message;
        std::vector<s_channel_entry> entries;
    };

    std::vector<base::i_object*> objects_;
    std::vector<channel> channels_;
    std::unique_ptr<shell::timer_service> timer_;
    std::unique_ptr<shell::archive_manager> arcman_;
    std::unique_ptr<shell::text_packs> text_;
    std::unique_ptr<base::h_strlist> temp_strings_;
    std::vector<u32> temp_marks_;
};

} // namespace test
