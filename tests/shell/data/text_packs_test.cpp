#include "shell/data/text_packs.h"

#include "shell/data/arcman.h"

#include <gtest/gtest.h>

#include <cstring>

#include "pack/archive.h"
#include "pack/bytes.h"
#include "pack/textpack.h"
#include "tests/shell/data/data_objman.h"
#include "tests/support/temp_dir.h"

namespace {

// Worked by hand: over 2 slots the multiplier falls to 0 after the first character, so a name
// hashes to its last character's parity: "loc_eng" ('g' = 103) and "k" (107) both to slot 1.
std::string hand_made_pack()
{
    // The parts follow one another without gaps: header 0 to 31, group record 32 to 79, group hash
    // 80 to 95, key record 96 to 135, key hash 136 to 151, variant 152 to 167, text 168 to 169.
    // The image is 170 bytes long, and the damage tests below rely on these offsets.
    pack::byte_writer w;
    w.put_u32(0);
    w.put_u32(1);  // groups
    w.put_u32(32); // group array
    w.put_u32(2);  // group hash size
    w.put_u32(80); // group hash
    w.put_zeros(12);
    w.put_fixed("loc_eng", 32); // at 32
    w.put_u32(1);               // keys
    w.put_u32(96);              // key array
    w.put_u32(2);               // key hash size
    w.put_u32(136);             // key hash
    // A slot takes 8 bytes and its second word is the offset of a record. Slot 0 at 80 is empty;
    // slot 1 at 88 leads to the group at 32.
    w.put_u32(0);               // group hash at 80
    w.put_u32(0);
    w.put_u32(0x80000001u);
    w.put_u32(32);
    w.put_fixed("k", 32); // key at 96
    w.put_u32(1);
    w.put_u32(152);
    w.put_u32(0); // key hash at 136
    w.put_u32(0);
    w.put_u32(0x80000001u);
    w.put_u32(96);
    w.put_u32(0); // variant at 152
    w.put_u32(168);
    w.put_zeros(8);
    w.put_cstr("x"); // at 168
    return w.take();
}

class text_packs_test : public ::testing::Test {
protected:
    std::string write_pack(const std::string& name, const pack::textpack_writer& writer, bool group_hash = true)
    {
        return dir.write(name, writer.image(group_hash));
    }

    test::temp_dir dir;
    // Lends no archive manager until a test sets one, so in the other tests packs come from
    // add_pack_file alone.
    test::data_objman manager;
    // Declared after dir, so it is destroyed before the folder that holds its pack files.
    shell::text_packs texts{&manager};
};

TEST_F(text_packs_test, writer_matches_the_hand_made_pack)
{
    pack::textpack_writer writer;
    writer.add("loc_eng", "k", {"x"});
    EXPECT_EQ(writer.image(), hand_made_pack());
    ASSERT_NE(texts.add_pack_file(dir.write("hand.textpack", hand_made_pack()).c_str()), none_u32);
    EXPECT_STREQ(texts.get_text("k", "loc_eng"), "x");
}

TEST_F(text_packs_test, equal_texts_are_stored_once)
{
    pack::textpack_writer writer;
    writer.add("loc_eng", "txt_ok", {"OK"});
    writer.add("loc_eng", "txt_fine", {"OK"});
    writer.add("loc_rus", "txt_ok", {"OK"});
    ASSERT_NE(texts.add_pack_file(write_pack("same.textpack", writer).c_str()), none_u32);
    // EXPECT_EQ on two const char* compares addresses, so this asks for one stored copy, not just
    // equal characters.
    EXPECT_EQ(texts.get_text("txt_ok", nullptr), texts.get_text("txt_fine", nullptr));
    EXPECT_EQ(texts.get_text("txt_ok", nullptr), texts.get_text("txt_ok", "loc_rus"));
}

TEST_F(text_packs_test, newest_pack_first_then_older_ones)
{
    pack::textpack_writer old_pack;
    old_pack.add("loc_eng", "txt_ok", {"OK"});
    old_pack.add("loc_eng", "txt_title", {"Old title"});
    old_pack.add("loc_rus", "txt_ok", {"\xc4\xe0"});
    pack::textpack_writer new_pack;
    new_pack.add("loc_eng", "txt_title", {"New title"});
    ASSERT_EQ(texts.add_pack_file(write_pack("old.textpack", old_pack, false).c_str()), 0u);
    ASSERT_EQ(texts.add_pack_file(write_pack("new.textpack", new_pack).c_str()), 1u);

    EXPECT_STREQ(texts.get_text("txt_title", nullptr), "New title");
    EXPECT_STREQ(texts.get_text("txt_ok", nullptr), "OK");
    // An empty locale stands for the current one, as null does.
    EXPECT_STREQ(texts.get_text("txt_ok", "loc_eng"), texts.get_text("txt_ok", ""));
    EXPECT_STREQ(texts.get_text("txt_ok", "loc_rus"), "\xc4\xe0");
    EXPECT_STREQ(texts.get_text("txt_none", nullptr), "???");
    EXPECT_STREQ(texts.get_text("txt_ok", "loc_ger"), "???");
}

TEST_F(text_packs_test, current_locale_follows_a_change)
{
    pack::textpack_writer writer;
    writer.add("loc_eng", "txt_yes", {"Yes"});
    writer.add("loc_rus", "txt_yes", {"\xc4\xe0"});
    ASSERT_NE(texts.add_pack_file(write_pack("yes.textpack", writer).c_str()), none_u32);
    EXPECT_STREQ(texts.get_text("txt_yes", nullptr), "Yes");
    // Nothing is reloaded or announced: a null locale is resolved at the look-up itself.
    manager.locale = "loc_rus";
    EXPECT_STREQ(texts.get_text("txt_yes", nullptr), "\xc4\xe0");
}

TEST_F(text_packs_test, variants)
{
    pack::textpack_writer writer;
    writer.add("loc_eng", "txt_quit", {"Quit", "Leave the game?"});
    writer.add("loc_eng", "txt_one", {"One"});
    const u32 id = texts.add_pack_file(write_pack("v.textpack", writer).c_str());
    ASSERT_NE(id, none_u32);
    EXPECT_STREQ(texts.get_text_variant("txt_quit", 1, nullptr), "Leave the game?");
    EXPECT_STREQ(texts.get_text_variant("txt_one", 1, nullptr), "???");
    EXPECT_EQ(texts.variant_count("txt_quit", nullptr), 2u);
    EXPECT_EQ(texts.variant_count("txt_none", nullptr), 0u);

    u32 count = 0;
    u32 pack = 0;
    const s_text_variant* variants = texts.get_variants("txt_quit", "loc_eng", &count, &pack);
    ASSERT_NE(variants, nullptr);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(pack, id);
    EXPECT_STREQ(texts.variant_text(variants + 1, pack), "Leave the game?");
    EXPECT_STREQ(texts.variant_text(variants, pack + 1), "???"); // not that pack's variant

    // count and pack still hold 2 and id here; a failed call must overwrite both, not leave them.
    EXPECT_EQ(texts.get_variants("txt_none", nullptr, &count, &pack), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(pack, none_u32);
}

TEST_F(text_packs_test, small_missing_and_damaged_packs_are_refused)
{
    EXPECT_EQ(texts.add_pack_file(dir.write("short.textpack", std::string(31, '\0')).c_str()), none_u32);
    EXPECT_EQ(texts.add_pack_file((dir / "missing.textpack").c_str()), none_u32);
    std::string image = hand_made_pack();
    const u32 one = 1;
    // Offset 12 holds the group hash size. A bad size here refuses the whole pack, while the
    // damaged items of the next test cost only the text.
    std::memcpy(&image[12], &one, 4); // a group hash of size 1
    EXPECT_EQ(texts.add_pack_file(dir.write("bad.textpack", image).c_str()), none_u32);
    EXPECT_EQ(texts.pack_count(), 0u);
}

TEST_F(text_packs_test, damaged_items_count_as_missing)
{
    auto with = [](std::size_t at, u32 value) {
        std::string image = hand_made_pack();
        std::memcpy(&image[at], &value, 4);
        return image;
    };
    // Offsets are written as record plus field. 80 + 12 is the record offset in group slot 1, and
    // 200 lies past the 170 bytes. A key record at 150 would need 40 bytes and end at 190; two
    // variants from 152 would end at 184. A text at 170 starts right at the end, and cutting to
    // 169 bytes drops only the final zero.
    const struct {
        const char* what;
        std::string image;
    } cases[] = {
        {"group slot outside the pack", with(80 + 12, 200)},
        {"key hash outside the pack", with(32 + 44, 169)},
        {"key hash of size 3", with(32 + 40, 3)},
        {"key slot outside the pack", with(136 + 12, 150)},
        {"variant array outside the pack", with(96 + 32, 2)},
        {"text offset outside the pack", with(152 + 4, 170)},
        {"text without terminator", hand_made_pack().substr(0, 169)},
    };
    for (const auto& c : cases) {
        // A new object for each case, so no pack from an earlier case can answer, and its hold on
        // the file ends before the next pass rewrites it.
        shell::text_packs fresh(&manager);
        ASSERT_NE(fresh.add_pack_file(dir.write("damaged.textpack", c.image).c_str()), none_u32) << c.what;
        EXPECT_STREQ(fresh.get_text("k", "loc_eng"), "???") << c.what;
    }
}

// One pack of a single key.
std::string pack_of(const char* key, const char* text)
{
    pack::textpack_writer w;
    w.add("loc_eng", key, {text});
    return w.image();
}

TEST_F(text_packs_test, first_use_loads_the_folders_then_the_archives)
{
    shell::archive_manager arcman(&manager);
    manager.arcman = &arcman;
    dir.write("data\\loc_eng\\text\\b.textpack", pack_of("txt_a", "locale file"));
    dir.write("data\\loc_eng\\text\\sub\\c.textpack", pack_of("txt_c", "sub folder"));
    dir.write("data\\shared\\text\\a.textpack", pack_of("txt_a", "shared file"));
    dir.write("data\\shared\\text\\s.textpack", pack_of("txt_s", "shared only"));
    pack::archive_writer archive;
    archive.add("one", "text", "loc_def", pack_of("txt_z", "first entry"));
    archive.add("two", "text", "loc_eng", pack_of("txt_z", "second entry"));
    archive.add("tiny", "text", "loc_def", "short");
    archive.add("other", "config", "loc_def", pack_of("txt_o", "not a text entry"));
    dir.write("data\\shared\\arc\\x.qkp", archive.image());
    // The first look-up loads whatever the folders and archives offer, so root, search folders and
    // mounts must all be in place before it.
    arcman.set_root((dir / "data").c_str());
    arcman.build_search_folders("config\\paths.cfgpack", (dir / "none.cfgpack").c_str(), "i_objman:objman");
    arcman.mount_archives("arc\\", "*.qkp");

    EXPECT_STREQ(texts.get_text("txt_a", nullptr), "locale file"); // the first search folder first
    EXPECT_STREQ(texts.get_text("txt_c", nullptr), "sub folder");
    EXPECT_STREQ(texts.get_text("txt_s", nullptr), "shared only");
    EXPECT_STREQ(texts.get_text("txt_z", nullptr), "first entry"); // directory order
    EXPECT_STREQ(texts.get_text("txt_o", nullptr), "???");
    // Four files and the entries "one" and "two"; "tiny" is below the header size and "other" is
    // not of type text.
    EXPECT_EQ(texts.pack_count(), 6u);
    // Packs are loaded in reverse order of rank, since the newest wins: entries take ids 0 and 1,
    // files 2 to 5.
    u32 count = 0, pack = none_u32;
    ASSERT_NE(texts.get_variants("txt_z", nullptr, &count, &pack), nullptr);
    EXPECT_EQ(pack, 1u); // the entries are numbered from the last: "two" is 0, "one" 1

    const u32 added = texts.add_pack_file(dir.write("later.textpack", pack_of("txt_a", "added later")).c_str());
    EXPECT_EQ(added, 6u);
    EXPECT_STREQ(texts.get_text("txt_a", nullptr), "added later");

    s_arc_entry_ref entry;
    ASSERT_TRUE(arcman.find_entry_exact(&entry, "tiny", "text", nullptr));
    EXPECT_EQ(texts.add_pack_entry(entry.archive, entry.entry), none_u32); // below 32 bytes
    ASSERT_TRUE(arcman.find_entry_exact(&entry, "two", "text", "loc_eng"));
    // The same entry may be added twice. As the newest pack it now beats "one", which won before.
    EXPECT_EQ(texts.add_pack_entry(entry.archive, entry.entry), 7u);
    EXPECT_STREQ(texts.get_text("txt_z", nullptr), "second entry");
    texts.clear(); // views of the archive go back before it is unmounted
}

// A look-up before the archives are mounted (an object's constructor) loads the packs without
// them; the archives mounted later bring their texts in as the oldest packs, and a mount over them
// or an unmount takes those away again, leaving the packs that callers added.
TEST_F(text_packs_test, archives_mounted_after_the_first_load_join_as_the_oldest_packs)
{
    shell::archive_manager arcman(&manager);
    manager.arcman = &arcman;
    arcman.set_mount_listener([this] { texts.archives_changed(); });
    dir.write("data\\loc_eng\\text\\a.textpack", pack_of("txt_a", "pack file"));
    pack::textpack_writer first;
    first.add("loc_eng", "txt_a", {"first entry"});
    first.add("loc_eng", "txt_z", {"first entry"});
    pack::archive_writer archive;
    archive.add("one", "text", "loc_def", first.image());
    archive.add("two", "text", "loc_eng", pack_of("txt_z", "second entry"));
    dir.write("data\\shared\\arc\\x.qkp", archive.image());
    arcman.set_root((dir / "data").c_str());
    arcman.build_search_folders("config\\paths.cfgpack", (dir / "none.cfgpack").c_str(), "i_objman:objman");

    // This look-up triggers the load while nothing is mounted; only a.textpack comes in.
    EXPECT_STREQ(texts.get_text("txt_z", nullptr), "???");
    const u32 added = texts.add_pack_file(dir.write("added.textpack", pack_of("txt_b", "added")).c_str());
    ASSERT_NE(added, none_u32);
    for (int mount = 0; mount < 2; ++mount) { // the second mount replaces the first one's entries
        arcman.mount_archives("arc\\", "*.qkp");
        // "one" ranks before "two" for txt_z, yet its txt_a loses to the pack file, which shows
        // that entries join below the files.
        EXPECT_STREQ(texts.get_text("txt_z", nullptr), "first entry");
        EXPECT_STREQ(texts.get_text("txt_a", nullptr), "pack file");
        EXPECT_STREQ(texts.get_text("txt_b", nullptr), "added");
        // a.textpack, the added pack and two entries. If the second mount kept the first one's
        // packs, this would be 6.
        EXPECT_EQ(texts.pack_count(), 4u);
    }
    arcman.unmount_archives();
    EXPECT_STREQ(texts.get_text("txt_z", nullptr), "???");
    EXPECT_EQ(texts.pack_count(), 2u);
    texts.remove_pack(added);
    EXPECT_STREQ(texts.get_text("txt_b", nullptr), "???");
    texts.clear();
}

TEST_F(text_packs_test, removed_ids_are_handed_out_again)
{
    pack::textpack_writer a;
    a.add("loc_eng", "txt_a", {"A"});
    pack::textpack_writer b;
    b.add("loc_eng", "txt_b", {"B"});
    const std::string path_a = write_pack("a.textpack", a);
    const std::string path_b = write_pack("b.textpack", b);
    ASSERT_EQ(texts.add_pack_file(path_a.c_str()), 0u);
    ASSERT_EQ(texts.add_pack_file(path_b.c_str()), 1u);
    texts.remove_pack(0);
    texts.remove_pack(0); // no longer live: nothing happens
    EXPECT_STREQ(texts.get_text("txt_a", nullptr), "???");
    // The freed 0 is used before a new number. A caller that keeps an id past remove_pack can thus
    // end up naming another pack.
    EXPECT_EQ(texts.add_pack_file(path_a.c_str()), 0u);
    EXPECT_STREQ(texts.get_text("txt_a", nullptr), "A");
    texts.clear();
    EXPECT_STREQ(texts.get_text("txt_b", nullptr), "???");
}

// Reads the texts of a message box as it opens, then closes it.
struct box_spy {
    // A hook procedure gets no user pointer, so the results go through static members.
    static inline std::string caption;
    static inline std::string body;
    static inline HHOOK hook = nullptr;

    static BOOL CALLBACK on_child(HWND child, LPARAM)
    {
        char cls[32] = "";
        char text[256] = "";
        GetClassNameA(child, cls, sizeof cls);
        GetWindowTextA(child, text, sizeof text);
        if (_stricmp(cls, "Static") == 0 && *text)
            body = text;
        return TRUE;
    }

    // Closes a box that the hook missed, so that the test fails instead of waiting for a click.
    static void CALLBACK on_late(HWND, UINT, UINT_PTR, DWORD)
    {
        // The box runs its own message loop, which is what delivers this timer call while
        // message_box blocks.
        EnumThreadWindows(GetCurrentThreadId(), close_dialog, 0);
    }
    static BOOL CALLBACK close_dialog(HWND window, LPARAM)
    {
        char cls[32] = "";
        if (GetClassNameA(window, cls, sizeof cls) && std::strcmp(cls, "#32770") == 0)
            PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }

    static LRESULT CALLBACK on_cbt(int code, WPARAM wparam, LPARAM lparam)
    {
        char cls[32] = "";
        if (code == HCBT_ACTIVATE && GetClassNameA(reinterpret_cast<HWND>(wparam), cls, sizeof cls) &&
            std::strcmp(cls, "#32770") == 0) { // the dialog class
            // At HCBT_ACTIVATE wparam is the window about to become active, and its controls
            // already exist, so their texts can be read.
            HWND box = reinterpret_cast<HWND>(wparam);
            char text[256] = "";
            GetWindowTextA(box, text, sizeof text);
            caption = text;
            EnumChildWindows(box, on_child, 0);
            // Posted, not sent: the box acts on it in its message loop, after activation is done.
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
        return CallNextHookEx(hook, code, wparam, lparam);
    }
};

TEST_F(text_packs_test, message_box_shows_variant_one_under_variant_zero)
{
    pack::textpack_writer writer;
    writer.add("loc_eng", "txt_quit", {"Quit", "Leave the game?"});
    ASSERT_NE(texts.add_pack_file(write_pack("box.textpack", writer).c_str()), none_u32);
    // Set before the box opens, as message_box returns only once it is closed. The thread id
    // limits the hook to this thread.
    box_spy::hook = SetWindowsHookExA(WH_CBT, box_spy::on_cbt, nullptr, GetCurrentThreadId());
    ASSERT_NE(box_spy::hook, nullptr);
    // With no window the id passed in is ignored, and the returned one is needed to stop the
    // timer.
    const UINT_PTR watchdog = SetTimer(nullptr, 0, 10'000, box_spy::on_late);
    const int result = texts.message_box("txt_quit", MB_OK, nullptr, nullptr);
    KillTimer(nullptr, watchdog);
    UnhookWindowsHookEx(box_spy::hook);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(box_spy::caption, "Quit");
    EXPECT_EQ(box_spy::body, "Leave the game?");
}

} // namespace
