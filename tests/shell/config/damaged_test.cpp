// Damaged images: every offset, count and string of a compiled configuration may be wrong, and
// none may make the reader look outside the image.
#include <functional>

#include <gmock/gmock.h>

#include "shell/config/cfg_reader.h"
#include "tests/shell/config/fixtures.h"
#include "tests/shell/sweep/guarded_image.h"

namespace {

using test::put_word;
using test::word_at;

// The fixture's nodes: the root, a parameter section, two tables, then "tree" and its children.
enum : u32 { root = 0, params = 1, rows = 2, paths = 3, tree = 4 };

std::size_t field(u32 node, std::size_t offset)
{
    // Takes the node array to start right after a 16-byte header, with 128 bytes to a node: the
    // cells offset of "rows" is at 16 + 2 * 128 + 0x30 = 320. A change of the image layout must be
    // followed here, or the cases damage the wrong words.
    return 16 + node * 128 + offset;
}

// One way to break the fixture: apply edits the image before a reader sees it, and check then
// states what must still read and what must read as missing. The hashes flag builds the fixture
// with or without hash tables, and so selects how names are looked up.
struct damage {
    const char* what;
    bool hashes;
    std::function<void(std::string*)> apply;
    std::function<void(h_ac_reader&)> check;
};

u32 find(h_ac_reader& r, const char* name, u32 parent = root)
{
    // A start value that is neither a node nor none_u32, so a miss passes only if find_node itself
    // writes none_u32.
    u32 node = 12345;
    r.find_node(name, parent, &node, nullptr);
    return node;
}

std::string read_program(h_ac_reader& r)
{
    // Both destinations start as "default", so the result shows which of the two were written:
    // "default/demo" means that only the title was read.
    std::string program = "default";
    const char* pointer = "default";
    static const s_param_desc table[] = {{"s", "program"}, {"$", "title"}};
    void* const dests[] = {&program, &pointer};
    r.read_params(params, 2, table, dests);
    return program + "/" + pointer;
}

// Cases that damage a child list, a name or a key leave the hash tables out, so that the search
// has to go through the damaged part. Several values would wrap in 32 bits: 0x40000000 children of
// 4 bytes make 2^32, and so do 0x80000000 columns times the two rows, both of which would look
// like a size of 0.
const damage damages[] = {
    {"a header cut short", true, [](std::string* i) { i->resize(11); }, [](h_ac_reader& r) { EXPECT_TRUE(r.empty()); }},
    {"a node array past the end", true, [](std::string* i) { put_word(i, 8, static_cast<u32>(i->size())); },
     [](h_ac_reader& r) { EXPECT_TRUE(r.empty()); }},
    {"a node array without room for the root", true,
     [](std::string* i) { put_word(i, 8, static_cast<u32>(i->size() - 100)); },
     [](h_ac_reader& r) { EXPECT_TRUE(r.empty()); }},
    {"a node index past the node array", true, [](std::string*) {},
     [](h_ac_reader& r) {
         // Times 128 bytes, this index wraps to 0xFFFFFF80 in 32 bits, so the index has to be
         // compared with the node count before it is scaled.
         EXPECT_EQ(r.node(0x7FFFFFFF), nullptr);
         EXPECT_EQ(r.row_count(none_u32), 0u);
         EXPECT_EQ(find(r, "a", none_u32), none_u32);
     }},
    {"a child list past the end", false, [](std::string* i) { put_word(i, field(root, 0x34), 0xFFFFFFF0); },
     [](h_ac_reader& r) {
         // Starts nonzero to prove that a refused list also resets the count.
         u32 count = 9;
         EXPECT_EQ(r.children(root, &count), nullptr);
         EXPECT_EQ(count, 0u);
         EXPECT_EQ(find(r, "rows"), none_u32);
     }},
    {"a child count past the end", false, [](std::string* i) { put_word(i, field(root, 0x38), 0x40000000); },
     [](h_ac_reader& r) { EXPECT_EQ(find(r, "rows"), none_u32); }},
    {"a child index past the nodes", false,
     [](std::string* i) { put_word(i, word_at(*i, field(root, 0x34)), 0xFFFFFF); },
     [](h_ac_reader& r) {
         EXPECT_EQ(find(r, "i_objman:objman"), none_u32);
         // One bad entry costs only itself in a search by name, while children() below refuses the
         // whole list.
         EXPECT_EQ(find(r, "rows"), rows);
         u32 count = 9;
         EXPECT_EQ(r.children(root, &count), nullptr); // callers would take it for a node
         EXPECT_EQ(count, 0u);
     }},
    {"a child hash of size 1", true, [](std::string* i) { put_word(i, field(root, 0x44), 1); },
     [](h_ac_reader& r) { EXPECT_EQ(find(r, "tree"), tree); }}, // searched in list order instead
    {"a child hash of size 3", true, [](std::string* i) { put_word(i, field(root, 0x44), 3); },
     [](h_ac_reader& r) { EXPECT_EQ(find(r, "tree"), tree); }},
    {"a child hash past the end", true, [](std::string* i) { put_word(i, field(root, 0x48), 0xFFFFFF00); },
     [](h_ac_reader& r) { EXPECT_EQ(find(r, "paths"), paths); }},
    {"hash slots that name no node", true,
     [](std::string* i) {
         // A slot is 8 bytes, with the hash first and the node index 4 bytes in. Only the indexes
         // are replaced, so the name's hash still matches and the search arrives at a node that
         // does not exist.
         const u32 table = word_at(*i, field(root, 0x48));
         for (u32 s = 0; s < word_at(*i, field(root, 0x44)); ++s)
             put_word(i, table + 8 * s + 4, 0x7FFFFFFF);
     },
     [](h_ac_reader& r) { EXPECT_EQ(find(r, "paths"), none_u32); }},
    {"hash slots all used and none matching", true,
     [](std::string* i) {
         // Here the hashes are replaced instead, which leaves no free slot to stop the search for
         // a name that is absent.
         const u32 table = word_at(*i, field(root, 0x48));
         for (u32 s = 0; s < word_at(*i, field(root, 0x44)); ++s)
             put_word(i, table + 8 * s, 0xFFFFFFFF);
     },
     [](h_ac_reader& r) { EXPECT_EQ(find(r, "paths"), none_u32); }}, // ends after one cycle
    {"a node name without its terminator", false,
     [](std::string* i) { std::memset(i->data() + field(rows, 0), 'r', 32); },
     [](h_ac_reader& r) {
         EXPECT_EQ(find(r, "rows"), none_u32);
         EXPECT_EQ(find(r, "paths"), paths);
         // The case fills all 32 bytes of the name field, but 31 characters come back: the last
         // byte is given up for the terminator.
         EXPECT_EQ(std::string(r.node(rows)->name), std::string(31, 'r'));
         EXPECT_EQ(r.row_count(rows), 2u); // the rest of the node still reads
     }},
    {"cells past the end", true, [](std::string* i) { put_word(i, field(rows, 0x30), 0xFFFFFFE0); },
     [](h_ac_reader& r) {
         u32 columns = 0, count = 9;
         // With the cells out of reach the table counts as having no rows, although its row count
         // word is intact.
         EXPECT_EQ(r.row_count(rows), 0u);
         EXPECT_EQ(r.table(rows, &columns, &count), nullptr);
         float f = 0;
         EXPECT_FALSE(r.read_row(rows, 0, "f", &f));
     }},
    {"a row count past the end", true, [](std::string* i) { put_word(i, field(rows, 0x28), 0x7FFFFFFF); },
     [](h_ac_reader& r) { EXPECT_EQ(r.row_count(rows), 0u); }},
    {"a column count that wraps the cell count", true,
     [](std::string* i) { put_word(i, field(rows, 0x24), 0x80000000); },
     [](h_ac_reader& r) { EXPECT_EQ(r.row_count(rows), 0u); }},
    {"a signature past the end", true, [](std::string* i) { put_word(i, field(paths, 0x2c), 0xFFFFFFFF); },
     [](h_ac_reader& r) {
         const char* name = nullptr;
         EXPECT_FALSE(r.read_row(paths, 0, "$", &name));
         EXPECT_EQ(name, nullptr);
     }},
    {"string offsets past the end", true,
     [](std::string* i) {
         // A parameter takes 64 bytes, a 32-byte value cell and then a 32-byte key, and a string's
         // offset is 4 bytes into its cell. "program" and "title" are the first two parameters of
         // the fixture, hence cells + 4 and cells + 64 + 4.
         const u32 cells = word_at(*i, field(params, 0x30));
         put_word(i, cells + 4, 0xFFFFFFF0);      // "program"
         put_word(i, cells + 64 + 4, 0xFFFFFFF0); // "title"
     },
     [](h_ac_reader& r) { EXPECT_EQ(read_program(r), "default/default"); }},
    {"a string that runs to the end", true,
     [](std::string* i) {
         const u32 cells = word_at(*i, field(params, 0x30));
         put_word(i, cells + 4, static_cast<u32>(i->size() - 4));
         put_word(i, cells + 64 + 4, static_cast<u32>(i->size() - 4));
         // Fills the last four bytes with nonzero characters, so the string both offsets point to
         // has no terminator inside the image.
         put_word(i, i->size() - 4, 0x41414141);
     },
     [](h_ac_reader& r) { EXPECT_EQ(read_program(r), "default/default"); }},
    {"a parameter key without its terminator", false,
     [](std::string* i) { std::memset(i->data() + word_at(*i, field(params, 0x30)) + 32, 'k', 32); },
     [](h_ac_reader& r) { EXPECT_EQ(read_program(r), "default/demo"); }},
    {"a parameter hash of size 1", true, [](std::string* i) { put_word(i, field(params, 0x3c), 1); },
     [](h_ac_reader& r) { EXPECT_EQ(read_program(r), "demo/demo"); }},
    {"a parameter slot past the rows", true,
     [](std::string* i) {
         // The parameter hash has the same 8-byte slots; its second word is a row, and 0x10000 is
         // far beyond the section's eight.
         const u32 table = word_at(*i, field(params, 0x40));
         for (u32 s = 0; s < word_at(*i, field(params, 0x3c)); ++s)
             put_word(i, table + 8 * s + 4, 0x10000);
     },
     [](h_ac_reader& r) { EXPECT_EQ(read_program(r), "default/default"); }},
};

TEST(CfgDamage, EachDamageReadsAsMissing)
{
    for (const damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::string image = test::cfgpack_fixture(d.hashes);
        d.apply(&image);
        // Made after the damage is applied, because a case may shorten the image: the room has to
        // fit the damaged size, not the fixture's.
        test::guarded_image room(image.size());
        const void* at = room.place(image, image.size());
        config::cfg_reader reader;
        reader.borrow(at, static_cast<u32>(image.size()));
        d.check(reader);
        // The check looks at a few results; this runs the remaining operations over the same
        // bytes, where returning at all is the test.
        test::read_all_cfgpack(at, static_cast<u32>(image.size()));
    }
}

TEST(CfgDamage, MisalignedImagesRead)
{
    const std::string image = test::cfgpack_fixture(true);
    // One byte in front moves the image off its natural alignment, so a reader that loaded words
    // or vectors directly from it could fault. The destination below is aligned, which leaves the
    // source as the only misaligned side.
    std::string shifted = " " + image;
    config::cfg_reader reader;
    reader.borrow(shifted.data() + 1, static_cast<u32>(image.size()));
    alignas(16) float pos[4] = {};
    static const s_param_desc table[] = {{"v", "pos"}};
    void* const dests[] = {pos};
    reader.read_params(params, 1, table, dests);
    EXPECT_THAT(pos, ::testing::ElementsAre(1, 2, 3, 4));
}

// The sweep cuts and overwrites every reader's images; the lexer also meets every character
// that changes its state, at every position of the text.
TEST(ConfigTextDamage, EveryCharacterReplacedByOneThatSwitchesState)
{
    const std::string text = test::config_text_fixture();
    test::guarded_image room(text.size());
    std::string damaged = text;
    for (std::size_t at = 0; at < text.size(); ++at) {
        for (char c : {'\0', '\r', '{', '}', '%', '/', '*', '$', '#', ';'}) {
            damaged[at] = c;
            // Nothing is compared: a changed character may rightly change the result, but loading
            // and reading must still end inside the text.
            test::read_all_config_text(room.place(damaged, damaged.size()), static_cast<u32>(damaged.size()));
        }
        // Restores the character, so each text differs from the fixture in one place at most.
        damaged[at] = text[at];
    }
}

} // namespace
