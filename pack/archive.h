#pragma once
// Writes archive files ("QKP3"): entries keyed by name, type and locale, their data 16-byte aligned,
// with a hashed directory or, for hash size 0, one searched in order. Equal data are stored once.
#include <string>
#include <vector>

#include "core/types.h"

namespace pack {

struct archive_entry {
    std::string name;
    std::string type;
    std::string locale;
    std::string data;
};

class archive_writer {
public:
    void add(std::string name, std::string type, std::string locale, std::string data);
    // hash_size: 0 for none, else a power of two of at least 2 and at least the entry count.
    std::string image(u32 hash_size) const;
    // With the slot count suited to the entries.
    std::string image() const;
    bool write(const std::string& path, u32 hash_size) const;

    const std::vector<archive_entry>& entries() const { return entries_; }

private:
    std::vector<archive_entry> entries_;
};

} // namespace pack
