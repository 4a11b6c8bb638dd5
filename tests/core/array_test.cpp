#include "core/array.h"

#include <gmock/gmock.h>

#include <cstdint>

#include "core/index_pool.h"

namespace {

TEST(Array, PushBackDoublesFromOneAndKeepsAlignment)
{
    base::h_array<u32> a;
    std::vector<u32> capacities;
    for (u32 i = 0; i < 5; ++i) {
        a.push_back(&i);
        capacities.push_back(a.capacity());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.data()) % 16, 0u);
    }
    EXPECT_THAT(capacities, testing::ElementsAre(1u, 2u, 4u, 4u, 8u));
    EXPECT_THAT(std::vector<u32>(a.begin(), a.end()), testing::ElementsAre(0u, 1u, 2u, 3u, 4u));
}

TEST(Array, PushBackOfOwnElementSurvivesGrowth)
{
    base::h_array<u64> a;
    for (u64 v : {11ull, 22ull, 33ull, 44ull})
        a.push_back(&v);
    ASSERT_EQ(a.size(), a.capacity()); // the next push reallocates
    a.push_back(&a[1]);
    EXPECT_EQ(a[4], 22u);
}

TEST(Array, ResizeFillsAndNeverShrinks)
{
    base::h_array<u32> a;
    a.resize(3, 7);
    EXPECT_EQ(a.capacity(), 3u);
    a[0] = 1;
    a.resize(1);
    EXPECT_EQ(a.capacity(), 3u);
    a.resize(3, 9);
    EXPECT_THAT(std::vector<u32>(a.begin(), a.end()), testing::ElementsAre(1u, 9u, 9u));
    a.resize(5, 2);
    EXPECT_EQ(a.capacity(), 5u);
    EXPECT_EQ(a[4], 2u);
}

TEST(Array, AssignReplacesContents)
{
    base::h_array<u32> a;
    const u32 first[] = {1, 2, 3};
    a.assign(first, first + 3);
    const u32 second[] = {8};
    a.assign(second, second + 1);
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(a.capacity(), 3u);
    EXPECT_EQ(a[0], 8u);
}

TEST(Array, SizeThatOverflowsFailsInsteadOfAllocatingShort)
{
    struct big {
        char bytes[1 << 20];
    };
    base::h_array<big> a;
    // 2^32 - 1 elements of a megabyte do not fit in any address space, on either word size.
    EXPECT_THROW(a.resize(0xFFFFFFFFu), std::bad_alloc);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(a.data(), nullptr);
}

TEST(IndexPool, ReusesMostRecentlyReleasedId)
{
    base::h_index_pool<char> pool;
    EXPECT_EQ(pool.add('a'), 0u);
    EXPECT_EQ(pool.add('b'), 1u);
    EXPECT_EQ(pool.add('c'), 2u);
    pool.remove(1);
    pool.remove(7); // not live: ignored
    EXPECT_EQ(pool.add('d'), 1u);
    EXPECT_EQ(pool[1], 'd');
    EXPECT_EQ(pool.live_count(), 3u);
    EXPECT_THAT(std::vector<u32>(pool.live_ids().begin(), pool.live_ids().end()), testing::ElementsAre(0u, 2u, 1u));
    EXPECT_EQ(pool.add_oldest('e'), 3u); // a new id, first in the live order
    EXPECT_THAT(std::vector<u32>(pool.live_ids().begin(), pool.live_ids().end()), testing::ElementsAre(3u, 0u, 2u, 1u));
}

} // namespace
