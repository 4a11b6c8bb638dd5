// Context help topics announced for the player's crew place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cockpit/help/help.h"
#include "tests/support/stub_objman.h"
#include "tests/support/tank/tank.h"

namespace {

using topics = std::vector<std::string>;

// Starts each test with help off and with both name parts set, so that all four topics can be
// composed; a test then removes or lengthens one part.
class cockpit_help : public ::testing::Test {
protected:
    cockpit_help()
    {
        desc.helper = "tank1";
        place.crew_sub_mask = "gun";
    }

    test::stub_objman manager;
    test::test_helper helper{&manager};
    cocpit_desc_body desc;
    crew_place_desc place;
    u8 help_on = 0;
};

TEST_F(cockpit_help, switching_on_announces_the_place_topics)
{
    // The flag is written through the pointer, and the old topics are cleared before the new ones
    // are announced. Two topics are composed: "tnk_" with the mask, and the help name with the
    // mask.
    cockpit::set_help(&helper, &help_on, 1, &desc, &place);
    EXPECT_EQ(help_on, 1);
    EXPECT_EQ(helper.topics, (topics{"(clear)", "hullwork", "tnk_gun", "tank1", "tank1_gun"}));
}

TEST_F(cockpit_help, a_description_without_a_help_name_has_two_topics)
{
    desc.helper = nullptr;
    cockpit::announce_help_topics(&helper, desc, place);
    EXPECT_EQ(helper.topics, (topics{"hullwork", "tnk_gun"}));
}

TEST_F(cockpit_help, without_a_vehicle_or_a_helper)
{
    cockpit::set_help(&helper, &help_on, 1, nullptr, nullptr);
    EXPECT_EQ(helper.topics, (topics{"(clear)"}));
    // The first call left help_on at 1, so the 0 shows that the flag is stored even without a
    // helper.
    cockpit::set_help(nullptr, &help_on, 0, &desc, &place);
    EXPECT_EQ(help_on, 0);
    cockpit::set_help(&helper, &help_on, 0, &desc, &place);
    EXPECT_EQ(helper.topics, (topics{"(clear)", "(clear)"})) << "switching off only clears";
}

TEST_F(cockpit_help, refreshing_needs_help_on_and_a_current_place)
{
    // Refreshing takes the flag by value and cannot change it.
    cockpit::refresh_help(&helper, 0, &desc, &place);
    cockpit::refresh_help(&helper, 1, nullptr, nullptr);
    EXPECT_TRUE(helper.topics.empty());
    cockpit::refresh_help(&helper, 1, &desc, &place);
    EXPECT_EQ(helper.topics.size(), 4u) << "refreshing adds without clearing";
}

TEST_F(cockpit_help, names_that_cannot_be_composed_are_not_announced)
{
    // A null mask drops both composed topics and leaves the two that need no mask.
    place.crew_sub_mask = nullptr;
    cockpit::announce_help_topics(&helper, desc, place);
    EXPECT_EQ(helper.topics, (topics{"hullwork", "tank1"}));

    helper.topics.clear();
    // Sixty characters plus "_" and "gun" make 64, which is too long, while the plain name is
    // still announced. The string must outlive the call because its characters are handed over by
    // pointer.
    const std::string long_helper(60, 'h');
    desc.helper = long_helper.c_str();
    place.crew_sub_mask = "gun";
    cockpit::announce_help_topics(&helper, desc, place);
    EXPECT_EQ(helper.topics, (topics{"hullwork", "tnk_gun", long_helper})) << "61+3 characters do not fit";
}

} // namespace
