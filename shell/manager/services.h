#pragma once
// The object manager's small services, each a small type or function over its own data.
#include <string>
#include <vector>

#include "core/sorted_pairs.h"
#include "core/strlist.h"

namespace shell {

// Dense ids 1, 2, 3, ... for 32-bit keys (addresses of static strings, for example).
class key_table {
public:
    key_table();
    void intern(u32 key);
    // -1 for key 0 or a key without id.
    int id_of(u32 key) const;
    // 0 for id 0xFFFFFFFF or an id never given.
    u32 key_of(u32 id) const;

private:
    base::h_array<base::s_u32_pair> by_id_;  // {id, key}
    base::h_array<base::s_u32_pair> by_key_; // {key, id}
    u32 next_id_ = 1;
};

// The generator of random(): seed = (seed * 4096 + 150889) mod 714025, in unsigned 32-bit.
inline u32 next_random(u32* seed)
{
    *seed = (*seed * 4096u + 150889u) % 714025u;
    return *seed;
}

// "loc_auto" resolves from the user's language id ("0419", "0422", "0423" give "loc_rus", any
// other "loc_eng"); any other text stands as it is.
std::string resolve_locale(const char* locale, const char* language_id);
// The user's default language id as four hexadecimal digits.
std::string user_language_id();
// Makes the run-time library's collation and classification follow the text after "loc_" (the
// classic locale without "loc_" or for a name the library does not know).
void apply_runtime_locale(const std::string& locale);

// Ordering of locale folder names: the current locale first, then "shared", the others in their
// order, empty names last.
bool locale_less(const std::string& current, const char* a, const char* b);

// Temporary strings in one pool: begin marks it, end cuts it back to the mark.
class scratch_pool {
public:
    scratch_pool() { pool_.reserve(8192, 512); }
    base::h_strlist* begin()
    {
        mark_ = pool_.count();
        return &pool_;
    }
    void end()
    {
        pool_.truncate(mark_);
        mark_ = 0;
    }
    base::h_strlist& pool() { return pool_; }

private:
    base::h_strlist pool_;
    u32 mark_ = 0;
};

// The command line "program, arguments": the program token up to the first comma (blanks
// trimmed), the arguments after it (blanks, tabs and commas trimmed at both ends), and the
// program name, the token's file name without folder and extension.
struct s_command_line {
    std::string program;
    std::string name;
    std::string args;
};
s_command_line parse_command_line(const char* command_line);

// Index of the first entry whose comma-separated token number token (blanks trimmed) equals
// name, or -1.
int find_list_entry(const std::vector<std::string>* list, u32 token, const std::string& name);

// The system temporary path, ending in a backslash.
std::string system_temp_folder();

} // namespace shell
