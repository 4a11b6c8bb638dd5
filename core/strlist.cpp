/*
 * Appends strings to one buffer and records where each one starts, so an index is a position in
 * the offset table. Each add pushes the offset before the characters and closes with the NUL that
 * readers of get depend on.
 */
#include "core/strlist.h"

#include <cstring>

namespace base {

u32 h_strlist::add_n(const char* s, u32 len)
{
    const u32 index = count();
    offsets_.push_back(static_cast<u32>(chars_.size()));
    // s must not point into this pool, since a vector cannot insert a range of its own elements.
    if (len)
        chars_.insert(chars_.end(), s, s + len);
    chars_.push_back(0);
    return index;
}

u32 h_strlist::add(const char* s)
{
    return s ? add_n(s, static_cast<u32>(std::strlen(s))) : add_n("", 0);
}

u32 h_strlist::add_dir(const char* path)
{
    const std::size_t len = path ? std::strlen(path) : 0;
    // Null and empty paths stay empty instead of turning into a lone backslash.
    if (len == 0 || path[len - 1] == '\\')
        return add(path);
    return add_joined(path, "", '\\');
}

u32 h_strlist::add_joined(const char* a, const char* b, char sep)
{
    const u32 index = count();
    offsets_.push_back(static_cast<u32>(chars_.size()));
    if (a)
        chars_.insert(chars_.end(), a, a + std::strlen(a));
    if (sep)
        chars_.push_back(sep);
    if (b)
        chars_.insert(chars_.end(), b, b + std::strlen(b));
    chars_.push_back(0);
    return index;
}

u32* h_strlist::offset_ptr(u32 index)
{
    return offsets_.empty() ? nullptr : &offsets_[index];
}

void h_strlist::clear()
{
    chars_.clear();
    offsets_.clear();
}

void h_strlist::truncate(u32 n)
{
    if (n >= count())
        return;
    // The start of string n is the new buffer length, so it is read before offsets_ shrinks. With
    // "ab" and "c" the offsets are 0 and 3, and truncate(1) keeps 3 characters.
    chars_.resize(offsets_[n]);
    offsets_.resize(n);
}

void h_strlist::reserve(u32 chars, u32 strings)
{
    chars_.reserve(chars);
    offsets_.reserve(strings);
}

bool pooled_str_differs(const s_pooled_str& a, const s_pooled_str& b)
{
    return std::strcmp(a.str(), b.str()) != 0;
}

} // namespace base
