// The text pack as the text service reads it: each group and key named in the pack's own records
// looked up as the service does (group by its hash over the pack's table size, then the key), every
// variant's text read, and names that the pack does not hold.
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/hash.h"
#include "shell/data/textpack_view.h"
#include "tests/fuzz/input.h"

namespace {

constexpr u32 max_names = 64;

// The name field of the record of record_size bytes at offset + i * record_size, when it lies inside.
bool name_at(const fuzz::input& in, u64 offset, u32 i, u32 record_size, std::string* name)
{
    const u64 at = offset + u64{i} * record_size;
    if (at > in.size() || in.size() - at < record_size)
        return false;
    const char* field = reinterpret_cast<const char*>(in.data() + at);
    name->assign(field, strnlen(field, 32));
    return true;
}

// What the pack's own records name: (group, keys of that group).
std::vector<std::pair<std::string, std::vector<std::string>>> names_in(const fuzz::input& in)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> names;
    const u32 group_count = base::load_u32(in.data() + offsetof(s_text_pack_header, group_count));
    const u32 group_offset = base::load_u32(in.data() + offsetof(s_text_pack_header, group_offset));
    for (u32 g = 0; g < group_count && g < max_names; ++g) {
        std::string group;
        if (!name_at(in, group_offset, g, sizeof(s_text_group), &group))
            break;
        const u8* record = in.data() + group_offset + u64{g} * sizeof(s_text_group);
        const u32 key_count = base::load_u32(record + offsetof(s_text_group, key_count));
        const u32 key_offset = base::load_u32(record + offsetof(s_text_group, key_offset));
        std::vector<std::string> keys = {"absent"};
        std::string key;
        for (u32 k = 0; k < key_count && k < max_names && name_at(in, key_offset, k, sizeof(s_text_key), &key); ++k)
            keys.push_back(key);
        names.emplace_back(group, keys);
    }
    names.emplace_back("", std::vector<std::string>{"txt_ok"});
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size)
{
    const fuzz::input in(data, size);
    shell::textpack_view view;
    if (!view.attach(in.data(), in.size()))
        return 0;
    for (const auto& [group, keys] : names_in(in)) {
        const char* name = group.c_str();
        const u32 h = view.group_hash_size() ? base::str_hash(&name, view.group_hash_size()) : 0;
        const u8* record = view.find_group(name, h);
        if (!record)
            continue;
        FUZZ_EXPECT(view.holds(record, sizeof(s_text_group)) &&
                    std::strcmp(reinterpret_cast<const char*>(record), name) == 0);
        for (const std::string& key : keys) {
            shell::s_text_hit hit;
            if (!view.find_key(record, key.c_str(), &hit))
                continue;
            FUZZ_EXPECT(view.holds(hit.variants, u64{hit.count} * sizeof(s_text_variant)));
            for (u32 v = 0; v < hit.count; ++v) {
                if (const char* text = view.text(hit.variants + v))
                    FUZZ_EXPECT(view.holds(text, std::strlen(text) + 1));
            }
        }
    }
    return 0;
}
