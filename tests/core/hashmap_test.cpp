#include "core/hashmap.h"

#include <gmock/gmock.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/object.h"
#include "core/strlist.h"

namespace {

u32 hash_of(const char* s, u32 m)
{
    return base::str_hash(&s, m);
}

// Values worked out by hand from the hash's definition.
TEST(StrHash, MatchesHandComputedValues)
{
    EXPECT_EQ(hash_of("", 8), 0u);
    EXPECT_EQ(hash_of("a", 8), 1u);
    EXPECT_EQ(hash_of("ab", 8), 5u);
    EXPECT_EQ(hash_of("\xE0", 8), 0u); // a signed byte: -32 wraps to 4294967264
    EXPECT_EQ(hash_of("i_render", 64), 41u);
    const base::s_object_key key{"i_render", "render"};
    EXPECT_EQ(base::object_key_hash(&key, 64), 45u);
}

// The tabled multipliers and the folded steps must agree with the plain definition for any length,
// slot count and starting hash.
u32 reference_hash(const std::string& s, u32 m, u32 h = 0)
{
    u32 a = 32415;
    for (char ch : s) {
        h = (a * h + static_cast<u32>(static_cast<i32>(static_cast<signed char>(ch)))) % m;
        a = (a * 27183u) % (m - 1);
    }
    return h;
}

// Every length up to 150 at every offset from a 16-byte boundary, since the length is found with
// aligned loads, for every power-of-two slot count and a few others.
TEST(StrHash, AgreesWithDefinitionForEveryLengthOffsetAndSlotCount)
{
    std::string name;
    for (int i = 0; i < 150; ++i)
        name += static_cast<char>(i * 37 % 255 + 1); // never a NUL
    std::vector<u32> slot_counts = {3u, 12u, 1000u};
    for (u32 k = 1; k < 32; ++k)
        slot_counts.push_back(1u << k);
    alignas(16) char buffer[16 + 160]; // whole 16-byte blocks past the longest name
    for (u32 offset = 0; offset < 16; ++offset) {
        for (std::size_t len = 0; len <= name.size(); ++len) {
            const std::string s = name.substr(0, len);
            std::memcpy(buffer + offset, s.c_str(), len + 1);
            for (u32 m : slot_counts) {
                ASSERT_EQ(hash_of(buffer + offset, m), reference_hash(s, m))
                    << "m " << m << " length " << len << " offset " << offset;
                const u32 start = 0x9E3779B9u % m;
                ASSERT_EQ(base::str_hash_continue(buffer + offset, m, start), reference_hash(s, m, start))
                    << "m " << m << " length " << len << " offset " << offset << " continued";
            }
        }
    }
}

// Two readable pages between pages that may not be touched: strings that end on the last byte
// before the second guard, or start on the first byte after the first, are hashed and compared
// without a read of the guards.
class guarded_pages {
public:
    guarded_pages()
    {
        base_ = static_cast<char*>(VirtualAlloc(nullptr, 4 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        if (base_) {
            VirtualProtect(base_, page, PAGE_NOACCESS, &old);
            VirtualProtect(base_ + 3 * page, page, PAGE_NOACCESS, &old);
        }
    }
    ~guarded_pages()
    {
        if (base_)
            VirtualFree(base_, 0, MEM_RELEASE);
    }
    bool ready() const { return base_ != nullptr; }
    // s copied so that its terminator is the last readable byte.
    const char* at_end(const std::string& s)
    {
        char* p = base_ + 3 * page - s.size() - 1;
        std::memcpy(p, s.c_str(), s.size() + 1);
        return p;
    }
    // s copied to the first readable byte.
    const char* at_start(const std::string& s)
    {
        std::memcpy(base_ + page, s.c_str(), s.size() + 1);
        return base_ + page;
    }

    static constexpr std::size_t page = 4096;

private:
    char* base_ = nullptr;
};

TEST(StrHash, ReadsNothingPastTheTerminatorsPage)
{
    guarded_pages pages;
    ASSERT_TRUE(pages.ready());
    for (std::size_t len = 0; len <= 70; ++len) {
        const std::string s(len, 'q');
        EXPECT_EQ(hash_of(pages.at_end(s), 1024), reference_hash(s, 1024)) << len;
        EXPECT_EQ(hash_of(pages.at_start(s), 1024), reference_hash(s, 1024)) << len;
    }
}

TEST(StrHash, SlotCountBelowTwoHashesToZero)
{
    EXPECT_EQ(hash_of("abc", 1), 0u);
    EXPECT_EQ(hash_of("abc", 0), 0u);
}

using str_map = base::h_hashmap<const char*, u32>;

TEST(Hashmap, GrowthSchedule)
{
    str_map map(&base::str_hash);
    EXPECT_EQ(map.slot_count(), 4u);
    EXPECT_EQ(map.find("x"), map.end());
    EXPECT_EQ(map.find("x"), map.values().data());
    const char* names[] = {"a", "b", "c"};
    const u32 expected_capacity[] = {1, 2, 4};
    const u32 expected_slots[] = {4, 4, 8};
    for (u32 i = 0; i < 3; ++i) {
        map.insert(&names[i], &i);
        EXPECT_EQ(map.capacity(), expected_capacity[i]);
        EXPECT_EQ(map.slot_count(), expected_slots[i]);
    }
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(*map.find(&names[i]), i);
}

// Keys that collide: hash 1 for 8 slots and more ("a" and "i" both hash to 1 mod 8).
TEST(Hashmap, EraseClosesProbeGapAndMovesLastEntry)
{
    str_map map(&base::str_hash, 2, 4);
    ASSERT_EQ(map.slot_count(), 8u);
    const char* a = "a";
    const char* i = "i";
    const char* z = "z";
    ASSERT_EQ(hash_of(a, 8), hash_of(i, 8));
    map.insert(&a, nullptr);
    map.insert(&i, nullptr);
    map.insert(&z, nullptr);
    *map.find(&a) = 10;
    *map.find(&i) = 20;
    *map.find(&z) = 30;

    const u32 home = hash_of(a, 8);
    EXPECT_EQ(map.slots()[(home + 1) & 7].index, 1u); // "i" waits behind "a"

    map.erase_at(0); // "a": "i" returns to its home slot, "z" moves into entry 0
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.slots()[home].index, 1u);
    EXPECT_EQ(*map.find(&i), 20u);
    EXPECT_EQ(*map.find(&z), 30u);
    EXPECT_STREQ(map.keys()[0], "z");
    EXPECT_EQ(map.find(&a), map.end());

    map.erase_at(1); // the last entry: nothing moves
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(*map.find(&z), 30u);
}

TEST(Hashmap, ReserveOnFilledMapKeepsEveryEntryFindable)
{
    str_map map(&base::str_hash);
    std::vector<std::string> names;
    for (int n = 0; n < 40; ++n)
        names.push_back("name_" + std::to_string(n));
    for (u32 n = 0; n < names.size(); ++n) {
        const char* key = names[n].c_str();
        map.insert(&key, &n);
    }
    map.set_capacity(1000);
    EXPECT_GE(map.slot_count(), 2000u);
    map.set_capacity(3); // below the entries held: they stay
    for (u32 n = 0; n < names.size(); ++n) {
        const char* key = names[n].c_str();
        ASSERT_NE(map.find(&key), map.end()) << key;
        EXPECT_EQ(*map.find(&key), n);
    }
}

// The compare that every string-keyed map uses, against the byte-wise definition: equal texts,
// a difference at every position (also one past a terminator, where nothing differs), prefixes,
// and bytes with the high bit, at every pair of offsets from a 16-byte boundary.
TEST(StrKey, EqualityAgreesWithByteWiseComparison)
{
    std::vector<std::pair<std::string, std::string>> cases = {{"", ""}, {"", "a"}, {"\xE0", "\x60"}};
    const std::string text = "turret_main_gun_mantlet_left_0123456789";
    for (std::size_t len = 0; len <= text.size(); ++len) {
        const std::string s = text.substr(0, len);
        cases.push_back({s, s});
        cases.push_back({s, s + "x"});
        for (std::size_t at = 0; at < len; ++at) {
            std::string t = s;
            t[at] = static_cast<char>(t[at] ^ 0x80);
            cases.push_back({s, t});
        }
    }
    alignas(16) char a[16 + 64]; // whole 16-byte blocks past the longest text
    alignas(16) char b[16 + 64];
    for (const auto& [x, y] : cases) {
        for (u32 offset_a = 0; offset_a < 16; ++offset_a) {
            for (u32 offset_b = 0; offset_b < 16; ++offset_b) {
                // Garbage after each terminator, alike in both, which must not count.
                std::memset(a, 'z', sizeof a);
                std::memset(b, 'z', sizeof b);
                std::memcpy(a + offset_a, x.c_str(), x.size() + 1);
                std::memcpy(b + offset_b, y.c_str(), y.size() + 1);
                const bool want = x == y;
                ASSERT_EQ(base::str_key::equal(a + offset_a, b + offset_b), want)
                    << '"' << x << "\" and \"" << y << "\" at " << offset_a << ", " << offset_b;
                ASSERT_EQ(base::str_key::equal(b + offset_b, a + offset_a), want);
            }
        }
    }
    EXPECT_TRUE(base::str_key::equal(nullptr, ""));
    EXPECT_FALSE(base::str_key::equal(nullptr, "a"));
}

TEST(StrKey, EqualityReadsNothingPastTheTerminatorsPage)
{
    guarded_pages pages;
    ASSERT_TRUE(pages.ready());
    for (std::size_t len = 0; len <= 40; ++len) {
        const std::string s(len, 'q');
        const std::string longer = s + "r";
        EXPECT_TRUE(base::str_key::equal(pages.at_end(s), s.c_str())) << len;
        EXPECT_FALSE(base::str_key::equal(pages.at_end(s), longer.c_str())) << len;
        EXPECT_FALSE(base::str_key::equal(longer.c_str(), pages.at_end(s))) << len;
        EXPECT_TRUE(base::str_key::equal(pages.at_start(s), s.c_str())) << len;
    }
}

// A string map made with a hash of its own keeps it: every key lands on that hash's slot.
TEST(Hashmap, MapWithAnotherHashUsesIt)
{
    str_map map([](const char* const*, u32) { return 3u; }, 2, 4);
    const char* names[] = {"a", "b", "c"};
    for (u32 i = 0; i < 3; ++i)
        map.insert(&names[i], &i);
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_EQ(map.slots()[3 + i].index, i);
        EXPECT_EQ(map.slots()[3 + i].tag, 3u | base::slot_used);
        EXPECT_EQ(*map.find(&names[i]), i);
    }
}

struct int_key {
    static bool equal(u32 a, u32 b) { return a == b; }
};

TEST(Hashmap, InsertOfOwnKeyAndValueSurvivesGrowth)
{
    base::h_hashmap<u32, u32, int_key> map([](const u32* k, u32 m) { return *k & (m - 1); });
    const u32 five = 5;
    map.insert(&five, &five);
    ASSERT_EQ(map.size(), map.capacity()); // the next insert reallocates both arrays
    map.insert(&map.keys()[0], &map.values()[0]);
    EXPECT_EQ(map.keys()[1], 5u);
    EXPECT_EQ(map.values()[1], 5u);
}

TEST(Hashmap, ObjectKeysAndPooledStringsCompareByText)
{
    base::h_hashmap<base::s_object_key, int, base::object_key_policy> objects(&base::object_key_hash);
    const std::string iface = "i_render", name = "render";
    const base::s_object_key stored{iface.c_str(), name.c_str()};
    const int one = 1;
    objects.insert(&stored, &one);
    const base::s_object_key probe{"i_render", "render"};
    EXPECT_EQ(*objects.find(&probe), 1);
    const base::s_object_key empty{nullptr, nullptr};
    EXPECT_EQ(objects.find(&empty), objects.end());

    base::h_strlist pool;
    pool.add("alpha");
    pool.add("beta");
    base::h_hashmap<base::s_pooled_str, int, base::pooled_str_key> pooled(&base::pooled_str_hash);
    const base::s_pooled_str in_pool{nullptr, &pool, 1};
    pooled.insert(&in_pool, &one);
    const base::s_pooled_str direct{"beta", nullptr, 0};
    EXPECT_EQ(*pooled.find(&direct), 1);
}

} // namespace
