#pragma once
// base::h_strlist: a pool of NUL-terminated strings in one character buffer, addressed by index.
// Adding may move the buffer, so keep indexes, not addresses. Strings are never removed one by
// one; the pool is cleared or truncated as a whole.
#include <string>
#include <vector>

#include "core/hash.h"
#include "core/types.h"

namespace base {

class h_strlist {
public:
    // Each add returns the index of the new string: the number of strings before the call.
    u32 add_n(const char* s, u32 len);
    u32 add(const char* s);
    // A path that is empty or ends in a backslash is added unchanged, any other with a backslash.
    u32 add_dir(const char* path);
    // a, then sep unless it is 0, then b.
    u32 add_joined(const char* a, const char* b, char sep);

    // Address of the start offset of string index; null for an empty pool.
    u32* offset_ptr(u32 index);

    const char* get(u32 index) const { return chars_.data() + offsets_[index]; }
    char* get_mutable(u32 index) { return chars_.data() + offsets_[index]; }
    u32 count() const { return static_cast<u32>(offsets_.size()); }
    bool empty() const { return offsets_.empty(); }
    void clear();
    // Drops every string from index count on.
    void truncate(u32 count);
    void reserve(u32 chars, u32 strings);

private:
    std::vector<char> chars_;
    std::vector<u32> offsets_;
};

// A string held directly or as string number index of a pool; a null text reads as empty.
struct s_pooled_str {
    const char* text;
    h_strlist* pool;
    u32 index;

    const char* str() const { return pool ? pool->get(index) : (text ? text : ""); }
};

inline u32 pooled_str_hash(const s_pooled_str* key, u32 m)
{
    return str_hash_continue(key->str(), m, 0);
}

bool pooled_str_differs(const s_pooled_str& a, const s_pooled_str& b);

struct pooled_str_key {
    static bool equal(const s_pooled_str& a, const s_pooled_str& b) { return !pooled_str_differs(a, b); }
};

} // namespace base
