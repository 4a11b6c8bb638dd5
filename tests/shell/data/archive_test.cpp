#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "api/shell/resmap.h"
#include "pack/archive.h"
#include "pack/bytes.h"
#include "tests/support/temp_dir.h"

namespace {

// The bytes of one directory record.
void put_entry(pack::byte_writer* w, u64 offset, u64 size, const char* name, const char* type, const char* locale)
{
    w->put_zeros(8);
    w->put_u64(offset);
    w->put_u64(size);
    w->put_zeros(8);
    w->put_fixed(name, 32);
    w->put_fixed(type, 32);
    w->put_fixed(locale, 32);
}

void put_header(pack::byte_writer* w, u32 count, u32 hash_size)
{
    w->put_bytes("QKP3", 4);
    w->put_u32(count);
    w->put_u32(hash_size);
    w->put_u32(0);
    w->put_u64(0x40 + u64{hash_size} * 8 + u64{count} * 128);
    w->put_zeros(40);
}

// Worked by hand from the hash: over 8 slots, ("a", "b", "c") and ("a", "b", "k") both hash to 2
// (a: 97 mod 8 = 1; b: (32415 * 1 + 98) mod 8 = 1; c: (32415 * 1 + 99) mod 8 = 2, k likewise 2),
// so the second takes slot 3.
std::string hand_made_archive()
{
    pack::byte_writer w;
    put_header(&w, 2, 8);
    for (u32 slot = 0; slot < 8; ++slot) {
        w.put_u32(slot == 2 || slot == 3 ? 0x80000002u : 0);
        w.put_u32(slot == 3 ? 1 : 0);
    }
    put_entry(&w, 0x180, 3, "a", "b", "c");
    put_entry(&w, 0x190, 2, "a", "b", "k");
    w.put_bytes("xyz", 3);
    w.align(16);
    w.put_bytes("pq", 2);
    return w.take();
}

std::string view_text(fmap::h_resmap& archive, u32 entry)
{
    const void* view = archive.map_entry(entry);
    if (!view)
        return "<null>";
    std::string text(static_cast<const char*>(view), archive.entry(entry)->size);
    archive.unmap_view(view);
    return text;
}

TEST(archive, writer_matches_the_hand_made_image)
{
    EXPECT_EQ(fmap::arc_key_hash("a", "b", "c", 8), 2u);
    pack::archive_writer writer;
    writer.add("a", "b", "c", "xyz");
    writer.add("a", "b", "k", "pq");
    EXPECT_EQ(writer.image(8), hand_made_archive());

    writer.add("a", "b", "same", "xyz"); // equal data are stored once
    const std::string image = writer.image(8);
    fmap::arc_index index;
    ASSERT_TRUE(index.attach(image.data(), image.size(), image.size()));
    EXPECT_EQ(index.entries()[2].offset, index.entries()[0].offset);
}

TEST(archive, finds_through_the_hash_and_maps_entries)
{
    test::temp_dir dir;
    fmap::h_resmap archive;
    ASSERT_TRUE(archive.open(dir.write("pack.qkp", hand_made_archive()).c_str()));
    EXPECT_EQ(archive.name(), "pack");
    u32 count = 0;
    ASSERT_NE(archive.entries(&count), nullptr);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(archive.find("a", "b", "c"), 0u);
    EXPECT_EQ(archive.find("a", "b", "k"), 1u); // past the collision
    EXPECT_EQ(archive.find("a", "b", "d"), none_u32);
    EXPECT_EQ(archive.find("a", "b", nullptr), none_u32);
    EXPECT_EQ(view_text(archive, 0), "xyz");
    EXPECT_EQ(view_text(archive, 1), "pq");
    EXPECT_EQ(archive.map_entry(none_u32), nullptr);
    EXPECT_EQ(archive.open_views(), 1u); // the index alone
}

TEST(archive, free_slot_ends_the_search)
{
    std::string image = hand_made_archive();
    // Clear slot 2: ("a", "b", "c") hashes there and is not looked for further, although slot 3
    // carries its hash.
    std::memset(&image[0x40 + 2 * 8], 0, 8);
    image[0x40 + 3 * 8 + 4] = 0; // slot 3 now names entry 0
    test::temp_dir dir;
    fmap::h_resmap archive;
    ASSERT_TRUE(archive.open(dir.write("a.qkp", image).c_str()));
    EXPECT_EQ(archive.find("a", "b", "c"), none_u32);
}

TEST(archive, without_hash_the_first_equal_entry_wins_and_locales_differ)
{
    pack::archive_writer writer;
    writer.add("menu", "config", "loc_rus", "first");
    writer.add("menu", "config", "loc_rus", "second");
    writer.add("menu", "config", "loc_def", "default");
    test::temp_dir dir;
    fmap::h_resmap archive;
    ASSERT_TRUE(archive.open(dir.write("linear.qkp", writer.image(0)).c_str()));
    EXPECT_EQ(archive.find("menu", "config", "loc_rus"), 0u);
    EXPECT_EQ(archive.find("menu", "config", "loc_def"), 2u);
    EXPECT_EQ(archive.find("menu", "Config", "loc_def"), none_u32); // case counts
}

// Names of one type and locale share few slot hashes, so the probes run through long stretches of
// equal tags; every key must still come out at its own entry, and a name under a type it was not
// stored with must not.
TEST(archive, every_key_of_a_crowded_index_is_found_at_its_entry)
{
    pack::archive_writer writer;
    std::vector<std::string> names;
    for (u32 i = 0; i < 3000; ++i) {
        names.push_back("name_" + std::to_string(i * 7919));
        writer.add(names.back(), "texture", "loc_def", "x");
        if (i % 3 == 0)
            writer.add(names.back(), "config", "loc_def", "y");
    }
    const u32 entries = 4000;
    const std::string image = writer.image();
    fmap::arc_index index;
    ASSERT_TRUE(index.attach(image.data(), image.size(), image.size()));
    ASSERT_EQ(index.count(), entries);
    for (u32 i = 0; i < names.size(); ++i) {
        const u32 texture = index.find(names[i].c_str(), "texture", "loc_def");
        ASSERT_NE(texture, none_u32) << names[i];
        EXPECT_EQ(index.entries()[texture].name, names[i]);
        EXPECT_STREQ(index.entries()[texture].type, "texture");
        const u32 config = index.find(names[i].c_str(), "config", "loc_def");
        if (i % 3 == 0) {
            ASSERT_NE(config, none_u32) << names[i];
            EXPECT_EQ(index.entries()[config].name, names[i]);
            EXPECT_STREQ(index.entries()[config].type, "config");
        } else {
            EXPECT_EQ(config, none_u32) << names[i];
        }
    }
    EXPECT_EQ(index.find("name_1", "texture", "loc_def"), none_u32);
}

// The look-up index must give every key the entry that a probe of the stored table gives. The
// keys come from a small alphabet, so that names repeat and stored hashes collide; names reach
// past what the index holds beside an entry, and types and locales past the pairs that it holds.
// The tables are those the writer makes (sparse, full, none) and damaged ones that attach still
// accepts: free slots that break chains, tags that are not their entry's hash, slots naming
// another entry.
TEST(archive, look_up_index_answers_as_the_stored_table)
{
    enum class damage { none, free_slots, wrong_tags, other_entries };
    const struct {
        u32 entries;
        u32 hash_size; // 0: none; equal to entries: full
        damage harm;
        bool long_names = false; // 20 to 23 characters
        u32 types = 2;
    } shapes[] = {
        {40, 128, damage::none},
        {40, 64, damage::none},
        {32, 32, damage::none},
        {40, 0, damage::none},
        {40, 64, damage::free_slots},
        {32, 32, damage::free_slots},
        {40, 64, damage::wrong_tags},
        {32, 32, damage::wrong_tags},
        {40, 64, damage::other_entries},
        {32, 32, damage::other_entries},
        {1, 2, damage::none},
        {0, 2, damage::none},
        {40, 64, damage::free_slots, true},
        {40, 0, damage::none, true},
        {800, 1024, damage::free_slots, false, 300},
        {800, 0, damage::none, true, 300},
    };
    const char* const locales[] = {"loc_def", "loc_rus"};
    std::mt19937 random(17);
    auto some_name = [&](bool long_name) {
        std::string name(1 + random() % 2, 'a' + static_cast<char>(random() % 3));
        return long_name ? std::string(20 + random() % 2, 'n') + name : name;
    };
    auto some_type = [&](u32 types) { return "type" + std::to_string(random() % types); };
    for (const auto& shape : shapes) {
        for (u32 round = 0; round < 20; ++round) {
            pack::archive_writer writer;
            for (u32 i = 0; i < shape.entries; ++i)
                writer.add(some_name(shape.long_names), some_type(shape.types), locales[random() % 2], "x");
            std::string image = writer.image(shape.hash_size);
            for (u32 slot = 0; slot < shape.hash_size && shape.entries; ++slot) {
                if (random() % 4 != 0)
                    continue;
                char* at = &image[0x40 + std::size_t{slot} * 8];
                const u32 used_tag = base::slot_used | static_cast<u32>(random() % shape.hash_size);
                const u32 other = static_cast<u32>(random() % shape.entries);
                if (shape.harm == damage::free_slots)
                    std::memset(at, 0, 8);
                else if (shape.harm == damage::wrong_tags)
                    std::memcpy(at, &used_tag, 4);
                else if (shape.harm == damage::other_entries)
                    std::memcpy(at + 4, &other, 4);
            }
            fmap::arc_index index;
            ASSERT_TRUE(index.attach(image.data(), image.size(), image.size()));
            std::vector<pack::archive_entry> keys = writer.entries();
            keys.push_back({"b", "type0", "loc_eng", ""});                  // a locale that is not stored
            keys.push_back({"abc", "type1", "loc_def", ""});                // a name that is not stored
            keys.push_back({"a", "type0\0x", "loc_def", ""});               // a type cut at its terminator
            keys.push_back({std::string(40, 'n'), "type0", "loc_def", ""}); // longer than a key field
            keys.push_back({"", "", "", ""});
            for (const pack::archive_entry& k : keys) {
                const char* name = k.name.c_str();
                const char* type = k.type.c_str();
                const char* locale = k.locale.c_str();
                ASSERT_EQ(index.find(name, type, locale), index.probe(name, type, locale))
                    << name << " " << type << " " << locale << ", " << shape.entries << " entries, " << shape.hash_size
                    << " slots, damage " << static_cast<int>(shape.harm);
            }
            EXPECT_EQ(index.find(nullptr, nullptr, nullptr), index.probe("", "", ""));
        }
    }
}

TEST(archive, entries_far_into_the_file_and_empty_entries)
{
    pack::archive_writer writer;
    writer.add("big", "mesh", "loc_def", std::string(70'000, 'b'));
    writer.add("tail", "mesh", "loc_def", "end of file");
    writer.add("none", "mesh", "loc_def", "");
    test::temp_dir dir;
    fmap::h_resmap archive;
    ASSERT_TRUE(archive.open(dir.write("far.qkp", writer.image()).c_str()));
    EXPECT_EQ(view_text(archive, archive.find("tail", "mesh", "loc_def")), "end of file");
    // An entry of size 0 is empty; it has no bytes to view.
    EXPECT_EQ(archive.map_entry(archive.find("none", "mesh", "loc_def")), nullptr);
    EXPECT_EQ(archive.open_views(), 1u); // the index alone
}

TEST(archive, refuses_what_is_not_a_sound_archive)
{
    const std::string good = hand_made_archive();
    auto patched = [&](std::size_t at, const std::string& bytes) {
        std::string image = good;
        image.replace(at, bytes.size(), bytes);
        return image;
    };
    auto u32_bytes = [](u32 v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    const struct {
        const char* what;
        std::string image;
    } cases[] = {
        {"wrong magic", patched(0, "QKP2")},
        {"shorter than the header", good.substr(0, 63)},
        {"index block past the end", good.substr(0, 0x17F)},
        {"hash size 1", patched(8, u32_bytes(1))},
        {"hash size not a power of two", patched(8, u32_bytes(6))},
        {"index size below its parts", patched(0x10, u32_bytes(0x100))},
        {"slot naming no entry", patched(0x40 + 3 * 8 + 4, u32_bytes(2))},
        {"entry data past the end", patched(0x80 + 128 + 0x10, u32_bytes(3))},
        {"entry offset past the end", patched(0x80 + 0x08, u32_bytes(0x7FFFFFFF))},
        {"name without terminator", patched(0x80 + 0x20, std::string(32, 'n'))},
        {"locale without terminator", patched(0x80 + 0x60, std::string(32, 'l'))},
    };
    test::temp_dir dir;
    for (const auto& c : cases) {
        fmap::h_resmap archive;
        EXPECT_FALSE(archive.open(dir.write("bad.qkp", c.image).c_str())) << c.what;
        u32 count = 7;
        EXPECT_EQ(archive.entries(&count), nullptr) << c.what;
        EXPECT_EQ(count, 0u) << c.what;
        EXPECT_FALSE(archive.is_open()) << c.what;
    }
    fmap::h_resmap missing;
    EXPECT_FALSE(missing.open((dir / "missing.qkp").c_str()));
}

TEST(archive, released_entry_data_keep_their_reference)
{
    test::temp_dir dir;
    fmap::h_resmap archive;
    ASSERT_TRUE(archive.open(dir.write("pack.qkp", hand_made_archive()).c_str()));
    s_file_data file;
    file.archive = &archive;
    file.entry = 1;
    file.data = const_cast<void*>(archive.map_entry(1));
    file.size = 2;
    ASSERT_NE(file.data, nullptr);
    release_file_data(&file);
    EXPECT_EQ(file.data, nullptr);
    EXPECT_EQ(file.size, 0u);
    EXPECT_EQ(file.entry, 1u);
    EXPECT_EQ(file.archive, &archive);
    EXPECT_EQ(archive.open_views(), 1u); // the index alone
}

} // namespace
