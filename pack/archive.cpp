/*
 * Builds an archive image in memory from the entries gathered by add, then returns it or writes it
 * to a file. The image runs header, hash slots, directory, data. Directory records go out before
 * the data they point to, so their offsets start as zero and are patched once each blob has its
 * place. Entry order is kept throughout, and the hash slots are built from the entries' numbers in
 * that order.
 */
#include "pack/archive.h"

#include <map>
#include <stdexcept>

#include "api/shell/arc_index.h"
#include "pack/bytes.h"
#include "pack/slots.h"

namespace pack {

void archive_writer::add(std::string name, std::string type, std::string locale, std::string data)
{
    entries_.push_back({std::move(name), std::move(type), std::move(locale), std::move(data)});
}

std::string archive_writer::image() const
{
    // hash_size_for gives at least 2 slots, so this form makes a hashed directory even with no
    // entries.
    return image(hash_size_for(static_cast<u32>(entries_.size())));
}

std::string archive_writer::image(u32 hash_size) const
{
    const u32 count = static_cast<u32>(entries_.size());
    if (hash_size != 0 && (hash_size < 2 || (hash_size & (hash_size - 1)) || hash_size < count))
        throw std::invalid_argument("archive hash size must be 0 or a power of two that holds every entry");

    std::vector<u32> hashes, indexes;
    for (u32 i = 0; hash_size && i < count; ++i) {
        const archive_entry& e = entries_[i];
        hashes.push_back(fmap::arc_key_hash(e.name.c_str(), e.type.c_str(), e.locale.c_str(), hash_size));
        indexes.push_back(i);
    }
    const std::vector<base::s_hash_slot> slots = slot_table_of_hashes(hashes, indexes, hash_size);

    // The header takes 0x40 bytes, a slot 8 and a directory record 128: three entries with 8 slots
    // give 64 + 64 + 384 = 512.
    const u64 index_size = 0x40 + u64{hash_size} * 8 + u64{count} * 128;
    byte_writer out;
    out.put_bytes(fmap::arc_magic, 4);
    out.put_u32(count);
    out.put_u32(hash_size);
    out.put_u32(0);
    out.put_u64(index_size);
    out.put_zeros(40);
    put_slots(&out, slots);
    const std::size_t directory = out.size();
    for (const archive_entry& e : entries_) {
        out.put_zeros(8);
        out.put_u64(0); // offset, patched below
        out.put_u64(e.data.size());
        out.put_zeros(8);
        out.put_fixed(e.name, 32);
        out.put_fixed(e.type, 32);
        out.put_fixed(e.locale, 32);
    }

    std::map<std::string, u64> stored; // data -> offset
    for (u32 i = 0; i < count; ++i) {
        const std::string& data = entries_[i].data;
        // A repeat finds the offset of the first copy and adds no bytes, not even padding.
        auto [it, added] = stored.try_emplace(data, 0);
        if (added) {
            out.align(16);
            it->second = out.size();
            out.put_bytes(data.data(), data.size());
        }
        out.patch_u64(directory + std::size_t{i} * 128 + 8, it->second);
    }
    return out.take();
}

bool archive_writer::write(const std::string& path, u32 hash_size) const
{
    return write_file(path, image(hash_size));
}

} // namespace pack
