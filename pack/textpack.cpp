/*
 * Collects groups, keys and variants through add and lays them out as one text pack in image.
 * image works in two passes: the first assigns an offset to everything, the second writes the
 * bytes in exactly that order. The two passes must stay in step, since no offset is patched
 * afterwards and a size changed in only one of them shifts all that follows.
 */
#include "pack/textpack.h"

#include <map>

#include "api/shell/textpack.h"
#include "core/hash.h"
#include "pack/bytes.h"
#include "pack/slots.h"

namespace pack {

void textpack_writer::add(const std::string& group, const std::string& key, std::vector<std::string> variants)
{
    group_record* target = nullptr;
    // Group names stay unique because groups are created only here, so at most one entry matches.
    for (group_record& g : groups_) {
        if (g.name == group)
            target = &g;
    }
    if (!target)
        target = &groups_.emplace_back(group_record{group, {}});
    // A key added twice is not merged: both records are kept, the earlier one first on the hash
    // probe path.
    target->keys.push_back({key, std::move(variants)});
}

std::string textpack_writer::image(bool group_hash) const
{
    const u32 group_count = static_cast<u32>(groups_.size());
    const u32 group_hash_size = group_hash ? hash_size_for(group_count) : 0;

    // Offsets of everything, in the order written: header, groups, group hash, then per group its
    // keys, its key hash and its variant arrays; the texts come last.
    const u32 group_offset = sizeof(s_text_pack_header);
    const u32 group_hash_offset = group_offset + group_count * sizeof(s_text_group);
    // A hash slot takes 8 bytes, the two u32 that put_slots writes.
    u32 at = group_hash_offset + group_hash_size * 8;
    struct group_layout {
        u32 keys, key_hash, key_hash_size;
        std::vector<u32> variants;
    };
    std::vector<group_layout> layout(group_count);
    for (u32 g = 0; g < group_count; ++g) {
        const auto& keys = groups_[g].keys;
        group_layout& l = layout[g];
        l.keys = at;
        at += static_cast<u32>(keys.size() * sizeof(s_text_key));
        l.key_hash = at;
        l.key_hash_size = hash_size_for(static_cast<u32>(keys.size()));
        at += l.key_hash_size * 8;
        for (const key_record& k : keys) {
            l.variants.push_back(at);
            at += static_cast<u32>(k.variants.size() * sizeof(s_text_variant));
        }
    }
    std::map<std::string, u32> texts; // text -> offset, each stored once
    std::vector<const std::string*> text_order;
    for (const group_record& g : groups_) {
        for (const key_record& k : g.keys) {
            for (const std::string& v : k.variants) {
                // Only the first occurrence of a text takes space. If "ok" lands at 400, the next
                // new text starts at 403, counting the terminator, and a later "ok" reuses 400.
                if (texts.try_emplace(v, at).second) {
                    // Writing follows this first-seen order, not the sorted order of the map,
                    // because the offsets were given out that way. The pointers refer into
                    // groups_, which this const method leaves alone.
                    text_order.push_back(&v);
                    at += static_cast<u32>(v.size() + 1);
                }
            }
        }
    }

    byte_writer out;
    out.put_u32(0);
    out.put_u32(group_count);
    out.put_u32(group_offset);
    out.put_u32(group_hash_size);
    out.put_u32(group_hash_size ? group_hash_offset : 0);
    out.put_zeros(12);
    std::vector<std::string> group_names;
    std::vector<u32> group_offsets;
    for (u32 g = 0; g < group_count; ++g) {
        // The fields written for a record must add up to the sizeof used in the first pass, here
        // that of s_text_group.
        out.put_fixed(groups_[g].name, 32);
        out.put_u32(static_cast<u32>(groups_[g].keys.size()));
        out.put_u32(layout[g].keys);
        out.put_u32(layout[g].key_hash_size);
        out.put_u32(layout[g].key_hash);
        group_names.push_back(groups_[g].name);
        // Hash slots of a text pack hold the byte offset of the record in the image, not its
        // index.
        group_offsets.push_back(group_offset + g * static_cast<u32>(sizeof(s_text_group)));
    }
    if (group_hash_size)
        put_slots(&out, slot_table(group_names, group_offsets, group_hash_size));
    for (u32 g = 0; g < group_count; ++g) {
        const auto& keys = groups_[g].keys;
        std::vector<std::string> key_names;
        std::vector<u32> key_offsets;
        for (std::size_t k = 0; k < keys.size(); ++k) {
            out.put_fixed(keys[k].key, 32);
            out.put_u32(static_cast<u32>(keys[k].variants.size()));
            out.put_u32(layout[g].variants[k]);
            key_names.push_back(keys[k].key);
            key_offsets.push_back(layout[g].keys + static_cast<u32>(k * sizeof(s_text_key)));
        }
        put_slots(&out, slot_table(key_names, key_offsets, layout[g].key_hash_size));
        // The arrays stand key after key behind the key hash, matching layout[g].variants.
        for (const key_record& k : keys) {
            for (const std::string& v : k.variants) {
                out.put_u32(0);
                out.put_u32(texts.at(v));
                out.put_zeros(8);
            }
        }
    }
    for (const std::string* text : text_order)
        out.put_cstr(*text);
    return out.take();
}

bool textpack_writer::write(const std::string& path, bool group_hash) const
{
    // The whole image is built before write_file is called, whose result is passed on.
    return write_file(path, image(group_hash));
}

} // namespace pack
