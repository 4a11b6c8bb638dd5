/*
 * Checks the binary config image from both ends: the layout tests compare words of a written image
 * with offsets worked out by hand, and the later ones query images through the reader. The usual
 * path is to build nodes, parameters or rows with the writer, take the image with or without hash
 * tables, lend it to a reader, and turn a name into a node index with find_node. That index is
 * then the handle for rows, parameters, children and tables. The last two tests fill the reader
 * from a stream and from an archive entry instead, where the reader has to look after the bytes or
 * the view itself.
 */
#include "shell/config/cfg_reader.h"

#include <bit>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>

#include "api/shell/resmap.h"
#include "pack/archive.h"
#include "pack/cfgpack.h"
#include "tests/shell/config/fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using test::put_word;
using test::word_at;

using namespace pack;
using ::testing::ElementsAre;

// Offsets of the fixture's node records: the node array starts at 16.
constexpr std::size_t node_at(u32 index)
{
    // Records are 128 bytes and node 0 is the root, so node 2 starts at 16 + 2 * 128 = 272.
    return 16 + index * 128;
}

// A reader over an image that the test keeps alive.
struct reader_of {
    // Pass a named string, not a temporary: the reader keeps using these bytes after the
    // constructor returns.
    explicit reader_of(const std::string& image) { reader.borrow(image.data(), static_cast<u32>(image.size())); }
    config::cfg_reader reader;
    h_ac_reader* operator->() { return &reader; }
};

// The node starts at 12345, neither a node of these images nor none_u32, so a result of none_u32
// proves that a failed search writes its output.
u32 find(h_ac_reader* r, const char* name, u32 parent = 0, const char* signature = nullptr)
{
    u32 node = 12345;
    r->find_node(name, parent, &node, signature);
    return node;
}

// Children "a", "ab", "i", "d" of the root (nodes 1 to 4), with a child hash of 8 slots.
std::string four_children(bool hashes)
{
    cfgpack_writer w;
    // The order fixes the indices the tests rely on: the root is 0, then "a" is 1, "ab" 2, "i" 3
    // and "d" 4.
    for (const char* name : {"a", "ab", "i", "d"})
        w.add_node(name, cfgpack_writer::root);
    return w.image(hashes);
}

// The layout and the hash values worked out by hand: str_hash over 8 slots gives "a" 97 mod 8 = 1,
// "ab" 5, "i" 105 mod 8 = 1 (so it probes on to slot 2) and "d" 100 mod 8 = 4.
TEST(CfgPack, ChildHashLaidOutAsWorkedOutByHand)
{
    // Each region starts on a multiple of 16: the signature's single byte at 656 pushes the child
    // list to 672, its four indices take 16 bytes, and 8 slots of 8 bytes run from 688 to 752.
    const std::string image = four_children(true);
    // header 16, five nodes up to 656, the one empty signature, then the root's child list at
    // 672 and its 8 slots at 688.
    ASSERT_EQ(image.size(), 752u);
    EXPECT_EQ(word_at(image, 8), 16u);
    const std::size_t root = node_at(0);
    EXPECT_EQ(word_at(image, root + 0x2c), 656u); // signature ""
    EXPECT_EQ(word_at(image, root + 0x34), 672u);
    EXPECT_EQ(word_at(image, root + 0x38), 4u);
    EXPECT_EQ(word_at(image, root + 0x44), 8u);
    EXPECT_EQ(word_at(image, root + 0x48), 688u);
    EXPECT_EQ(image.substr(node_at(2), 3), std::string("ab\0", 3));
    // A slot is two words: the home slot with the top bit set as the mark of use, then the node
    // index. "i" sits in slot 2 but still records its home, 1, because "a" took that slot first.
    const u32 expected[8][2] = {{0, 0},          {0x80000001, 1}, {0x80000001, 3}, {0, 0},
                                {0x80000004, 4}, {0x80000005, 2}, {0, 0},          {0, 0}};
    for (u32 s = 0; s < 8; ++s) {
        EXPECT_EQ(word_at(image, 688 + 8 * s), expected[s][0]) << "slot " << s;
        EXPECT_EQ(word_at(image, 692 + 8 * s), expected[s][1]) << "slot " << s;
    }
}

// Parameters "x" (u 7), "zz" (s "hi") and "z" (f 2) of node "p": over 8 slots "x" hashes to
// 120 mod 8 = 0; "zz" to (3 * 2 + 122) mod 8 = 0, since after "z" h = 2 and a = 32415 * 27183
// mod 7 = 3, so it takes slot 1; "z" to 2.
TEST(CfgPack, ParameterRowsAndHashAsWorkedOutByHand)
{
    cfgpack_writer w;
    const u32 p = w.add_node("p", cfgpack_writer::root);
    w.add_param(p, "x", cell_u32(7));
    w.add_param(p, "zz", cell_str("hi"));
    w.add_param(p, "z", cell_f32(2.0f));
    const std::string image = w.image(true);
    ASSERT_EQ(image.size(), 576u);
    const std::size_t node = node_at(1);
    // Parameters are stored as a table with a row for each, the value cell before the key cell.
    // Cells are 32 bytes, so the rows start at 320, 384 and 448 with their keys at 352, 416 and
    // 480, and the slots follow at 512.
    EXPECT_EQ(word_at(image, node + 0x24), 2u);   // value and key
    EXPECT_EQ(word_at(image, node + 0x28), 3u);   // rows
    EXPECT_EQ(word_at(image, node + 0x2c), 273u); // "**" after the root's ""
    EXPECT_EQ(word_at(image, node + 0x30), 320u);
    EXPECT_EQ(word_at(image, node + 0x3c), 8u);
    EXPECT_EQ(word_at(image, node + 0x40), 512u);
    EXPECT_EQ(word_at(image, 320), 7u);
    EXPECT_EQ(image.substr(352, 2), std::string("x\0", 2));
    // A string value keeps the offset of its text in the cell's second word, here 384 + 4, while a
    // key's text lies in the cell itself.
    EXPECT_EQ(word_at(image, 388), 276u); // "hi", after "**"
    EXPECT_EQ(image.substr(276, 3), std::string("hi\0", 3));
    EXPECT_EQ(image.substr(416, 3), std::string("zz\0", 3));
    EXPECT_EQ(word_at(image, 448), std::bit_cast<u32>(2.0f));
    // The second word is a row number here, not a node index. "zz" has home 0 but stands in slot
    // 1, as "x" was added before it.
    const u32 expected[3][2] = {{0x80000000, 0}, {0x80000000, 1}, {0x80000002, 2}};
    for (u32 s = 0; s < 3; ++s) {
        EXPECT_EQ(word_at(image, 512 + 8 * s), expected[s][0]) << "slot " << s;
        EXPECT_EQ(word_at(image, 516 + 8 * s), expected[s][1]) << "slot " << s;
    }
}

// Hashes only speed up the search, so both images must give the same answers, misses included.
TEST(CfgReader, FindsChildrenWithAndWithoutHashes)
{
    for (bool hashes : {false, true}) {
        SCOPED_TRACE(hashes ? "hashed" : "linear");
        const std::string image = four_children(hashes);
        reader_of r(image);
        EXPECT_EQ(find(r.operator->(), "a"), 1u);
        EXPECT_EQ(find(r.operator->(), "ab"), 2u);
        EXPECT_EQ(find(r.operator->(), "i"), 3u);
        EXPECT_EQ(find(r.operator->(), "d"), 4u);
        EXPECT_EQ(find(r.operator->(), "b"), none_u32);
        EXPECT_EQ(find(r.operator->(), "a", 1), none_u32); // a node without children
        EXPECT_FALSE(r->find_node(nullptr, 0, nullptr, nullptr));
    }
}

TEST(CfgReader, HashProbeStopsAtTheFirstFreeSlot)
{
    std::string image = four_children(true);
    // Only the first word is cleared, which removes the mark of use; the node index in the second
    // word stays but no longer counts.
    put_word(&image, 688 + 8 * 1, 0); // free the home slot of "a" and "i"
    reader_of r(image);
    EXPECT_EQ(find(r.operator->(), "a"), none_u32);
    EXPECT_EQ(find(r.operator->(), "i"), none_u32); // its slot 2 is never reached
    // "ab" has its home in slot 5, so the gap at slot 1 is not on its path.
    EXPECT_EQ(find(r.operator->(), "ab"), 2u);
}

TEST(CfgReader, FindWithSignature)
{
    const std::string image = test::cfgpack_fixture(true);
    reader_of r(image);
    u32 node = 0;
    EXPECT_TRUE(r->find_node("paths", 0, &node, "$b"));
    const u32 paths = node;
    node = 0;
    // A false result has two meanings: no such node, or a node with other columns. The output
    // tells them apart, since it is set in the second case too.
    EXPECT_FALSE(r->find_node("paths", 0, &node, "ub")); // found, but the letters differ
    EXPECT_EQ(node, paths);
    // An empty signature asks for nothing, so it fits a node with columns.
    EXPECT_TRUE(r->find_node("paths", 0, &node, ""));
}

TEST(CfgReader, ReadsRowsByFormat)
{
    const std::string image = test::cfgpack_fixture(true);
    reader_of r(image);
    const u32 rows = find(r.operator->(), "rows");
    ASSERT_EQ(r->row_count(rows), 2u);
    ASSERT_EQ(r->column_count(rows), 7u);

    float f = 0;
    alignas(16) float v1[4], v2[4];
    const char* text = nullptr;
    u32 words[4];
    // The row has seven columns: f takes column 0, *2 passes over columns 1 and 2 without using up
    // a destination, and v, v, $ and a take columns 3 to 6. Hence five destinations for seven
    // columns; one too many or too few would shift those after it.
    EXPECT_TRUE(r->read_row(rows, 1, "f*2vv$a", &f, v1, v2, &text, words));
    EXPECT_EQ(f, 1.5f);
    EXPECT_THAT(v1, ElementsAre(1, 1, 2, 3));
    EXPECT_THAT(v2, ElementsAre(4, 5, 6, 1));
    EXPECT_STREQ(text, "second");
    EXPECT_THAT(words, ElementsAre(1, 1, 2, 3));

    u32 u[2] = {};
    // The third argument is the first column to read, and u2 takes columns 1 and 2 into two
    // separate destinations.
    EXPECT_TRUE(r->read_row_from(rows, 0, 1, "u2", &u[0], &u[1]));
    EXPECT_THAT(u, ElementsAre(10, 20));
    EXPECT_FALSE(r->read_row_from(rows, 0, 7, "u", &u[0])); // past the last column

    // A count of 0 repeats the letter to the end of the row: every column skipped but the last.
    EXPECT_TRUE(r->read_row_from(rows, 0, 5, "?0", nullptr));
    std::string copy;
    EXPECT_TRUE(r->read_row_from(rows, 0, 5, "s", &copy)); // shorter than the row
    EXPECT_EQ(copy, "first");
    // Column 6 is the last, so only the a is read. The two $ letters find no column, which is not
    // an error, unlike a start past the end.
    EXPECT_TRUE(r->read_row_from(rows, 0, 6, "a$$", words, &text, &text)); // longer: ends at the row
}

TEST(CfgReader, LettersMustMatchTheColumns)
{
    cfgpack_writer w;
    const u32 node = w.add_node("t", cfgpack_writer::root);
    w.set_columns(node, "u$sc");
    w.add_row(node, {cell_u32(3), cell_str("pointer"), cell_str("copy"), cell_f32(0.25f)});
    const std::string image = w.image(false);
    reader_of r(image);

    const char* text = nullptr;
    std::string copy;
    u32 u = 0;
    float f = 0;
    EXPECT_TRUE(r->read_row_from(node, 0, 2, "$c", &text, &f)); // $ reads s; c and f are one
    EXPECT_STREQ(text, "copy");
    EXPECT_EQ(f, 0.25f);
    EXPECT_FALSE(r->read_row(node, 0, "us", &u, &copy)); // s does not read a $ column...
    EXPECT_EQ(u, 3u);                                    // ...but the column before it is read
    EXPECT_TRUE(copy.empty());
    // Neither letter fits its column (f over u, s over $), yet the read succeeds because there is
    // nowhere to store a value.
    EXPECT_TRUE(r->read_row(node, 0, "fs", nullptr, nullptr)); // null destinations skip unchecked
    EXPECT_FALSE(r->read_row(node, 0, "x", &u));

    EXPECT_TRUE(r->check_signature(node, "u$$f"));
    // A signature shorter than the columns is accepted, and ? fits a column of any letter.
    EXPECT_TRUE(r->check_signature(node, "u?0"));
    EXPECT_FALSE(r->check_signature(node, "us"));
    EXPECT_FALSE(r->check_signature(node, "u?2??")); // five characters, four columns
}

TEST(CfgReader, SignatureCountsFormatCharacters)
{
    cfgpack_writer w;
    const u32 node = w.add_node("t", cfgpack_writer::root);
    w.set_columns(node, "uu");
    w.add_row(node, {cell_u32(1), cell_u32(2)});
    const std::string image = w.image(false);
    reader_of r(image);
    // The digit counts towards the length, so "u2" has two characters for two columns and passes.
    EXPECT_TRUE(r->check_signature(node, "u2"));
    EXPECT_FALSE(r->check_signature(node, "u10")); // three characters against two columns
}

TEST(CfgReader, ReadsParametersOfEveryLetter)
{
    for (bool hashes : {false, true}) {
        SCOPED_TRACE(hashes ? "hashed" : "linear");
        const std::string image = test::cfgpack_fixture(hashes);
        reader_of r(image);
        const u32 node = find(r.operator->(), "i_objman:objman");
        EXPECT_EQ(r->node_info(node), 7u);

        std::string program;
        const char* title = nullptr;
        // The 99 must survive: a parameter the node lacks leaves its destination alone, so callers
        // can preset defaults.
        u32 auto_start = 0, missing = 99;
        i32 offset = 0;
        float scale = 0;
        alignas(16) float pos[4] = {};
        u32 mask[4] = {};
        bool flag = false;
        // The count after u in "u4" must not make the read store four words, as auto_start has
        // room for one. The last entry has null names and is included in the count of 10, so the
        // reader has to pass over it.
        static const s_param_desc table[] = {
            {"s", "program"}, {"$", "title"}, {"u4", "auto_start"}, {"i", "offset"},  {"c", "scale"},
            {"v", "pos"},     {"a", "mask"},  {"b", "flag"},        {"u", "missing"}, {nullptr, nullptr},
        };
        // Destinations pair with table entries by position, and each must point to the type its
        // letter writes: s a std::string, $ a char pointer, v four floats, a four words.
        void* const dests[] = {&program, &title, &auto_start, &offset, &scale, pos, mask, &flag, &missing, &missing};
        r->read_params(node, 10, table, dests);
        EXPECT_EQ(program, "demo");
        EXPECT_STREQ(title, "demo");
        EXPECT_EQ(auto_start, 5u);
        EXPECT_EQ(offset, -3);
        EXPECT_EQ(scale, 1.5f);
        EXPECT_THAT(pos, ElementsAre(1, 2, 3, 4));
        EXPECT_THAT(mask, ElementsAre(1, 2, 3, 0xFFFFFFFF));
        EXPECT_TRUE(flag);
        EXPECT_EQ(missing, 99u);
    }
}

TEST(CfgReader, EqualStringsAreStoredOnce)
{
    const std::string image = test::cfgpack_fixture(true);
    reader_of r(image);
    const u32 node = find(r.operator->(), "i_objman:objman");
    const char *program = nullptr, *title = nullptr;
    static const s_param_desc table[] = {{"$", "program"}, {"$", "title"}};
    void* const dests[] = {&program, &title};
    r->read_params(node, 2, table, dests);
    // This compares the addresses, not the text: both parameters must lead to the same stored
    // "demo".
    EXPECT_EQ(program, title);
}

TEST(CfgReader, TablesAndChildren)
{
    const std::string image = test::cfgpack_fixture(false);
    reader_of r(image);
    const u32 tree = find(r.operator->(), "tree");
    u32 count = 0;
    const u32* children = r->children(tree, &count);
    ASSERT_EQ(count, 3u);
    EXPECT_STREQ(r->node(children[1])->name, "b");
    EXPECT_EQ(find(r.operator->(), "a", tree), children[0]); // the first namesake in list order
    EXPECT_EQ(find(r.operator->(), "c", children[0]), children[0] + 2);
    // The count still holds 3 from the call before, so the check below shows that a node without
    // children resets it.
    EXPECT_EQ(r->children(children[1], &count), nullptr);
    EXPECT_EQ(count, 0u);

    u32 columns = 0, rows = 0;
    const u32 paths = find(r.operator->(), "paths");
    const s_cfg_cell* cells = r->table(paths, &columns, &rows);
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(columns, 2u);
    EXPECT_EQ(rows, 2u);
    // Cells lie row after row: row 1, column 1 of a table two columns wide is cell 1 * 2 + 1 = 3.
    EXPECT_EQ(cells[3].word(0), 0u); // the second row's bool
    EXPECT_EQ(r->rows(paths, &rows), cells);
    EXPECT_EQ(r->rows(tree, &rows), nullptr);
    EXPECT_EQ(rows, 0u);
}

TEST(CfgReader, FillsFromStreamsAndFiles)
{
    test::temp_dir dir;
    const std::string image = test::cfgpack_fixture(true);
    // Binary mode matters, since text mode on Windows would alter line-end bytes and could stop
    // early at a 0x1A byte.
    std::ifstream file(dir.write("tabs\\paths.cfgpack", image), std::ios::binary);
    config::cfg_reader r;
    ASSERT_TRUE(r.read_stream(file));
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.size(), image.size());
    // The reader's own buffer must start on a 16-byte boundary, the alignment that the image's
    // offsets assume.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r.data()) % 16, 0u);
    EXPECT_EQ(r.entry(), none_u32);
    EXPECT_FALSE(r.from_entry());
    u32 node = 0;
    EXPECT_TRUE(r.find_node("paths", 0, &node, "$b"));

    std::ifstream empty(dir.write("empty.cfgpack", ""), std::ios::binary);
    // Reading an empty file succeeds, and it drops the image read before; callers have to ask
    // empty() to learn that there is nothing to search.
    ASSERT_TRUE(r.read_stream(empty));
    EXPECT_TRUE(r.empty());
    EXPECT_EQ(r.size(), 0u);
    EXPECT_EQ(r.data(), nullptr);
}

TEST(CfgReader, MapsArchiveEntries)
{
    test::temp_dir dir;
    pack::archive_writer w;
    w.add("paths", "config", "loc_def", test::cfgpack_fixture(true));
    w.add("empty", "config", "loc_def", "");
    fmap::h_resmap archive;
    ASSERT_TRUE(archive.open(dir.write("data.qkp", w.image()).c_str()));
    // Counted before the reader exists, so the later checks measure only the views that the reader
    // opens and releases.
    const u32 views = archive.open_views();
    {
        config::cfg_reader r;
        r.map_entry(&archive, archive.find("paths", "config", "loc_def"));
        ASSERT_FALSE(r.empty());
        EXPECT_TRUE(r.from_entry());
        EXPECT_EQ(r.archive(), &archive);
        EXPECT_EQ(r.size(), test::cfgpack_fixture(true).size());
        u32 node = 0;
        EXPECT_TRUE(r.find_node("paths", 0, &node, "$b"));
        EXPECT_EQ(archive.open_views(), views + 1);

        // The same reader is mapped again on purpose: an entry of no bytes and a missing entry
        // must both replace the earlier image and leave the reader empty.
        r.map_entry(&archive, archive.find("empty", "config", "loc_def"));
        EXPECT_TRUE(r.empty());
        r.map_entry(&archive, none_u32);
        EXPECT_TRUE(r.empty());
        EXPECT_EQ(r.entry(), none_u32);
        // Maps a real entry once more so that the reader holds a view when the block ends and its
        // destructor has something to release.
        r.map_entry(&archive, archive.find("paths", "config", "loc_def"));
    }
    EXPECT_EQ(archive.open_views(), views); // released with the reader
}

} // namespace
