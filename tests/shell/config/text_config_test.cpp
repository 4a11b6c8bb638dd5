/*
 * Tests text configurations in layers: first the preprocessor's flat stream of statements, braces
 * and block names, then the tree of nodes built from it, then typed values, and last the loading
 * of files, includes and archive entries. Most tests load a short text, look a node up by name and
 * read through its index. The expected values fix the reader's less obvious rules, such as which
 * of two namesakes wins and what an absent value leaves behind. The final test bounds the work
 * that nested defines and includes can cause.
 */
#include "shell/config/text_config.h"

#include <gmock/gmock.h>

#include "api/shell/resmap.h"
#include "pack/archive.h"
#include "shell/config/file_text.h"
#include "shell/config/preprocessor.h"
#include "tests/shell/config/fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using strings = std::vector<std::string>;

// Runs the preprocessor without a path or a loader and cuts its stream into pieces at the NULs. It
// needs a NUL after the last piece too, since the next start is computed from the position found.
strings stream_of(const std::string& text)
{
    config::preprocessor pre("", config::engine_includes(nullptr, nullptr));
    pre.run(text.data(), text.size());
    strings out;
    const std::string& s = pre.stream();
    for (std::size_t start = 0; start < s.size();) {
        const std::size_t end = s.find('\0', start);
        out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The text is a std::string rather than a literal pointer because the preprocessed case contains
// NULs and has to carry its length of 12.
struct stream_case {
    const char* what;
    std::string text;
    strings stream;
};

const stream_case stream_cases[] = {
    {"a line comment ends at CR", "a = 1; // note\r\nb = 2;", {"a = 1", "b = 2"}},
    {"a LF alone does not end it", "a = 1; // note\nb = 2;", {"a = 1"}},
    {"a line break is no blank", "key = one\r\n   two;", {"key = onetwo"}},
    {"a bare CR keeps one blank", "a\r  b;", {"a b"}},
    {"blanks fold to one space", "k \t =  v ;", {"k = v"}},
    {"escapes", "s = a$;b$tc$1$n$}$x;", {"s = a;b\tc\x01\n}$x"}},
    {"a closed comment keeps the character before it", "a = 1/**//x\r\n;", {"a = 1"}},
    {"escapes do nothing in comments", "a = 1; // $n$;\r\nc = x/*$;*/y;", {"a = 1", "c = xy"}},
    {"a block header", "i_objman:objman()\r\n{\r\nx = 1; }", {"{", "i_objman:objman", "x = 1", "}"}},
    {"a header without ()", "blk { x = 1; }", {"blk", "{", "x = 1", "}"}},
    {"header names lose blanks and commas", "a , () {}", {"{", "a", "}"}},
    {"a define", "#define N 5\r\nv = %N%;", {"v = 5"}},
    {"defines expand in turn", "#define B x\r\n#define A %B%\r\nv = %A%;", {"v = x"}},
    {"undefined names and %% stay", "v = %NOPE% 100%%;", {"v = %NOPE% 100%%"}},
    {"#undef", "#define N 5\r\n#undef N\r\nv = %N%;", {"v = %N%"}},
    {"#ifdef and #else", "#ifdef X\r\na = 1;\r\n#else\r\na = 2;\r\n#endif\r\n", {"a = 2"}},
    {"#ifndef", "#define X\r\n#ifndef X\r\na = 1;\r\n#endif\r\nb = 2;", {"b = 2"}},
    {"an #else inside a skipped region", "#ifdef X\r\n#ifdef Y\r\n#else\r\na = 1;\r\n#endif\r\n#endif\r\nb;", {"b"}},
    {"defines run inside a skipped region", "#ifdef X\r\n#define Y 1\r\n#endif\r\nv = %Y%;", {"v = 1"}},
    {"unknown directives yield nothing", "#pragma once\r\na;", {"a"}},
    {"the last statement needs no ;", "a = 1; b = 2 /* open", {"a = 1", "b = 2"}},
    {"a preprocessed stream",
     std::string("QKPP\x01"
                 "a\0{\0b\0}",
                 12),
     {"a", "{", "b", "}"}},
    {"a define that refers to itself", "#define A a%A%b\r\nv = %A%;\r\nw = 1;", {"v = a%A%b", "w = 1"}},
    {"defines that refer to each other", "#define A %B%\r\n#define B %A%\r\nv = %A%;\r\nw;", {"v = %A%", "w"}},
};

TEST(ConfigText, Preprocessing)
{
    for (const stream_case& c : stream_cases)
        EXPECT_THAT(stream_of(c.text), ElementsAreArray(c.stream)) << c.what;
}

// Lends the text to the configuration for the length of the call. Callers pass temporaries and
// read cfg afterwards, so nothing in cfg may point into the text once load_text returns.
void load(config::text_config* cfg, const std::string& text)
{
    s_file_data source;
    source.data = const_cast<char*>(text.data());
    source.size = text.size();
    cfg->load_text(&source, nullptr, nullptr);
}

u32 node_of(config::text_config& cfg, const char* name, u32 parent = 0)
{
    // find_node leaves its output alone on a miss, so the start value is what a failed search
    // returns.
    u32 node = none_u32;
    cfg.find_node(name, parent, &node);
    return node;
}

TEST(ConfigTree, BlocksStatementsAndNamesakes)
{
    config::text_config cfg;
    load(&cfg, "top = 1;\r\na() { x = 1; inner() { y = 2; } }\r\nb() {}\r\na() { x = 3; }\r\n");
    EXPECT_THAT(cfg.statements(0), ElementsAre(::testing::StrEq("top = 1")));
    EXPECT_THAT(cfg.child_names(0), ElementsAre(::testing::StrEq("a"), ::testing::StrEq("b"), ::testing::StrEq("a")));
    const u32 a = node_of(cfg, "a");
    EXPECT_THAT(cfg.statements(a), ElementsAre(::testing::StrEq("x = 3"))); // the later namesake
    u32 untouched = 77;
    // "inner" lies inside the first "a": a search covers the direct children of the given parent
    // and does not descend.
    EXPECT_FALSE(cfg.find_node("inner", 0, &untouched));
    EXPECT_EQ(untouched, 77u);
    // Nodes are numbered as their blocks open, so the first "a" is node 1. A search by name cannot
    // reach it, because it yields the later namesake. The fallback to 0 keeps the index valid if
    // nothing was loaded.
    const u32 first_a = cfg.node_count() > 1 ? 1 : 0;
    const u32 inner = node_of(cfg, "inner", first_a);
    ASSERT_NE(inner, none_u32);
    EXPECT_THAT(cfg.statements(inner), ElementsAre(::testing::StrEq("y = 2")));

    // The entry already present shows that both getters append and do not clear the vector.
    strings copies{"kept"};
    cfg.get_statements(first_a, &copies);
    cfg.get_child_names(0, &copies);
    EXPECT_THAT(copies, ElementsAre("kept", "x = 1", "a", "b", "a"));
}

TEST(ConfigTree, StrayClosingBracesFallBackToTheRoot)
{
    config::text_config cfg;
    // Two braces close before anything is open and one more follows the end of "b". Each leaves
    // the position at the root, so "a = 1" and "d = 3" both land there.
    load(&cfg, "} } a = 1; b() { c = 2; } } d = 3;");
    EXPECT_THAT(cfg.statements(0), ElementsAre(::testing::StrEq("a = 1"), ::testing::StrEq("d = 3")));
    EXPECT_THAT(cfg.statements(node_of(cfg, "b")), ElementsAre(::testing::StrEq("c = 2")));
}

TEST(ConfigValues, ReadParamsByLetter)
{
    config::text_config cfg;
    load(&cfg, "_vars() { x, t_string, hello; n, t_dword, 42; }\r\n"
               "s() { hex = 0x10; oct = 010; k = 1; k = 2; flag = true; name = x; word = n;\r\n"
               " pos = 1, 2, 3; mask = 1, n, 3, 4; f = 2.5; text = a, b; empty = ;  spaced  =  v ; }");
    const u32 s = node_of(cfg, "s");
    // The start values separate "written as zero" from "not written": empty goes from 9 to 0
    // because its key exists, while missing has no key and keeps its 5.
    u32 hex = 0, oct = 0, k = 0, word = 0, empty = 9, missing = 5, mask[4] = {};
    bool flag = false;
    std::string name, text, spaced;
    // Starts at 9 throughout to show that a vector with three values has its fourth set to 0, not
    // left as it was.
    float pos[4] = {9, 9, 9, 9}, f = 0;
    const s_param_desc table[] = {{"u", "hex"},   {"u", "oct"},     {"u", "k"},      {"b", "flag"}, {"s", "name"},
                                  {"u", "word"},  {"v", "pos"},     {"a", "mask"},   {"c", "f"},    {"s", "text"},
                                  {"u", "empty"}, {"u", "missing"}, {"s", "spaced"}, {"u", "hex"}};
    // Parallel to the table. The null at the end belongs to the second "hex" entry and must be
    // passed over without a write.
    void* const dests[] = {&hex, &oct, &k,    &flag,  &name,    &word,   pos,
                           mask, &f,   &text, &empty, &missing, &spaced, nullptr};
    cfg.read_params(s, 14, table, dests);
    EXPECT_EQ(hex, 16u);
    EXPECT_EQ(oct, 8u);
    // Of two statements with the same key the first counts, the reverse of blocks, where the later
    // namesake is found.
    EXPECT_EQ(k, 1u);
    EXPECT_TRUE(flag);
    EXPECT_EQ(name, "hello");
    EXPECT_EQ(word, 42u);
    EXPECT_THAT(pos, ElementsAre(1, 2, 3, 0));
    EXPECT_THAT(mask, ElementsAre(1, 42, 3, 4));
    EXPECT_EQ(f, 2.5f);
    // The s letter takes the whole value, comma included, where v and a split theirs into
    // elements.
    EXPECT_EQ(text, "a, b");
    EXPECT_EQ(empty, 0u);
    EXPECT_EQ(missing, 5u);
    EXPECT_EQ(spaced, "v");
}

TEST(ConfigValues, TrueNeedsAVarsBlock)
{
    for (bool with_vars : {false, true}) {
        config::text_config cfg;
        load(&cfg, std::string(with_vars ? "_vars() {}\r\n" : "") + "flag = true;");
        // Starts as the opposite of the expected result, so both rounds need a real write. Without
        // a "_vars" block the word true is not known and reads as false; an empty block is enough
        // to bring in the built-in names.
        bool flag = !with_vars;
        const s_param_desc table[] = {{"b", "flag"}};
        void* const dests[] = {&flag};
        cfg.read_params(0, 1, table, dests);
        EXPECT_EQ(flag, with_vars);
        EXPECT_EQ(cfg.variable("pi") != nullptr, with_vars);
    }
}

TEST(ConfigValues, VariablesFromVarsBlocks)
{
    config::text_config cfg;
    // The second field of a variable is its kind, given by name or by number. The kind names are
    // variables themselves, which is why t_string can be looked up below and has the value 1.
    load(&cfg, "_vars() { s, t_string, hello; c, t_calc, 1.5; d, 9, 7; }\r\nx() { _vars() { late, 0, 3; } }");
    const auto* s = cfg.variable("s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, 1u);
    EXPECT_EQ(s->text, "hello");
    EXPECT_EQ(cfg.variable("c")->real, 1.5f);
    EXPECT_EQ(cfg.variable("d")->kind, 0u); // an unknown kind reads as dword
    EXPECT_EQ(cfg.variable("d")->dword, 7u);
    EXPECT_EQ(cfg.variable("late")->dword, 3u); // every "_vars" block counts, at any depth
    EXPECT_EQ(cfg.variable("pi")->real, 3.1415927f);
    EXPECT_EQ(cfg.variable("t_string")->dword, 1u);
}

TEST(ConfigValues, ParseValue)
{
    config::text_config cfg;
    load(&cfg, "_vars() { on, t_dword, 1; }");
    u32 a = 0, b = 7, c = 0;
    float v[4] = {};
    std::string s;
    const char* text = "5, , on, 1.5, 2, 3, 4, word, rest";
    // The 3 repeats the u, so three tokens go to a, b and c and the next four to the vector. The
    // result 22 is the offset just after the comma that follows "4", from where a caller can parse
    // on.
    EXPECT_EQ(cfg.parse_value(text, "u3v", &a, &b, &c, v), 22u); // stops after the format
    EXPECT_EQ(a, 5u);
    EXPECT_EQ(b, 7u); // an empty token writes nothing
    EXPECT_EQ(c, 1u);
    EXPECT_THAT(v, ElementsAre(1.5f, 2, 3, 4));

    // The skipped token still uses up an array entry, here the null. The format then asks for two
    // strings, but the text ends after one, so no third entry is needed.
    void* array[] = {nullptr, &s};
    EXPECT_EQ(cfg.parse_value_str("skipped, text", "#s2", array), 13u); // used up: the end of the text
    EXPECT_EQ(s, "text");
    EXPECT_EQ(cfg.parse_value_cursor(&text, "u0", &a), 2u); // a count of 0 counts as 1
    EXPECT_EQ(cfg.parse_value("", "u", &a), 0u);
    EXPECT_EQ(cfg.parse_value("1", "", &a), 0u);
}

TEST(ConfigLoad, FilesIncludesAndTheirFaults)
{
    test::temp_dir dir;
    dir.write("cfg\\sub\\inner.engcfg", "#define FROM_INNER yes\r\ninner = 1;");
    dir.write("cfg\\self.engcfg", "before = 1;\r\n#include self.engcfg\r\nafter = 2;");
    dir.write("cfg\\ping.engcfg", "ping = 1;\r\n#include pong.engcfg\r\n");
    dir.write("cfg\\pong.engcfg", "pong = 1;\r\n#include 'PING.engcfg'\r\n");
    // Includes work with double quotes, single quotes or none, and a define made in an included
    // file holds in the text after it. The missing file is passed over. A file that includes
    // itself, or comes back through another one under a different case, adds its statements once.
    const std::string main = dir.write("cfg\\main.engcfg", "a = 1;\r\n#include \"sub\\inner.engcfg\"\r\n"
                                                           "b = %FROM_INNER%;\r\n#include missing.engcfg\r\n"
                                                           "#include self.engcfg\r\n#include ping.engcfg\r\nc = 3;");
    // The folder lies on another drive than the working folder: includes keep the drive.
    config::text_config cfg;
    ASSERT_TRUE(cfg.load_file(main.c_str()));
    EXPECT_THAT(cfg.statements(0),
                ElementsAre(::testing::StrEq("a = 1"), ::testing::StrEq("inner = 1"), ::testing::StrEq("b = yes"),
                            ::testing::StrEq("before = 1"), ::testing::StrEq("after = 2"), ::testing::StrEq("ping = 1"),
                            ::testing::StrEq("pong = 1"), ::testing::StrEq("c = 3")));
    EXPECT_EQ(cfg.path(), main);

    EXPECT_FALSE(cfg.load_file((dir / "none.engcfg").c_str()));
    EXPECT_EQ(cfg.statements(0).size(), 8u); // a failed load keeps the content
}

TEST(ConfigLoad, IncludesThroughTheLoader)
{
    struct s_store {
        std::string text = "#define V 4\r\nfrom_loader = 1;";
        std::vector<std::string> asked;
    } store;
    // Captures nothing and gets the store through the context pointer. The path arrives in lower
    // case with its folder, so "PARTS\Extra.engcfg" is asked for as "parts\extra.engcfg"; refusing
    // "other" only drops that include.
    auto loader = [](s_file_data* out, const char* path, void* context) {
        auto* s = static_cast<s_store*>(context);
        s->asked.push_back(path);
        if (std::string(path) != "parts\\extra.engcfg")
            return false;
        // The buffer passes to the configuration, so it has to come from the allocator that its
        // release expects and not from the store's string.
        out->data = base::aligned_alloc_or_throw(s->text.size());
        std::memcpy(out->data, s->text.data(), s->text.size());
        out->size = s->text.size();
        return true; // the configuration releases the buffer
    };
    const std::string text = "#include PARTS\\Extra.engcfg\r\n#include other\r\nv = %V%;";
    config::text_config cfg;
    s_file_data source;
    source.data = const_cast<char*>(text.data());
    source.size = text.size();
    cfg.load_text(&source, loader, &store);
    EXPECT_THAT(store.asked, ElementsAre("parts\\extra.engcfg", "other"));
    EXPECT_THAT(cfg.statements(0), ElementsAre(::testing::StrEq("from_loader = 1"), ::testing::StrEq("v = 4")));
}

TEST(ConfigLoad, ArchiveEntriesAreMappedOnFirstUse)
{
    test::temp_dir dir;
    pack::archive_writer w;
    w.add("progdesc", "progdesc", "loc_def", "demo() { entry = i_game:game; }");
    const std::string path = dir.write("programs.flatdata", w.image());
    fmap::h_resmap archive;
    ASSERT_TRUE(archive.open(path.c_str()));

    // Taken before the load, so that the last line can prove the view opened for the entry was
    // closed again.
    const u32 views = archive.open_views();
    s_file_data source;
    source.archive = &archive;
    // The source has an archive and an entry but no data yet; load_text maps the entry and fills
    // in data and size. The 31 bytes are the length of the entry's text.
    source.entry = archive.find("progdesc", "progdesc", "loc_def");
    config::text_config cfg;
    cfg.load_text(&source, nullptr, nullptr);
    ASSERT_NE(source.data, nullptr);
    EXPECT_EQ(source.size, 31u);
    std::string entry;
    const s_param_desc table[] = {{"s", "entry"}};
    void* const dests[] = {&entry};
    cfg.read_params(node_of(cfg, "demo"), 1, table, dests);
    EXPECT_EQ(entry, "i_game:game");
    // The caller's source holds the mapping, so the caller has to release it; the configuration
    // does not.
    release_file_data(&source);
    EXPECT_EQ(archive.open_views(), views);
}

TEST(ConfigLoad, TheFixtureReadsAsWritten)
{
    config::text_config cfg;
    load(&cfg, test::config_text_fixture());
    const u32 node = node_of(cfg, "i_objman:objman");
    std::string path, detail, motto, escaped, program;
    u32 auto_start = 0, mask[4] = {};
    float pos[4] = {};
    const s_param_desc table[] = {{"s", "path"},       {"s", "detail"}, {"s", "motto"}, {"s", "escaped"},
                                  {"u", "auto_start"}, {"v", "pos"},    {"a", "mask"},  {"s", "program"}};
    void* const dests[] = {&path, &detail, &motto, &escaped, &auto_start, pos, mask, &program};
    // The name leads to the later block, which sets only program. The read from the first block
    // then fills the other destinations and replaces "later" with "demo".
    cfg.read_params(node, 8, table, dests);
    EXPECT_EQ(program, "later");
    const u32 first = 2;                     // after the root and "_vars"
    cfg.read_params(first, 8, table, dests); // the first namesake
    EXPECT_EQ(path, "data\\shared");
    EXPECT_EQ(detail, "high");
    EXPECT_EQ(motto, "hello");
    EXPECT_EQ(escaped, "a;b\tc");
    EXPECT_EQ(auto_start, 16u);
    EXPECT_THAT(pos, ElementsAre(1, 2.5f, 3, 0));
    // The third element is the variable "on" from the "_vars" block, which reads as 1.
    EXPECT_THAT(mask, ElementsAre(1, 2, 1, 4));
    EXPECT_EQ(program, "demo");
    EXPECT_THAT(cfg.child_names(first), ElementsAre(::testing::StrEq("programs")));
}

// "f<i>.engcfg", built in place: GCC 12 takes the concatenated temporaries of the plain
// expression for overlapping copies (-Wrestrict) once enough is inlined around it.
std::string file_name(int i)
{
    std::string name = "f";
    name += std::to_string(i);
    name += ".engcfg";
    return name;
}

// Defines that each expand into two of the next level, forty levels deep, and files that each
// include the next twice: both end, with the rest of the text read.
TEST(ConfigLoad, ExponentialDefinesAndIncludesEnd)
{
    std::string text;
    text += "#define D0 x\r\n";
    // Each level doubles the one before, so %D40% would grow to 2^40 characters if it were
    // expanded in full.
    for (int i = 1; i <= 40; ++i)
        text +=
            "#define D" + std::to_string(i) + " %D" + std::to_string(i - 1) + "%%D" + std::to_string(i - 1) + "%\r\n";
    text += "v = %D40%;\r\nafter = 1;";
    config::text_config cfg;
    load(&cfg, text);
    ASSERT_EQ(cfg.statements(0).size(), 2u);
    // The oversized statement is cut off at the limit and not dropped, and the statement after it
    // still reads.
    EXPECT_LE(std::strlen(cfg.statements(0)[0]), config::preprocessor::max_statement_length);
    EXPECT_STREQ(cfg.statements(0)[1], "after = 1");

    test::temp_dir dir;
    // Writes f0 to f39, so the includes in f39 name a file that does not exist. Without a limit
    // the doubling would open files about 2^40 times.
    for (int i = 0; i < 40; ++i) {
        const std::string next = file_name(i + 1);
        dir.write(file_name(i), "#include " + next + "\r\n#include " + next + "\r\nk = 1;");
    }
    ASSERT_TRUE(cfg.load_file((dir / "f0.engcfg").c_str()));
    // Each file read adds one "k = 1", so the statements count the files: at most max_includes,
    // plus f0 itself.
    EXPECT_LE(cfg.statements(0).size(), config::preprocessor::max_includes + 1);
    // The last statement of f0 stands after both of its includes, so finding one at the end shows
    // that reading went on once the limit was met.
    EXPECT_STREQ(cfg.statements(0).back(), "k = 1");
}

} // namespace
