// Programs and user settings: which program to run, with which locale, and the selection dialog.
#include "shell/manager/settings.h"

#include <windows.h>
#include <commdlg.h>

#include <cstdio>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "core/dirs.h"
#include "core/text.h"
#include "shell/config/text_config.h"
#include "shell/data/arcman.h"
#include "shell/dialogs/regprog.h"

namespace shell {

namespace {

constexpr const char* settings_path = "root\\default.engcfg";
constexpr const char* flatdata_path = "root\\programs.flatdata";
constexpr const char* own_section = "i_objman:objman";
constexpr u32 program_dialog_id = 407;

// The language's escapes for the characters that would end a statement or a block.
std::string escaped(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c == ';' || c == '{' || c == '}')
            out += '$';
        out += c;
    }
    return out;
}

void write_list(std::ostream& out, const char* comment, const char* name, const i_objman::string_list& entries)
{
    out << comment << "\n\t" << name << "()\n\t{\n";
    for (const std::string& entry : entries)
        out << "\t\t" << escaped(entry) << ";\n";
    out << "\t}// end of " << name << "\n\n";
}

} // namespace

std::string settings_text(const s_user_settings& s, const std::string& shared_name)
{
    std::ostringstream out;
    auto value = [&](const char* comment, const char* key, const std::string& text) {
        if (comment)
            out << comment << '\n';
        out << '\t' << key << "\t= " << escaped(text) << ";\n";
    };
    out << "//\xea\xee\xed\xf4\xe8\xe3\xf3\xf0\xe0\xf6\xe8\xff KORVANE2\n";
    out << "i_objman:objman()\n{\n\n";
    value("\t//\xf2\xe5\xea\xf3\xf9\xe0\xff \xeb\xee\xea\xe0\xeb\xfc", "locale", s.locale);
    value("\t//\xeb\xee\xea\xe0\xeb\xfc \xef\xee \xf3\xec\xee\xeb\xf7\xe0\xed\xe8\xfe", "shared", shared_name);
    value("\t//\xef\xf0\xee\xe3\xf0\xe0\xec\xec\xe0 \xef\xee \xf3\xec\xee\xeb\xf7\xe0\xed\xe8\xfe", "program",
          s.program);
    std::ostringstream seconds;
    seconds << std::fixed << std::setprecision(2) << s.auto_start;
    value("\t//\xe2\xf0\xe5\xec\xff \xe0\xe2\xf2\xee\xe7\xe0\xef\xf3\xf1\xea\xe0, \xf1 (\xe5\xf1\xeb\xe8 0 - "
          "\xe7\xe0\xef\xf3\xf1\xea\xe0\xe5\xf2\xf1\xff \xe1\xe5\xe7 \xe4\xe8\xe0\xeb\xee\xe3\xe0)",
          "auto_start", seconds.str());
    value("\t//\xed\xe0\xe7\xe2\xe0\xed\xe8\xff \xea\xed\xee\xef\xee\xea", "but_locales", s.but_locales);
    value("\t//\xef\xf3\xf2\xfc \xea \xe4\xe0\xed\xed\xfb\xec (\xe0\xea\xf2\xe8\xe2\xed\xfb\xe9 "
          "\xef\xf0\xee\xe5\xea\xf2)",
          "data_path", s.data_path);
    // The search-folder configurations, only when the user replaced them.
    if (!s.path_base.empty())
        value(nullptr, "path_base", s.path_base);
    if (!s.proj_base.empty())
        value(nullptr, "proj_base", s.proj_base);
    out << '\n';
    write_list(out, "\t//\xf1\xef\xe8\xf1\xee\xea \xef\xf0\xee\xe3\xf0\xe0\xec\xec", "programs", s.programs);
    write_list(out,
               "\t//\xf1\xef\xe8\xf1\xee\xea \xf7\xe0\xf1\xf2\xee \xe8\xf1\xef\xee\xeb\xfc\xe7\xf3\xe5\xec\xfb\xf5 "
               "\xef\xf0\xee\xe3\xf0\xe0\xec\xec",
               "recent", s.recent);
    write_list(out, "\t//\xf1\xef\xe8\xf1\xee\xea \xeb\xee\xea\xe0\xeb\xe5\xe9", "locales", s.locales);
    out << "}// end of i_objman::objman\n";
    return out.str();
}

bool replace_file(const std::string& path, const std::string& text)
{
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::out | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            DeleteFileA(temporary.c_str());
            return false;
        }
    }
    if (MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileA(temporary.c_str());
    return false;
}

std::string relative_to_current(const std::string& path)
{
    std::string lowered = path;
    base::to_lower(&lowered);
    std::string folder = base::current_directory() + "\\";
    base::to_lower(&folder);
    const std::size_t at = lowered.find(folder);
    return at == std::string::npos ? lowered : lowered.substr(at + folder.size());
}

int h_objman::find_program(const string_list* list, u32 token, const std::string& name)
{
    return find_list_entry(list, token, name);
}

bool h_objman::load_settings(config::h_config* config)
{
    if (file_readable(settings_path)) {
        config->load_file(settings_path);
        return false;
    }
    if (!flatdata_.is_open() && !flatdata_.open(flatdata_path))
        return false;
    const std::string name = "pack_" + base::file_stem(settings_path);
    const u32 entry = flatdata_.find(name.c_str(), "progdesc", "loc_def");
    if (entry == none_u32)
        return false;
    s_file_data text;
    text.entry = entry;
    text.archive = &flatdata_;
    config->load_text(&text, nullptr, nullptr);
    release_file_data(&text);
    return true;
}

void h_objman::set_program(const std::string& token)
{
    program_ = token;
    base::split_path(program_.c_str(), nullptr, nullptr, &program_name_, nullptr);
}

void h_objman::get_prog_by_user(bool program_given)
{
    config::text_config config;
    const bool from_default = load_settings(&config);
    u32 section = none_u32;
    if (!config.find_node(own_section, 0, &section))
        return;

    s_user_settings s;
    std::string shared = shared_name_;
    static constexpr s_param_desc table[] = {{"s", "locale"},      {"s", "program"},   {"f", "auto_start"},
                                             {"s", "but_locales"}, {"s", "data_path"}, {"s", "path_base"},
                                             {"s", "proj_base"},   {"s", "shared"}};
    void* const dests[] = {&s.locale,    &s.program,   &s.auto_start, &s.but_locales,
                           &s.data_path, &s.path_base, &s.proj_base,  &shared};
    config.read_params(section, static_cast<u32>(std::size(table)), table, dests);
    user_data_path_ = s.data_path;
    shared_name_ = shared;
    if (!s.path_base.empty())
        paths_config_ = s.path_base;
    if (!s.proj_base.empty())
        data_paths_config_ = s.proj_base;

    if (program_given) {
        set_locale(s.locale.c_str());
        return;
    }
    if (s.auto_start <= 0) {
        set_locale(s.locale.c_str());
        set_program(s.program);
        return;
    }

    auto statements_of = [&](const char* block, string_list* out) {
        u32 node = none_u32;
        if (config.find_node(block, section, &node))
            config.get_statements(node, out);
    };
    statements_of("programs", &s.programs);
    statements_of("locales", &s.locales);
    statements_of("recent", &s.recent);
    auto keep_valid = [&](string_list* list) {
        std::erase_if(*list, [&](const std::string& entry) {
            std::string pack;
            base::nth_list_token(entry.c_str(), &pack, 0);
            return !file_readable(pack) || !check_program_record(pack, nullptr);
        });
    };
    keep_valid(&s.programs);
    keep_valid(&s.recent);

    std::string locale = s.locale;
    bool started = false;
    {
        dialogs::h_dlg_regprog dialog(this, &s.programs, &s.recent, &s.locales, s.but_locales.c_str(), &s.program,
                                      &locale, s.auto_start);
        if (dialog.create(program_dialog_id, nullptr))
            dialog.run(0);
        started = dialog.started();
    }
    s.locale = locale;
    if (!from_default)
        replace_file(settings_path, settings_text(s, shared_name_));
    if (started && !locale.empty() && !s.program.empty()) {
        set_locale(locale.c_str());
        set_program(s.program);
    }
}

bool h_objman::check_program_record(const std::string& path, std::string* description)
{
    h_ac_reader* reader = nullptr;
    config::cfg_reader entry_reader;
    const bool on_disk = file_readable(path);
    if (on_disk) {
        reader = arcman_->get_config_reader(path.c_str(), true, false, true);
    } else {
        if (!flatdata_.is_open() && !flatdata_.open(flatdata_path))
            return false;
        const u32 entry = flatdata_.find(base::file_stem(path.c_str()).c_str(), "program", "loc_def");
        if (entry == none_u32)
            return false;
        entry_reader.map_entry(&flatdata_, entry);
        reader = &entry_reader;
    }
    u32 section = none_u32;
    const bool valid = reader && !reader->empty() && reader->find_node(own_section, 0, &section, nullptr);
    if (valid && description) {
        const char* name = "";
        const char* group = "";
        static constexpr s_param_desc table[] = {{"$", "name"}, {"$", "group"}};
        void* const dests[] = {&name, &group};
        reader->read_params(section, 2, table, dests);
        *description = std::string(name) + ", " + group;
    }
    if (on_disk)
        arcman_->drop_config_reader(path.c_str());
    return valid;
}

namespace {

// The common open-file dialog for a program pack; path in: where to start, out: the choice.
bool open_file_dialog(std::string* path)
{
    std::string filter;
    std::string second_entry;
    {
        const char* text = "Packed programs *.progpack, *.progpack, All files *.*, *.*";
        std::string token;
        u32 pos = 0, index = 0;
        while (base::next_list_token(&token, &pos, 0, text)) {
            if (index++ == 1)
                second_entry = token;
            filter += token;
            filter += '\0';
        }
        filter += '\0';
    }
    std::string drive, folder, name, ext;
    base::split_path(path->c_str(), &drive, &folder, &name, &ext);
    const std::string initial = path->empty() ? std::string("root\\programs\\") : drive + folder;
    std::string default_ext = ext.empty() ? second_entry : ext;
    default_ext.erase(0, default_ext.find_first_not_of("*."));

    std::string buffer(2048, '\0');
    path->copy(buffer.data(), buffer.size() - 1);
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = GetForegroundWindow();
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrInitialDir = initial.c_str();
    dialog.lpstrDefExt = default_ext.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST;

    const std::string saved = base::current_directory();
    const bool chosen = GetOpenFileNameA(&dialog) != FALSE;
    SetCurrentDirectoryA(saved.c_str());
    if (chosen)
        *path = buffer.c_str();
    return chosen;
}

} // namespace

bool h_objman::add_program_by_dialog(const char* start, string_list* programs)
{
    std::string path = start ? start : "";
    if (!programs || !open_file_dialog(&path))
        return false;
    std::string description;
    if (!check_program_record(path, &description))
        return false;
    const std::string entry = relative_to_current(path) + ", " + description;
    for (const std::string& known : *programs)
        if (known == entry)
            return false;
    programs->push_back(entry);
    return true;
}

} // namespace shell
