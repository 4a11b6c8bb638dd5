/*
 * Pins down the results of the text helpers, the fixed-capacity strings and the string pool on
 * ordinary and edge-case input. The tokenizer tests collect tokens through one shared loop, while
 * the others call the helpers directly. Several tests reuse an output or object on purpose, so
 * that leftovers from an earlier call would show up as failures.
 */
#include "core/text.h"

#include <gmock/gmock.h>

#include "core/fixed_string.h"
#include "core/strlist.h"

namespace {

// The tokenizer advances pos itself, so the same variable must be passed until a call returns
// false. The 0 passed as third argument still lets the whole string be read.
std::vector<std::string> all_tokens(const char* s, bool path)
{
    std::vector<std::string> out;
    std::string token;
    u32 pos = 0;
    while (path ? base::next_path_token(&token, &pos, 0, s) : base::next_list_token(&token, &pos, 0, s))
        out.push_back(token);
    return out;
}

TEST(Tokens, ListAndPathTokensAreTrimmed)
{
    // Adjacent commas give an empty token and blank text gives one, but a trailing backslash in a
    // path adds none.
    EXPECT_THAT(all_tokens(" a , b,,c ", false), testing::ElementsAre("a", "b", "", "c"));
    EXPECT_THAT(all_tokens("data\\", true), testing::ElementsAre("data"));
    EXPECT_THAT(all_tokens(" \t ", false), testing::ElementsAre(""));

    // At the end of the text the output is left alone, whereas a failed nth_list_token empties it.
    std::string out = "untouched";
    u32 pos = 3;
    EXPECT_FALSE(base::next_list_token(&out, &pos, 3, "abc"));
    EXPECT_EQ(out, "untouched");
}

TEST(Tokens, NthListToken)
{
    std::string out;
    EXPECT_TRUE(base::nth_list_token("a.progpack, Demo , Tests", &out, 1));
    EXPECT_EQ(out, "Demo");
    EXPECT_FALSE(base::nth_list_token("a, b", &out, 2));
    EXPECT_EQ(out, "");
}

TEST(Text, TrimAndCaseFolding)
{
    std::string s = "\t x y  ";
    base::trim(&s);
    EXPECT_EQ(s, "x y");
    s = "ab;;";
    base::trim_right(&s, ";");
    EXPECT_EQ(s, "ab");

    // Bytes 0x41, 0xC0 and 0xDF each gain 0x20; 0xE0 and 0xA8 must stay as they are.
    std::string bytes = "\x41\xC0\xDF\xE0\xA8";
    base::to_lower(&bytes);
    EXPECT_EQ(bytes, "\x61\xE0\xFF\xE0\xA8");
}

TEST(Text, PrefixWildcardMatch)
{
    struct row {
        const char* name;
        const char* pattern;
        bool match;
    };
    // The pattern has to match only the start of the name, so an empty or null one accepts
    // everything. "ab" fails "a?c" because the name ends before the c.
    const row rows[] = {
        {"texture.dds", "tex", true}, {"te", "tex", false},  {"abc", "a?c", true},
        {"abc", "a*", true},          {"abc", "", true},     {"abc", nullptr, true},
        {"abc", "*", true},           {"abd", "abc", false}, {"ab", "a?c", false},
    };
    for (const row& r : rows)
        EXPECT_EQ(base::prefix_match(r.name, r.pattern), r.match)
            << r.name << " ~ " << (r.pattern ? r.pattern : "null");
}

TEST(Text, SplitPath)
{
    std::string drive, folder, name, ext;
    base::split_path("c:\\data\\go\\tank.go2", &drive, &folder, &name, &ext);
    EXPECT_EQ(drive, "c:");
    EXPECT_EQ(folder, "\\data\\go\\");
    EXPECT_EQ(name, "tank");
    EXPECT_EQ(ext, ".go2");
    // The dot lies before the last backslash, so it belongs to the folder, and ext must lose its
    // earlier ".go2".
    base::split_path("a.b\\file", nullptr, &folder, &name, &ext);
    EXPECT_EQ(folder, "a.b\\");
    EXPECT_EQ(name, "file");
    EXPECT_EQ(ext, "");
    std::string file;
    base::split_folder_file("c:\\x\\y.txt", &folder, &file);
    EXPECT_EQ(folder, "c:\\x\\");
    EXPECT_EQ(file, "y.txt");
    EXPECT_EQ(base::file_stem("root\\programs\\game.v2.progpack"), "game.v2");
    EXPECT_EQ(base::file_stem("c:notes"), "notes");
}

TEST(Text, PrintHasNoLengthLimit)
{
    const std::string long_text(5000, 'q');
    std::string out;
    base::print_to(&out, "%s-%d", long_text.c_str(), 42);
    EXPECT_EQ(out.size(), 5003u);
    // 5000 letters plus "-42" make 5003 characters, so the tail from 4998 holds the last two
    // letters and the suffix.
    EXPECT_EQ(out.substr(4998), "qq-42");
}

TEST(FixedString, CutsAtLongestText)
{
    const std::string seventy(70, 'x');
    fixed_string s = seventy.c_str();
    EXPECT_EQ(s.size(), 61u);
    EXPECT_EQ(std::string(s.c_str()), seventy.substr(0, 61));
    s = "abc";
    // Only 58 of the 70 characters fit after "abc".
    s.append(seventy.c_str());
    EXPECT_EQ(s.size(), 61u);
    fixed_string_large large = seventy.c_str();
    EXPECT_EQ(large.size(), 70u);
    EXPECT_TRUE(fixed_string::equals(fixed_string("render"), fixed_string("render")));
    EXPECT_FALSE(fixed_string::equals(fixed_string("render"), fixed_string("reNder")));
    EXPECT_FALSE(fixed_string::equals(fixed_string("render"), fixed_string("renderer")));
    fixed_string reused = "a long first text";
    reused = "ab";
    EXPECT_EQ(reused.text[5], 0);                          // no stale bytes after a shorter text
    EXPECT_TRUE(fixed_string("a") < fixed_string("\xE0")); // unsigned byte order
    fixed_string null_text = static_cast<const char*>(nullptr);
    EXPECT_EQ(null_text.size(), 0u);
}

TEST(StrList, AddsByIndex)
{
    base::h_strlist pool;
    EXPECT_EQ(pool.offset_ptr(0), nullptr);
    // add_dir ends a non-empty text with one backslash, adding it only when it is absent.
    EXPECT_EQ(pool.add_dir("c:\\x"), 0u);
    EXPECT_EQ(pool.add_dir("c:\\y\\"), 1u);
    EXPECT_EQ(pool.add_dir(""), 2u);
    EXPECT_EQ(pool.add_joined("a", "b", ':'), 3u);
    EXPECT_EQ(pool.add_joined("a", nullptr, 0), 4u);
    EXPECT_EQ(pool.add_n("xyz", 2), 5u);
    EXPECT_EQ(pool.add(nullptr), 6u);
    const char* expected[] = {"c:\\x\\", "c:\\y\\", "", "a:b", "a", "xy", ""};
    for (u32 i = 0; i < 7; ++i)
        EXPECT_STREQ(pool.get(i), expected[i]);
    // "c:\x\" takes five characters and its terminator, so the second string starts at offset 6.
    EXPECT_EQ(*pool.offset_ptr(1), 6u);
    // Dropping everything from index 2 on makes the next add reuse that index.
    pool.truncate(2);
    EXPECT_EQ(pool.count(), 2u);
    EXPECT_EQ(pool.add("z"), 2u);
    EXPECT_STREQ(pool.get(2), "z");
}

} // namespace
