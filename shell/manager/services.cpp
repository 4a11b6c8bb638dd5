#include "shell/manager/services.h"

#include <windows.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale>

#include "core/text.h"

namespace shell {

key_table::key_table()
{
    by_id_.reserve_exact(4096);
    by_key_.reserve_exact(4096);
}

void key_table::intern(u32 key)
{
    if (base::find_sorted_pair(&by_key_, &key) >= 0)
        return;
    const u32 id = next_id_++;
    base::insert_sorted_pair(&by_id_, &id, &key);
    base::insert_sorted_pair(&by_key_, &key, &id);
}

int key_table::id_of(u32 key) const
{
    if (key == 0)
        return -1;
    const int at = base::find_sorted_pair(&by_key_, &key);
    return at < 0 ? -1 : static_cast<int>(by_key_[static_cast<u32>(at)].value);
}

u32 key_table::key_of(u32 id) const
{
    if (id == none_u32)
        return 0;
    const int at = base::find_sorted_pair(&by_id_, &id);
    return at < 0 ? 0 : by_id_[static_cast<u32>(at)].value;
}

std::string resolve_locale(const char* locale, const char* language_id)
{
    const std::string text = locale ? locale : "";
    if (text != "loc_auto")
        return text;
    const std::string id = language_id ? language_id : "";
    return (id == "0419" || id == "0422" || id == "0423") ? "loc_rus" : "loc_eng";
}

std::string user_language_id()
{
    char id[16] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE, id, sizeof id);
    return id;
}

void apply_runtime_locale(const std::string& locale)
{
    // C++ named locales other than "C" throw in this run-time library, so the C locale carries the
    // collation and classification and the C++ global locale stays classic.
    // Making the classic C++ locale global also resets the C locale, so it goes first.
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, "C");
    const std::size_t at = locale.find("loc_");
    if (at != std::string::npos) {
        const std::string name = locale.substr(at + 4);
        std::setlocale(LC_COLLATE, name.c_str());
        std::setlocale(LC_CTYPE, name.c_str());
    }
}

bool locale_less(const std::string& current, const char* a, const char* b)
{
    a = a ? a : "";
    b = b ? b : "";
    if (!*a)
        return false;
    if (!*b)
        return true;
    if (current == b)
        return false;
    if (current == a)
        return true;
    if (std::strcmp(b, "shared") == 0)
        return false;
    return std::strcmp(a, "shared") == 0;
}

s_command_line parse_command_line(const char* command_line)
{
    s_command_line out;
    const std::string text = command_line ? command_line : "";
    const std::size_t comma = text.find(',');
    out.program = text.substr(0, comma);
    base::trim(&out.program, " \t");
    if (comma != std::string::npos) {
        out.args = text.substr(comma + 1);
        base::trim(&out.args, " \t,");
    }
    base::split_path(out.program.c_str(), nullptr, nullptr, &out.name, nullptr);
    return out;
}

int find_list_entry(const std::vector<std::string>* list, u32 token, const std::string& name)
{
    if (!list)
        return -1;
    std::string part;
    for (std::size_t i = 0; i < list->size(); ++i) {
        if (base::nth_list_token((*list)[i].c_str(), &part, token) && part == name)
            return static_cast<int>(i);
    }
    return -1;
}

std::string system_temp_folder()
{
    char path[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathA(MAX_PATH, path);
    std::string folder(path, n <= MAX_PATH ? n : 0);
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder;
}

} // namespace shell
