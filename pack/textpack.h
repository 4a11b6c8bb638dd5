#pragma once
// Writes text packs: groups named by locale, each holding keys with one or more text variants.
// Key hashes are always written; the group hash is optional. Equal texts are stored once.
#include <string>
#include <vector>

namespace pack {

class textpack_writer {
public:
    // Adds a key to group (created on first use), with its variants in order.
    void add(const std::string& group, const std::string& key, std::vector<std::string> variants);
    std::string image(bool group_hash = true) const;
    bool write(const std::string& path, bool group_hash = true) const;

private:
    struct key_record {
        std::string key;
        std::vector<std::string> variants;
    };
    struct group_record {
        std::string name;
        std::vector<key_record> keys;
    };

    std::vector<group_record> groups_;
};

} // namespace pack
