/*
 * Reads a text pack in place, so the bytes given to attach must outlive the view and each pointer
 * it returns. A look-up runs in stages: attach takes the header fields, find_group yields a group
 * record, find_key turns that into a variant array, and text resolves one variant to a string.
 * Offsets taken from the pack pass a bounds check before the bytes behind them are used.
 */
#include "shell/data/textpack_view.h"

#include <cstdint>
#include <cstring>

#include "core/bytes.h"
#include "core/hash.h"

namespace shell {

namespace {

using base::load_slot;
using base::load_u32;

constexpr u32 name_chars = 32;

// A power of two shares no bit with the number below it: 8 & 7 is 0, while 12 & 11 is 8 and is
// refused. The first test refuses 0 and 1.
bool valid_hash_size(u32 size)
{
    return size >= 2 && (size & (size - 1)) == 0;
}

} // namespace

bool textpack_view::attach(const void* data, u64 size)
{
    *this = textpack_view{};
    if (!data || size < text_pack_min_size)
        return false;
    // Filled aside and copied over only at the end, so a refused pack leaves the view empty, not
    // half set.
    textpack_view view;
    view.data_ = static_cast<const u8*>(data);
    view.size_ = size;
    view.group_count_ = load_u32(view.data_ + offsetof(s_text_pack_header, group_count));
    view.group_offset_ = load_u32(view.data_ + offsetof(s_text_pack_header, group_offset));
    view.group_hash_size_ = load_u32(view.data_ + offsetof(s_text_pack_header, group_hash_size));
    const u32 hash_offset = load_u32(view.data_ + offsetof(s_text_pack_header, group_hash_offset));
    // The product is taken in 64 bits: in 32 bits a count of 0x80000000 times an even record size
    // would wrap to 0 and pass.
    if (!view.span(view.group_offset_, u64{view.group_count_} * sizeof(s_text_group)))
        return false;
    if (view.group_hash_size_) {
        view.group_hash_ = view.hash_table(hash_offset, view.group_hash_size_);
        if (!view.group_hash_)
            return false;
    }
    *this = view;
    return true;
}

const u8* textpack_view::span(u64 offset, u64 n) const
{
    // Subtracting avoids an offset + n that could wrap. With a size of 100 and offset 90, n = 10
    // passes and 11 fails.
    if (offset > size_ || n > size_ - offset)
        return nullptr;
    return data_ + offset;
}

bool textpack_view::holds(const void* p, u64 n) const
{
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const auto start = reinterpret_cast<std::uintptr_t>(data_);
    return data_ && at >= start && at - start <= size_ && n <= size_ - (at - start);
}

const u8* textpack_view::hash_table(u32 offset, u32 size) const
{
    return valid_hash_size(size) ? span(offset, u64{size} * sizeof(base::s_hash_slot)) : nullptr;
}

const u8* textpack_view::named_record(u32 offset, u32 record_size, const char* name) const
{
    const u8* record = span(offset, record_size);
    // The terminator must be found before strcmp runs, or a full field would let it read on past
    // the name.
    if (!record || !std::memchr(record, 0, name_chars))
        return nullptr;
    return std::strcmp(reinterpret_cast<const char*>(record), name) == 0 ? record : nullptr;
}

const u8* textpack_view::find_group(const char* group, u32 h) const
{
    // A group hash size of 0 is valid: the array is then scanned in order and the first match
    // wins.
    if (!group_hash_) {
        for (u32 i = 0; i < group_count_; ++i) {
            const u32 offset = group_offset_ + i * static_cast<u32>(sizeof(s_text_group));
            if (const u8* record = named_record(offset, sizeof(s_text_group), group))
                return record;
        }
        return nullptr;
    }
    const u8* found = nullptr;
    base::probe_slots(
        group_hash_size_, h, [&](u32 i) { return load_slot(group_hash_, i); },
        [&](const base::s_hash_slot& slot) {
            found = named_record(slot.index, sizeof(s_text_group), group);
            return found != nullptr;
        });
    return found;
}

bool textpack_view::find_key(const u8* group, const char* key, s_text_hit* hit) const
{
    if (load_u32(group + offsetof(s_text_group, key_count)) == 0)
        return false;
    // Keys have no such scan: a table size of 0 fails hash_table, and the group's keys count as
    // missing.
    const u32 hash_size = load_u32(group + offsetof(s_text_group, key_hash_size));
    const u8* table = hash_table(load_u32(group + offsetof(s_text_group, key_hash_offset)), hash_size);
    if (!table)
        return false;
    const u32 h = base::str_hash(&key, hash_size);
    const u32 pos = base::probe_slots(
        hash_size, h, [&](u32 i) { return load_slot(table, i); },
        [&](const base::s_hash_slot& slot) {
            const u8* record = named_record(slot.index, sizeof(s_text_key), key);
            if (!record)
                return false;
            const u32 count = load_u32(record + offsetof(s_text_key, variant_count));
            const u8* variants =
                span(load_u32(record + offsetof(s_text_key, variant_offset)), u64{count} * sizeof(s_text_variant));
            if (!variants)
                return false; // a damaged key counts as missing
            // Written only once everything is checked, so a miss leaves hit untouched for the next
            // pack tried.
            hit->variants = reinterpret_cast<const s_text_variant*>(variants);
            hit->count = count;
            return true;
        });
    return pos != none_u32;
}

const char* textpack_view::text(const s_text_variant* variant) const
{
    // Rejects null and variants of another pack before anything is read through the pointer.
    if (!holds(variant, sizeof(s_text_variant)))
        return nullptr;
    const u32 offset = load_u32(reinterpret_cast<const u8*>(variant) + offsetof(s_text_variant, text_offset));
    if (offset >= size_ || !std::memchr(data_ + offset, 0, static_cast<std::size_t>(size_ - offset)))
        return nullptr;
    return reinterpret_cast<const char*>(data_ + offset);
}

} // namespace shell
