/*
 * Cuts, trims, folds, matches and formats 8-bit strings. The list and path tokenizers share
 * next_token, whose only memory between calls is the caller's pos, and the file-name helpers build
 * on split_path.
 */
#include "core/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace base {

namespace {

bool in_set(char c, const char* set)
{
    // strchr also finds the terminating NUL, so without the test of c a zero byte would belong to
    // every set.
    return set && c && std::strchr(set, c) != nullptr;
}

std::string vformat(const char* format, va_list args)
{
    va_list copy;
    // The measuring pass uses up its va_list, so it works on a copy and args stays fresh for the
    // second pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A format error (negative) and an empty result both give an empty string.
    if (n <= 0)
        return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

} // namespace

bool next_token(std::string* out, u32* pos, u32 len, const char* s, const char* sep, const char* trim_set)
{
    if (!s)
        return false;
    if (len == 0)
        len = static_cast<u32>(std::strlen(s));
    // A trailing separator adds no token: "a,b," gives "a" and "b", then false. Between separators
    // an empty token does count, so "a,,b" gives three.
    if (*pos >= len)
        return false;
    // Only the first character of sep is used; a null sep leaves 0, so the token runs to a NUL or
    // to len.
    const char separator = sep ? sep[0] : 0;
    u32 end = *pos;
    while (end < len && s[end] != separator)
        ++end;
    u32 first = *pos;
    u32 last = end;
    while (first < last && in_set(s[first], trim_set))
        ++first;
    while (last > first && in_set(s[last - 1], trim_set))
        --last;
    out->assign(s + first, last - first);
    *pos = end < len ? end + 1 : len;
    return true;
}

bool next_path_token(std::string* out, u32* pos, u32 len, const char* s)
{
    return next_token(out, pos, len, s, "\\", blanks);
}

bool next_list_token(std::string* out, u32* pos, u32 len, const char* s)
{
    return next_token(out, pos, len, s, ",", blanks);
}

bool nth_list_token(const char* s, std::string* out, u32 n, u32 len)
{
    u32 pos = 0;
    std::string token;
    // n counts from 0: for "a, b" and n 1 the second pass yields "b".
    for (u32 i = 0; i <= n; ++i) {
        if (!next_list_token(&token, &pos, len, s)) {
            out->clear();
            return false;
        }
    }
    *out = token;
    return true;
}

void trim(std::string* s, const char* set)
{
    const std::size_t first = s->find_first_not_of(set);
    if (first == std::string::npos) {
        s->clear();
        return;
    }
    // The tail is cut before the head so that first still indexes the same character.
    s->erase(s->find_last_not_of(set) + 1);
    s->erase(0, first);
}

void trim_right(std::string* s, const char* set)
{
    const std::size_t last = s->find_last_not_of(set);
    // When every character is in set, the erase starts at 0 and empties the string.
    s->erase(last == std::string::npos ? 0 : last + 1);
}

namespace {
char fold(char c)
{
    // Where char is signed, bytes from 0x80 up are negative and would miss the 0xC0 range without
    // this cast.
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 0x41 && b <= 0x5A) || (b >= 0xC0 && b <= 0xDF))
        return static_cast<char>(b + 0x20);
    return c;
}
} // namespace

void to_lower(std::string* s)
{
    for (char& c : *s)
        c = fold(c);
}

void to_lower(char* s)
{
    for (; s && *s; ++s)
        *s = fold(*s);
}

bool prefix_match(const char* name, const char* pattern)
{
    if (!pattern || !*pattern || std::strcmp(pattern, "*") == 0)
        return true;
    if (!name)
        name = "";
    const std::size_t name_len = std::strlen(name);
    const std::size_t pattern_len = std::strlen(pattern);
    const std::size_t n = name_len < pattern_len ? name_len : pattern_len;
    for (std::size_t i = 0; i < n; ++i) {
        // Pattern text after the star is not looked at: "ab*cd" accepts "abX".
        if (pattern[i] == '*')
            return true;
        if (pattern[i] != '?' && pattern[i] != name[i])
            return false;
    }
    return name_len >= pattern_len;
}

void split_path(const char* path, std::string* drive, std::string* folder, std::string* name, std::string* ext)
{
    // Working on a copy lets path point into one of the output strings.
    const std::string p = path ? path : "";
    std::size_t rest = 0;
    if (p.size() >= 2 && p[1] == ':')
        rest = 2;
    const std::size_t slash = p.find_last_of("\\/");
    const std::size_t file_start = (slash == std::string::npos || slash < rest) ? rest : slash + 1;
    const std::size_t dot = p.find_last_of('.');
    // A dot before the file name belongs to a folder. "C:\a.b\file" splits into "C:", "\a.b\",
    // "file" and no extension, while "file.txt" gives ".txt" with its dot.
    const std::size_t ext_start = (dot == std::string::npos || dot < file_start) ? p.size() : dot;
    if (drive)
        *drive = p.substr(0, rest);
    if (folder)
        *folder = p.substr(rest, file_start - rest);
    if (name)
        *name = p.substr(file_start, ext_start - file_start);
    if (ext)
        *ext = p.substr(ext_start);
}

void split_folder_file(const char* path, std::string* folder, std::string* file)
{
    std::string drive, dir, name, ext;
    split_path(path, &drive, &dir, &name, &ext);
    if (folder)
        *folder = drive + dir;
    if (file)
        *file = name + ext;
}

std::string file_stem(const char* path)
{
    // For ".cfg" the stem is empty, because the whole name counts as extension.
    std::string name;
    split_path(path, nullptr, nullptr, &name, nullptr);
    return name;
}

// The text is complete before out is assigned, so an argument may point into out's old contents.
void print_to(std::string* out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    *out = vformat(format, args);
    va_end(args);
}

} // namespace base
