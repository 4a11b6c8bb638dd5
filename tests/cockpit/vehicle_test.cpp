// Per-vehicle records: the crew scan over the unit's crew records, target lists, the current
// records and the small rules over single fields.
#include <gtest/gtest.h>

#include <type_traits>

#include "api/cockpit/cocpits.h"
#include "cockpit/vehicle/crew.h"
#include "cockpit/vehicle/current.h"
#include "cockpit/vehicle/target_list.h"
#include "cockpit/vehicle/vehicle_ops.h"
#include "tests/support/stub_objman.h"
#include "tests/support/tank/tank.h"

namespace {

using namespace cockpit;

// The cockpit's interface is an engine object whose operations the module fills in.
static_assert(std::is_abstract_v<i_cocpits> && std::is_base_of_v<base::i_object, i_cocpits>);

// Records are added out of place order, so a scan that confused a record's index with its place
// would fail here. Each role picks a fixed place: driver 0, gunner 1, commander 2, loader 3,
// radioman 4.
TEST(cockpit_crew, roles_fill_their_places)
{
    test::stub_objman manager;
    test::test_unit tank(&manager, "tank"), a(&manager, "a"), b(&manager, "b"), c(&manager, "c"), d(&manager, "d");
    tank.add_crew(crew_roles::gunner, &a, 3, crew_flags::commands_hatch);
    tank.add_crew(crew_roles::commander, &b, -1, crew_flags::commands_hatch);
    tank.add_crew(crew_roles::driver, &c, 0, 0);
    // Neither this record nor the empty radioman's seat may set a bit in crew_mask, though both
    // still take up a record index.
    tank.add_crew(3, &d);                         // a role without a place
    tank.add_crew(crew_roles::radioman, nullptr); // an empty seat

    cocpit_vehicle v;
    v.unit = &tank;
    scan_crew(&v);
    EXPECT_EQ(v.crew_mask, 0b00111u);
    // Indexed by place, holding the index of the crew record: the driver was added third, so place
    // 0 holds 2. A place that nobody fills holds -1.
    const i32 ids[crew_place_count] = {2, 0, 1, -1, -1};
    for (u32 p = 0; p < crew_place_count; ++p)
        EXPECT_EQ(v.crew_ids[p], ids[p]) << "place " << p;
    EXPECT_EQ(v.crew[0], &c);
    EXPECT_EQ(v.crew[2], &b);
    EXPECT_EQ(v.crew[4], nullptr);
    EXPECT_EQ(v.crew_mask_b, 0b00011u) << "driver and gunner have hatches";
    // The commander carries the flag as well, but his -1 keeps bit 2 out of crew_mask_b and
    // therefore out of this mask too.
    EXPECT_EQ(v.crew_mask_c, 0b00010u) << "only within the hatch mask";
}

TEST(cockpit_crew, a_later_record_of_a_role_replaces_the_earlier)
{
    test::stub_objman manager;
    test::test_unit tank(&manager, "tank"), first(&manager, "first"), second(&manager, "second");
    tank.add_crew(crew_roles::loader, &first);
    tank.add_crew(crew_roles::loader, &second);
    cocpit_vehicle v;
    v.unit = &tank;
    scan_crew(&v);
    // Both records map to place 3, so its bit is set once, while the pointer and the record index
    // must both come from the second record.
    EXPECT_EQ(v.crew_mask, 0b01000u);
    EXPECT_EQ(v.crew[3], &second);
    EXPECT_EQ(v.crew_ids[3], 1);
}

TEST(cockpit_targets, entries_stay_sorted_by_unit_id)
{
    target_list list;
    // The second 10 must find the entry made by the first, so its word reaches 2 and the list
    // holds three entries for four calls.
    for (u32 id : {30u, 10u, 20u, 10u})
        find_or_insert_target(&list, id)->word += 1;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].unit_id, 10u);
    EXPECT_EQ(list[0].word, 2u);
    EXPECT_EQ(list[2].unit_id, 30u);
    EXPECT_EQ(find_target(list, 20), 1);
    // 25 falls between 20 and 30, so the search has to compare the id it lands on and not just
    // return the position.
    EXPECT_EQ(find_target(list, 25), -1);
    EXPECT_EQ(find_target(target_list{}, 1), -1);
}

TEST(cockpit_vehicle_record, construction_values)
{
    cocpit_vehicle v;
    EXPECT_FALSE(is_damage_report_running(v));
    EXPECT_EQ(v.observations.capacity(), 128u);
    EXPECT_FLOAT_EQ(v.report_interval, 5.0f);
    EXPECT_FLOAT_EQ(v.chatter_interval, 2.7f);
    EXPECT_EQ(v.places[0].views[4].type, device_types::fixed_view);
    EXPECT_EQ(v.places[0].optics_latch, 1);
    EXPECT_EQ(v.places[0].views[0].matrix[15], 1.0f);
}

TEST(cockpit_vehicle_record, copies_are_deep)
{
    cocpit_vehicle v;
    v.places[2].sight_lists[1].resize(1);
    v.anim_states.resize(1);
    v.anim_states[0].instances.resize(2);
    cocpit_vehicle copy = v;
    // Both writes go to the copy, one of them two vectors deep; with shared storage the original
    // would show 9 and 4 in place of its initial -1.
    copy.places[2].sight_lists[1][0].sight_id = 9;
    copy.anim_states[0].instances[1].node = 4;
    EXPECT_EQ(v.places[2].sight_lists[1][0].sight_id, -1);
    EXPECT_EQ(v.anim_states[0].instances[1].node, -1);
}

TEST(cockpit_vehicle_record, gunner_override_drops_the_range_estimate)
{
    cocpit_vehicle v;
    v.range_estimate = 1200;
    v.range_value = 12;
    // Everything starts nonzero so that the reset can be seen.
    v.range_timer_a = v.range_timer_b = 3.0f;
    set_gunner_override(&v, 1);
    EXPECT_EQ(v.gunner_override, 1);
    EXPECT_EQ(v.range_estimate, 0u);
    EXPECT_EQ(v.range_value, 0u);
    EXPECT_EQ(v.range_timer_b, 0.0f);
}

TEST(cockpit_vehicle_record, aim_values)
{
    cocpit_vehicle v;
    cocpit_desc_body d;
    d.fcs_selims[2] = 2.5f;
    // Ones everywhere show where reset_aim stops: index 8 keeps its 1, while 9 to 12 become 0.
    for (float& value : v.control_values)
        value = 1.0f;
    input_third_axis(&v, d, 2.0f);
    // The input is scaled by the description's third fcs_selims entry: 2.0 * 2.5 = 5.0.
    EXPECT_FLOAT_EQ(v.control_values[control_value::third_rate], 5.0f);
    reset_aim(&v);
    EXPECT_EQ(v.control_values[8], 1.0f);
    for (u32 i = 9; i < 13; ++i)
        EXPECT_EQ(v.control_values[i], 0.0f);
}

TEST(cockpit_vehicle_record, selected_sight_views)
{
    cocpit_place r;
    EXPECT_EQ(view_sight_id(r), -1) << "an empty sight list";
    EXPECT_EQ(view_count(r), 0u);
    cocpit_view view;
    view.sight_id = 11;
    r.sight_lists[1].push_back(view);
    r.sight_lists[1].push_back(view);
    r.sight_lists[1][1].sight_id = 12;
    // view_kind picks the list and sight_selected, indexed by the same kind, picks the entry in
    // it: list 1, entry 1, sight 12.
    r.view_kind = 1;
    r.sight_selected[1] = 1;
    EXPECT_EQ(view_count(r), 2u);
    EXPECT_EQ(view_sight_id(r), 12);
    // One past the last of two entries: the answer is -1, as for an empty list.
    r.sight_selected[1] = 2;
    EXPECT_EQ(view_sight_id(r), -1);
}

TEST(cockpit_current, needs_a_vehicle_with_a_unit_a_description_and_a_place)
{
    test::stub_objman manager;
    test::test_unit tank(&manager, "tank");
    std::vector<cocpit_vehicle> vehicles;
    desc_table descs;
    insert_desc(&descs, fixed_string("tank"), cocpit_desc_body{});
    resize_vehicles(&vehicles, 2);
    EXPECT_EQ(vehicles.capacity(), 2u);
    // From here the missing pieces are filled in one at a time, and the lookup must keep failing
    // until the last one, the unit, is there.
    EXPECT_FALSE(find_current(&vehicles, &descs, -1));
    EXPECT_FALSE(find_current(&vehicles, &descs, 0)) << "no description";
    vehicles[0].desc_index = 0;
    EXPECT_FALSE(find_current(&vehicles, &descs, 0)) << "no place";
    vehicles[0].current_place = 2;
    EXPECT_FALSE(find_current(&vehicles, &descs, 0)) << "no unit";
    vehicles[0].unit = &tank;
    const current_refs c = find_current(&vehicles, &descs, 0);
    ASSERT_TRUE(c);
    // The result points into the vector and the table themselves, so it must not be kept across a
    // resize that moves their elements.
    EXPECT_EQ(c.place, &vehicles[0].places[2]);
    EXPECT_EQ(c.place_desc, &descs[0].body.places[2]);
    EXPECT_FALSE(find_current(&vehicles, &descs, 2));
    // The table has one description, so index 1 is just past its end, and an otherwise complete
    // vehicle is no longer current.
    vehicles[0].desc_index = 1;
    EXPECT_FALSE(find_current(&vehicles, &descs, 0));
}

} // namespace
