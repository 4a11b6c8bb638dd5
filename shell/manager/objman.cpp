#include "shell/manager/objman.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "core/dirs.h"
#include "core/text.h"
#include "shell/data/arcman.h"
#include "shell/data/compress.h"
#include "shell/data/resman.h"
#include "shell/data/text_packs.h"
#include "shell/data/timer.h"
#include "shell/system/sysinfo.h"

namespace shell {

namespace {

constexpr u32 build_number = 1355;
constexpr u32 assembly_number = 1382;
constexpr const char* build_date = "Oct 20 2011";
constexpr const char* build_time = "11:21:24";

} // namespace

// --- Objects ------------------------------------------------------------------------------------

base::i_object* h_objman::create_object(const base::h_mes_addobject* msg)
{
    return objects_.create(modules_.factories(), msg, this);
}

void h_objman::on_addobj(base::i_object* self, base::h_message* msg)
{
    auto* manager = static_cast<h_objman*>(self);
    base::i_object* obj = manager->create_object(static_cast<base::h_mes_addobject*>(msg));
    // A channel is a snapshot of the table: an object that joins it at run time would miss every
    // "render", "reninv" and "renres" of the channels built before. Users rebuild them, as after
    // a removal.
    if (obj && manager->objects_.add(obj))
        manager->channels_.clear();
}

base::i_object* h_objman::find_object(const base::s_object_key* key)
{
    return objects_.find(key);
}

void h_objman::release_object_by_key(const base::s_object_key* key)
{
    release_object(find_object(key));
}

void h_objman::release_object(base::i_object* obj)
{
    objects_.release(obj);
}

void h_objman::unregister_object(base::i_object* obj)
{
    if (obj && objects_.remove(obj))
        channels_.clear();
}

base::s_object_key* h_objman::get_entry_key(base::s_object_key* out)
{
    out->iface = entry_ && entry_->interface_name() ? entry_->interface_name() : "";
    out->name = entry_ ? entry_->name() : "";
    return out;
}

void h_objman::list_interfaces(std::vector<const char*>* out)
{
    modules_.list_interfaces(out);
}

void h_objman::list_objects(std::vector<base::s_object_key>* out)
{
    objects_.list_keys(out);
}

void h_objman::list_object_keys(std::vector<base::s_object_key>* out)
{
    objects_.list_keys(out);
}

void h_objman::destroy_all_objects()
{
    objects_.destroy_all();
}

void h_objman::release_all_except(const std::vector<base::s_object_key>* keep)
{
    objects_.release_all_except(keep);
}

// --- Channels -----------------------------------------------------------------------------------

const std::vector<s_channel_entry>* h_objman::get_channel(const char* channel)
{
    return channels_.get(channel);
}

void h_objman::set_channel_by_keys(const char* channel, const char* message,
                                   const std::vector<base::s_object_key>* keys)
{
    channels_.set_by_keys(channel, message, keys);
}

void h_objman::set_channel(const char* channel, const char* message, const string_list* specs)
{
    channels_.set(channel, message, specs);
}

int h_objman::broadcast(base::h_message* msg, const char* channel)
{
    channels_.broadcast(msg, channel);
    return 0;
}

// --- Log ----------------------------------------------------------------------------------------

void h_objman::log(base::i_object* sender, u32 flags, const char* format, va_list args)
{
    if (!log_.wants(flags))
        return;
    std::string path;
    arcman_->out_path_str(&path, h_log::file_name(sender, flags).c_str());
    log_.write(path, sender, flags, format, args);
}

void h_objman::set_log_level(u8 level)
{
    log_.set_level(level);
}

// --- Build data, locale, folders ----------------------------------------------------------------

u32 h_objman::get_build_number()
{
    return build_number;
}

u32 h_objman::get_build_date(std::string* out)
{
    *out = std::string(build_date) + " " + build_time;
    return get_build_number();
}

u32 h_objman::get_assembly()
{
    return assembly_number;
}

void h_objman::set_locale(const char* locale)
{
    locale_ = resolve_locale(locale, user_language_id().c_str());
    apply_runtime_locale(locale_);
}

bool h_objman::locale_less(const char** a, const char** b)
{
    return shell::locale_less(locale_, a ? *a : nullptr, b ? *b : nullptr);
}

const char* h_objman::get_temp_folder()
{
    if (temp_folder_.empty()) {
        temp_folder_ = system_temp_folder() + "korv_temp\\";
        base::create_dirs(temp_folder_.c_str());
    }
    return temp_folder_.c_str();
}

bool h_objman::is_developer_mode()
{
    FILE* flag = std::fopen("root\\korvane2_dev.flag", "rb");
    if (!flag)
        return false;
    std::fclose(flag);
    return true;
}

HANDLE h_objman::shell_execute(const char* file, u8 flags, const char* parameters, HWND window, const char* folder,
                               const char* verb, int show)
{
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    if (flags & 1)
        info.fMask |= SEE_MASK_NOCLOSEPROCESS;
    if (flags & 2)
        info.fMask |= SEE_MASK_NO_CONSOLE; // a console program shares the caller's console
    info.hwnd = window;
    info.lpVerb = verb;
    info.lpFile = file;
    info.lpParameters = parameters;
    info.lpDirectory = folder;
    info.nShow = show;
    if (!ShellExecuteExA(&info))
        return nullptr;
    return info.hProcess;
}

u64 h_objman::get_run_time()
{
    return timer_->elapsed(&start_time_);
}

// --- Services -----------------------------------------------------------------------------------

h_compress* h_objman::get_compress()
{
    return compress_.get();
}

h_arcman* h_objman::get_arcman()
{
    return arcman_.get();
}

h_text* h_objman::get_text()
{
    return text_.get();
}

h_resman* h_objman::get_resman()
{
    return resman_.get();
}

h_timer* h_objman::get_timer()
{
    return timer_.get();
}

h_sysinfo* h_objman::get_sysinfo()
{
    return sysinfo_.get();
}

} // namespace shell
