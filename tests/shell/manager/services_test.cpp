// The manager's small services: keys, random numbers, locales, scratch strings, the command line.
#include <gmock/gmock.h>

#include <algorithm>
#include <clocale>

#include "core/sorted_pairs.h"
#include "shell/manager/services.h"

namespace {

TEST(Services, SortedPairsInsertAfterEqualKeys)
{
    // Each value is the loop index, so equal keys can be told apart: 5 goes in at 0, 3 goes before
    // it at 0, and the second 5 lands after the first at 2. The array ends as (3,1), (5,0), (5,2).
    base::h_array<base::s_u32_pair> pairs;
    const u32 keys[] = {5, 3, 5};
    u32 positions[3];
    for (u32 i = 0; i < 3; ++i)
        positions[i] = base::insert_sorted_pair(&pairs, &keys[i], &i);
    EXPECT_EQ(positions[2], 2u);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].key, 3u);
    EXPECT_EQ(pairs[1].value, 0u);
    EXPECT_EQ(pairs[2].value, 2u);
    const u32 absent = 4;
    EXPECT_EQ(base::find_sorted_pair(&pairs, &absent), -1);
    base::h_array<base::s_u32_pair> empty;
    EXPECT_EQ(base::find_sorted_pair(&empty, &absent), -1);
}

TEST(Services, KeyTableGivesDenseIds)
{
    shell::key_table keys;
    keys.intern(500);
    keys.intern(100);
    keys.intern(500);
    keys.intern(0);
    EXPECT_EQ(keys.id_of(500), 1);
    EXPECT_EQ(keys.id_of(100), 2);
    EXPECT_EQ(keys.key_of(2), 100u);
    EXPECT_EQ(keys.id_of(7), -1);
    EXPECT_EQ(keys.id_of(0), -1); // interned, but never answered
    EXPECT_EQ(keys.key_of(3), 0u);
    // This is -1 as a u32, the answer of a failed id_of, so an unchecked id yields key 0 as other
    // unknown ids do.
    EXPECT_EQ(keys.key_of(0xFFFFFFFFu), 0u);
    EXPECT_EQ(keys.key_of(9), 0u);
}

TEST(Services, RandomFollowsItsRecurrence)
{
    // Each step is seed = (seed * 4096 + 150889) % 714025, and the result is also the next seed.
    // From 150889 the sum is 618192233, whose remainder is 560608.
    u32 seed = 0;
    EXPECT_EQ(shell::next_random(&seed), 150889u);
    EXPECT_EQ(shell::next_random(&seed), 560608u);
    seed = 0xFFFFFFFFu; // a first GetTickCount seed may wrap the sum
    // In 32 bits the product wraps to 4294963200 and the sum wraps again to 146793, which is below
    // the modulus and so is the expected result.
    EXPECT_EQ(shell::next_random(&seed), (0xFFFFFFFFu * 4096u + 150889u) % 714025u);
}

TEST(Services, LocalesResolveAndSort)
{
    EXPECT_EQ(shell::resolve_locale("loc_auto", "0422"), "loc_rus");
    EXPECT_EQ(shell::resolve_locale("loc_auto", "0419"), "loc_rus");
    EXPECT_EQ(shell::resolve_locale("loc_auto", "0409"), "loc_eng");
    EXPECT_EQ(shell::resolve_locale("loc_ger", "0419"), "loc_ger");
    EXPECT_EQ(shell::resolve_locale(nullptr, "0419"), "");

    std::vector<const char*> names{"loc_rus", "", "shared", "loc_eng"};
    // The first argument of locale_less names the preferred locale: it sorts first, then shared,
    // then another locale, and the empty name last.
    std::stable_sort(names.begin(), names.end(),
                     [](const char* a, const char* b) { return shell::locale_less("loc_eng", a, b); });
    EXPECT_THAT(names, ::testing::ElementsAre(::testing::StrEq("loc_eng"), ::testing::StrEq("shared"),
                                              ::testing::StrEq("loc_rus"), ::testing::StrEq("")));
}

TEST(Services, RuntimeLocaleFollowsTheLocaleName)
{
    // A known locale is set before the unknown one, so that the C found later proves a reset and
    // not the starting state.
    shell::apply_runtime_locale("loc_rus");
    const std::string collate = std::setlocale(LC_COLLATE, nullptr);
    EXPECT_NE(collate, "C");                                          // the library knows Russian
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), "C"); // numbers stay classic
    shell::apply_runtime_locale("loc_nowhere");                       // unknown: classic
    EXPECT_EQ(std::string(std::setlocale(LC_COLLATE, nullptr)), "C");
    shell::apply_runtime_locale("plain");
    EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), "C");
}

TEST(Services, ScratchStringsAreCutBackToTheMark)
{
    shell::scratch_pool scratch;
    scratch.pool().add("kept");
    // begin() takes its mark at count 1, so end() drops the two strings added since, and the next
    // string gets index 1 again.
    base::h_strlist* pool = scratch.begin();
    pool->add("one");
    pool->add("two");
    scratch.end();
    ASSERT_EQ(scratch.pool().count(), 1u);
    EXPECT_STREQ(scratch.pool().get(0), "kept");
    EXPECT_EQ(scratch.pool().add("next"), 1u);
}

TEST(Services, ListEntriesAreFoundByTheirNthToken)
{
    const std::vector<std::string> list{"a.progpack, Demo, Tests", "b.progpack, X, Y"};
    // Tokens are counted from 0 and compared without the blank after the comma. The entries have
    // three tokens, so token 3 matches nothing.
    EXPECT_EQ(shell::find_list_entry(&list, 0, "b.progpack"), 1);
    EXPECT_EQ(shell::find_list_entry(&list, 1, "Demo"), 0);
    EXPECT_EQ(shell::find_list_entry(&list, 3, "Demo"), -1);
    EXPECT_EQ(shell::find_list_entry(nullptr, 0, "a.progpack"), -1);
}

TEST(Services, CommandLineSplitsIntoProgramNameAndArguments)
{
    struct row {
        const char* line;
        const char* program;
        const char* name;
        const char* args;
    };
    // The program is the first token, and the name is that token without folders and extension.
    // Commas and blanks around the arguments are dropped; those between them stay, as in "-a, b".
    const row rows[] = {
        {"my_prog, -a, b", "my_prog", "my_prog", "-a, b"},
        {"root\\programs\\demo.progpack", "root\\programs\\demo.progpack", "demo", ""},
        {" \tx.progpack ,, -y ,\t", "x.progpack", "x", "-y"},
        {"", "", "", ""},
    };
    for (const row& r : rows) {
        const shell::s_command_line parsed = shell::parse_command_line(r.line);
        EXPECT_EQ(parsed.program, r.program) << r.line;
        EXPECT_EQ(parsed.name, r.name) << r.line;
        EXPECT_EQ(parsed.args, r.args) << r.line;
    }
    EXPECT_EQ(shell::parse_command_line(nullptr).program, "");
}

} // namespace
