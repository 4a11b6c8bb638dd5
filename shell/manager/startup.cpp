// Start-up: the object manager's constructor builds the services, chooses the program, loads its
// modules, creates and links its objects.
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "core/text.h"
#include "shell/data/arcman.h"
#include "shell/data/compress.h"
#include "shell/data/file_bytes.h"
#include "shell/data/resman.h"
#include "shell/data/text_packs.h"
#include "shell/data/timer.h"
#include "shell/manager/objman.h"
#include "shell/system/sysinfo.h"

namespace shell {

namespace {

constexpr const char* engine_txt = "root\\engine.txt";
constexpr const char* flatdata_path = "root\\programs.flatdata";
constexpr const char* own_section = "i_objman:objman";
constexpr const char* authors = "the engine team";

std::string label(const char* text)
{
    std::ostringstream out;
    out << std::left << std::setw(15) << text << ": ";
    return out.str();
}

// The program record's own parameters.
struct s_program_params {
    const char* name = "";
    const char* ver = "";
    const char* data_path = "";
    const char* locale = "";
    const char* entry = "";
    bool auto_build = false;
    const char* arc_path = "";
    const char* arc_match = "*.*";
    u32 do_reserve = 0;
    bool updater = false;
};

s_program_params read_program_params(h_ac_reader& record, u32 node)
{
    s_program_params p;
    static constexpr s_param_desc table[] = {
        {"$", "name"},       {"$", "ver"},      {"$", "data_path"}, {"$", "locale"},     {"$", "entry"},
        {"b", "auto_build"}, {"$", "arc_path"}, {"$", "arc_match"}, {"u", "do_reserve"}, {"b", "updater"},
    };
    void* const dests[] = {&p.name,       &p.ver,      &p.data_path, &p.locale,     &p.entry,
                           &p.auto_build, &p.arc_path, &p.arc_match, &p.do_reserve, &p.updater};
    record.read_params(node, static_cast<u32>(std::size(table)), table, dests);
    return p;
}

} // namespace

h_objman::h_objman(const char* command_line, const char* code_root)
    : i_objman(this, "i_objman", "objman"), command_line_(command_line ? command_line : ""),
      random_seed_(GetTickCount())
{
    text_ = std::make_unique<text_packs>(this);
    timer_ = std::make_unique<timer_service>();
    // The host thread runs on the first processor from here on, before any module is loaded.
    SetThreadAffinityMask(GetCurrentThread(), 1);
    timer_period_set_ = timeBeginPeriod(1) == TIMERR_NOERROR;
    resman_ = std::make_unique<resource_modules>(this);
    arcman_ = std::make_unique<archive_manager>(this);
    // Texts looked up before the program's archives are mounted (in a constructor) must not keep
    // the packs from seeing the archives' texts for the rest of the run.
    arcman_->set_mount_listener([texts = text_.get()] { texts->archives_changed(); });
    compress_ = std::make_unique<compress_service>();
    sysinfo_ = std::make_unique<system_info>(arcman_.get());

    std::string folder;
    base::split_folder_file(code_root, &folder, nullptr);
    code_folder_ = folder;
    resman_->set_folder(code_folder_.c_str());

    const s_command_line parsed = parse_command_line(command_line_.c_str());
    program_ = parsed.program;
    program_name_ = parsed.name;
    command_args_ = parsed.args;

    start_time_ = timer_->now();
    write_engine_txt(code_root);

    static constexpr base::s_msg_entry messages[] = {{"addobj", &h_objman::on_addobj}, {"run", &h_objman::on_run}};
    set_message_table(messages, 2);
    std::srand(static_cast<unsigned>(timer_->now() / 1000));
    objects_.reserve_vector(4096);
    objects_.append_created(this);

    try {
        build_objects();
    } catch (const errors::h_except& e) {
        report_crash(e);
    }
}

void h_objman::write_engine_txt(const char* code_root)
{
    std::string build;
    get_build_date(&build);
    std::ofstream out(engine_txt, std::ios::out | std::ios::trunc);
    out << label("Engine") << "KORVANE2"
        << " ver. " << 5 << "." << 75 << '\n';
    out << label("Authors") << authors << '\n';
    out << label("Code Root") << (code_root ? code_root : "") << '\n';
    out << label("Build") << build << " "
        << "final release" << '\n';
    out << label("Assembly") << get_assembly() << '\n';
    out << '\n';
}

void h_objman::append_engine_txt(const std::string& line)
{
    std::ofstream out(engine_txt, std::ios::out | std::ios::app);
    out << '\n' << line << '\n';
}

void h_objman::build_objects()
{
    arcman_->out_path_str(&bad_objects_path_, "bad_objects.log");
    DeleteFileA(bad_objects_path_.c_str());
    // The locale starts as "loc_auto", which nothing may read unresolved: the texts, the search
    // folders and the crash report all look for the system's language under its own name.
    set_locale(locale_.c_str());

    get_prog_by_user(!program_.empty());
    if (program_.empty())
        return;
    checkpoint("i_objman::objman() after get_prog_by_user()", 0, 0);

    arcman_->set_root(user_data_path_.c_str());
    arcman_->build_search_folders(paths_config_.c_str(), data_paths_config_.c_str(), own_section);
    if (!find_program_record())
        return;

    u32 own = none_u32;
    if (!record_.find_node(own_section, 0, &own, nullptr))
        return;
    const s_program_params params = read_program_params(record_, own);
    if (*params.locale && locale_ != params.locale)
        set_locale(params.locale);
    append_engine_txt(std::string(params.name) + "  " + params.ver + "  " + locale_);
    updater_ = params.updater;
    arcman_->set_updater_mode(updater_);

    arcman_->set_root(*params.data_path ? params.data_path : user_data_path_.c_str());
    arcman_->build_search_folders(paths_config_.c_str(), data_paths_config_.c_str(), own_section);
    arcman_->load_locale_id("tabs\\base_params.cfgpack", "locales");

    u32 obj_list = none_u32;
    if (!record_.find_node("obj_list", 0, &obj_list, nullptr))
        return;
    collect_and_load_modules();
    checkpoint("i_objman::objman() after load_dlls()", 0, 0);

    const std::vector<std::string> failed = create_program_objects(params.auto_build, params.do_reserve, params.entry);
    if (*params.arc_path)
        arcman_->mount_archives(params.arc_path, params.arc_match);
    checkpoint("i_objman::objman() after construct objects", 0, 0);

    base::h_message sync("sync");
    broadcast(&sync, nullptr);
    base::h_message after_sync("after_sync");
    broadcast(&after_sync, nullptr);
    write_bad_objects(failed);
}

bool h_objman::find_program_record()
{
    const u32 folders = arcman_->folder_count();
    const std::string entry_name = base::file_stem(program_.c_str());
    for (u32 i = 0; i <= folders; ++i) {
        std::string folder;
        if (i < folders)
            arcman_->folder_path_str(&folder, "", i);
        const std::string pack = folder + program_;
        if (file_opens(pack.c_str())) {
            std::ifstream in(pack, std::ios::binary);
            has_record_ = record_.read_stream(in);
            return has_record_;
        }
        const std::string flatdata = folder + flatdata_path;
        if (!file_opens(flatdata.c_str()))
            continue;
        if (flatdata_.open(flatdata.c_str())) {
            const u32 entry = flatdata_.find(entry_name.c_str(), "program", "loc_def");
            if (entry != none_u32) {
                record_.map_entry(&flatdata_, entry);
                has_record_ = true;
                return true;
            }
        }
        flatdata_.close_locked();
    }
    return false;
}

void h_objman::collect_and_load_modules()
{
    std::vector<std::string> folders;
    const u32 count = arcman_->folder_count();
    for (u32 i = 0; i < count; ++i) {
        std::string folder;
        arcman_->folder_path_str(&folder, code_folder_.c_str(), i);
        folders.push_back(folder);
    }
    folders.push_back(code_folder_);

    std::vector<std::string> names;
    u32 list = none_u32;
    const bool listed = record_.find_node("codelib_list", 0, &list, nullptr);
    for (u32 row = 0; listed && row < record_.row_count(list); ++row) {
        const char* name = nullptr;
        if (record_.read_row(list, row, "$", &name) && name)
            names.emplace_back(name);
    }
    base::h_strlist paths;
    paths.reserve(4096, 64);
    collect_module_files(folders, listed ? &names : nullptr, &paths);
    load_dlls(paths);
}

std::vector<std::string> h_objman::create_program_objects(bool auto_build, u32 reserve, const char* entry)
{
    u32 obj_list = none_u32;
    record_.find_node("obj_list", 0, &obj_list, nullptr);
    const u32 rows = record_.row_count(obj_list);
    objects_.reserve((auto_build ? 2 * rows : rows) + reserve);

    std::vector<std::string> failed;
    base::h_strlist* linked = begin_temp_strings();
    const u32 first_linked = linked->count();
    auto create = [&](const std::string& spec) -> base::i_object* {
        std::string iface, name;
        split_object_spec(spec, &iface, &name);
        if (iface.empty() || name.empty())
            return nullptr;
        base::h_mes_addobject add(iface.c_str(), name.c_str(), &record_, 0);
        handle_message(&add);
        const base::s_object_key key{iface.c_str(), name.c_str()};
        base::i_object* obj = find_object(&key);
        if (!obj) {
            failed.push_back(iface + ":" + name);
            return nullptr;
        }
        for (u32 i = 0; auto_build && i < obj->link_count(); ++i) {
            const base::s_link& link = obj->links()[i];
            linked->add_joined(link.iface, link.name, ':');
        }
        return obj;
    };

    for (u32 row = 0; row < rows; ++row) {
        const char* text = nullptr;
        if (!record_.read_row(obj_list, row, "$", &text) || !text)
            continue;
        base::i_object* obj = create(text);
        // The entry is the row whose stored string is the entry value itself, not an equal text.
        if (obj && text == entry)
            entry_ = obj;
    }
    const u32 last_linked = linked->count();
    for (u32 i = first_linked; i < last_linked; ++i)
        create(linked->get(i));
    end_temp_strings();
    return failed;
}

void h_objman::write_bad_objects(const std::vector<std::string>& failed)
{
    if (failed.empty())
        return;
    std::ofstream bad(bad_objects_path_, std::ios::out | std::ios::trunc);
    for (const std::string& spec : failed)
        bad << spec << '\n';
}

} // namespace shell
