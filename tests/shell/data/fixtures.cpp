/*
 * Builds small archive, text pack and compressed images, and walks such images through the classes
 * that read them. Each reader first lets attach or uncompress judge the image and gives up if it
 * is refused, so it can be run on damaged bytes. Whatever is read is folded into one volatile
 * byte, whose value has no meaning.
 */
#include "tests/shell/data/fixtures.h"

#include "api/shell/arc_index.h"
#include "pack/archive.h"
#include "pack/textpack.h"
#include "shell/data/compress.h"
#include "shell/data/textpack_view.h"

namespace test {

namespace {

// Reads land here so that the compiler keeps them.
volatile u8 sink;

// "loc_none" and "" name no group of the fixture, so the walk also takes the failing look-ups.
constexpr const char* groups[] = {"loc_eng", "loc_rus", "loc_empty", "loc_none", ""};
constexpr const char* keys[] = {"txt_ok", "txt_quit", "txt_err_sync", "txt_none", ""};

} // namespace

std::string archive_fixture(bool hashed)
{
    pack::archive_writer w;
    w.add("paths", "config", "loc_def", std::string(40, 'p'));
    w.add("menu", "text", "loc_eng", "menu text");
    w.add("menu", "text", "loc_rus", "menu text");
    // Same name, type and locale as the entry before but other bytes, so a look-up by name has two
    // candidates.
    w.add("menu", "text", "loc_rus", "namesake");
    w.add("tank", "mesh", "loc_def", std::string(100, 'm'));
    w.add("empty", "texture", "loc_def", "");
    return hashed ? w.image() : w.image(0);
}

void read_all_archive(const void* data, u32 size)
{
    fmap::arc_index index;
    if (!index.attach(data, size, size))
        return;
    const auto* bytes = static_cast<const u8*>(data);
    for (u32 i = 0; i < index.count(); ++i) {
        const fmap::s_arc_dir_entry& e = index.entries()[i];
        // A namesake may be found at another index than i, and a damaged table may find nothing.
        const u32 found = index.find(e.name, e.type, e.locale);
        if (found != none_u32)
            sink = sink ^ index.entries()[found].name[0];
        // First and last byte mark the whole range: offset 100 with size 40 reads 100 and 139.
        // With size 0 the last index would lie before the entry.
        if (e.size)
            sink = sink ^ bytes[e.offset] ^ bytes[e.offset + e.size - 1];
    }
    index.find("absent", "config", "loc_def");
    index.find(nullptr, nullptr, nullptr);
}

std::string textpack_fixture(bool group_hash)
{
    pack::textpack_writer w;
    w.add("loc_eng", "txt_ok", {"OK"});
    w.add("loc_eng", "txt_quit", {"Quit", "Leave the game?"});
    w.add("loc_eng", "txt_err_sync", {"Link missing"});
    w.add("loc_rus", "txt_ok", {"OK"});
    w.add("loc_rus", "txt_quit", {"\xc2\xfb\xf5\xee\xe4", "\xc2\xfb\xe9\xf2\xe8?"});
    w.add("loc_empty", "", {});
    return w.image(group_hash);
}

void read_all_textpack(const void* data, u32 size)
{
    shell::textpack_view view;
    if (!view.attach(data, size))
        return;
    for (const char* group : groups) {
        // The hash depends on the table size of the attached pack, so it can be taken only after
        // attach.
        const u8* record = view.find_group(group, base::str_hash(&group, view.group_hash_size()));
        if (!record)
            continue;
        for (const char* key : keys) {
            shell::s_text_hit hit;
            if (!view.find_key(record, key, &hit))
                continue;
            for (u32 v = 0; v < hit.count; ++v) {
                if (const char* text = view.text(hit.variants + v))
                    sink = sink ^ static_cast<u8>(text[0]);
            }
        }
    }
}

std::string compressed_fixture()
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "txt_line_" + std::to_string(i * i) + " = a line of a saved setting;\r\n";
    std::vector<u8> block;
    shell::compress_service().compress(&block, text.data(), static_cast<u32>(text.size()));
    return std::string(block.begin(), block.end());
}

void read_all_compressed(const void* data, u32 size)
{
    std::vector<u8> out;
    const u32 made = shell::compress_service().uncompress(&out, data, size);
    // front() and back() are undefined on an empty vector, hence the test of made.
    if (made && made == out.size())
        sink = sink ^ out.front() ^ out.back();
}

} // namespace test
