/*
 * Checks which bytes base::save_state writes for an object's layout, and how base::load_state and
 * base::read_bytes treat a buffer that is too short: target zeroed, one error counted, position
 * kept.
 */
#include "core/state.h"

#include <gmock/gmock.h>

#include <cstddef>

#include "core/object.h"

namespace {

// An object with a layout {4 at a, 0 at b, 2 at c}.
struct stateful final : base::iObject {
    u32 a = 0x11223344;
    u32 b = 0x55555555;
    u16 c = 0x6677;

    const s_state_field* get_state_layout(u32* count) override
    {
        // Static, because the caller uses the returned pointer after this call has ended.
        static const s_state_field layout[] = {
            {4, offsetof(stateful, a)},
            {0, offsetof(stateful, b)},
            {2, offsetof(stateful, c)},
        };
        *count = 3;
        return layout;
    }
    void handle_message(base::h_message*) override {}
};

TEST(State, SaveWritesListedMembersInOrder)
{
    stateful obj;
    std::vector<char> out;
    base::save_state(&out, &obj);
    // a and c appear low byte first; b has size 0 in the layout, so it adds nothing.
    EXPECT_THAT(out, testing::ElementsAre('\x44', '\x33', '\x22', '\x11', '\x77', '\x66'));
}

TEST(State, ShortBufferZeroesAndCountsButKeepsReading)
{
    stateful obj;
    // a takes four of the five bytes, leaving one for the two-byte c. That read fails, so position
    // stays at 4 and the 9 remains readable.
    base::h_state_buf in(std::vector<char>{1, 0, 0, 0, 9});
    base::load_state(&in, &obj);
    EXPECT_EQ(obj.a, 1u);
    EXPECT_EQ(obj.b, 0x55555555u);
    EXPECT_EQ(obj.c, 0u);
    EXPECT_EQ(in.errors, 1u);
    EXPECT_EQ(in.position, 4u);

    u8 last = 0;
    EXPECT_TRUE(base::read_bytes(&in, &last, 1)); // a smaller read still fits
    EXPECT_EQ(last, 9);
}

TEST(State, ReadsOfNothingAndReadsThatWouldWrap)
{
    base::h_state_buf empty;
    EXPECT_TRUE(base::read_bytes(&empty, nullptr, 0));
    EXPECT_EQ(empty.errors, 0u);

    // position + n wraps to 4, which a naive bound check would take for "fits".
    base::h_state_buf in(std::vector<char>(8, 'x'));
    in.position = 0xFFFFFFFCu;
    char dst[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(base::read_bytes(&in, dst, 8));
    EXPECT_THAT(dst, testing::Each(0));
    EXPECT_EQ(in.errors, 1u);
    EXPECT_EQ(in.position, 0xFFFFFFFCu);
}

} // namespace
