// The cockpit object at one crew place of the test tank: the ammunition entries of a place, the
// hatch switch, free look over the optics, and the device switches that a view operates.
#include <gtest/gtest.h>

#include "api/outside/unit.h"
#include "tests/cockpit/object_fixture.h"

namespace {

class places_views_test : public testing::Test {
protected:
    void SetUp() override
    {
        rig.link_crew();
        rig.seat_crew();
        rig.generate();
        rig.cockpit->set_current_vehicle(0);
    }

    cocpit_vehicle& tank() { return rig.cockpit->vehicles_.at(0); }

    // The device of a slot of a place.
    cocpit_device& slot_device(u32 place, u32 slot)
    {
        return tank().devices[static_cast<u32>(tank().places[place].views[slot].device)];
    }

    test::cockpit_rig rig;
};

TEST_F(places_views_test, ammunition_entries_of_a_place)
{
    cockpit::cocpits& c = *rig.cockpit;
    c.set_crew_place(0); // the driver; the gunner's entries through the gunner flag
    cocpit_place& g = tank().places[1];
    const i32 ammo[4] = {4, 5, 6, -1}, alt[4] = {-1, 7, -1, -1}, weapon[4] = {1, 1, 2, 1};
    for (u32 i = 0; i < 4; ++i) {
        g.ammo[i] = ammo[i];
        g.ammo_alt[i] = alt[i];
        g.ammo_weapon[i] = weapon[i];
    }
    g.weapons[0] = 1;
    g.weapons[1] = 2;
    g.ammo_alt_mask = 0;
    g.current_ammo = -1;
    g.pending_event = 9;

    EXPECT_EQ(c.get_place_state_value(1, 1), 5);
    EXPECT_EQ(c.get_place_state_value(4, 1), -1);
    EXPECT_EQ(c.get_place_state_value(1, 0), tank().places[0].ammo[1]) << "the current place's";
    EXPECT_EQ(c.get_place_state_condition(2, 1), 2);
    EXPECT_EQ(c.get_place_value(1, 1), 2);
    EXPECT_EQ(c.get_place_value(2, 1), -1);

    // The alternate entry: refused without one, counted even when the bit does not change.
    u32 changes = c.get_change_count();
    c.set_place_state_bit(0, 1, 1);
    EXPECT_FALSE(c.test_place_state_bit(0, 1));
    EXPECT_EQ(c.get_change_count(), changes) << "no alternate for ammunition 0";
    c.set_place_state_bit(1, 1, 1);
    EXPECT_TRUE(c.test_place_state_bit(1, 1));
    EXPECT_EQ(c.get_place_state_value(1, 1), 7);
    c.set_place_state_bit(1, 1, 1);
    EXPECT_EQ(c.get_change_count(), changes + 2);
    c.set_place_state_bit(0, 1, 0);
    EXPECT_EQ(c.get_change_count(), changes + 3) << "clearing needs no alternate";
    c.set_place_state_bit(4, 1, 0);
    EXPECT_EQ(c.get_change_count(), changes + 3);
    EXPECT_FALSE(c.test_place_state_bit(4, 1));

    // Selecting: only ammunition that the first weapon fires; 4 or more selects none.
    EXPECT_EQ(c.get_place_current_value(1), -1);
    c.set_place_state(1, 1);
    EXPECT_EQ(c.get_place_current_value(1), 7) << "ammunition 1 through its alternate";
    c.set_place_state(2, 1);
    EXPECT_EQ(g.current_ammo, 1) << "ammunition 2 belongs to the second weapon";
    c.set_place_state(3, 1);
    EXPECT_EQ(g.current_ammo, 1) << "no ammunition 3";
    c.set_place_state(4, 1);
    EXPECT_EQ(g.current_ammo, -1);
    EXPECT_EQ(c.get_place_current_value(1), -1);

    EXPECT_EQ(c.take_place_event(1), 9);
    EXPECT_EQ(c.take_place_event(1), -1) << "taken once";
}

TEST_F(places_views_test, the_hatch_switch_waits_for_the_turret)
{
    cockpit::cocpits& c = *rig.cockpit;
    c.set_crew_place(2);
    cocpit_vehicle& v = tank();
    cocpit_place& r = v.places[2];
    const i32 crew = c.get_crew_id(5);
    ASSERT_NE(crew, -1);
    r.views[0].view_kind = 0;
    r.views[1].view_kind = 1;
    v.has_off_axis = 1;
    v.turret_aligned = 0;
    rig.tank.vehicle.bound_crew = {99, 9};
    u32 changes = c.get_change_count();
    c.set_crew_out(1);
    EXPECT_EQ(rig.tank.vehicle.bound_crew, (std::pair<u32, u8>{99, 9})) << "the turret is off axis";
    EXPECT_EQ(c.get_change_count(), changes);

    v.turret_aligned = 1;
    r.optics_on = 1;
    c.set_crew_out(1);
    EXPECT_EQ(rig.tank.vehicle.bound_crew, (std::pair<u32, u8>{static_cast<u32>(crew), 1}));
    EXPECT_EQ(r.view_slot, 1u) << "the outside view";
    EXPECT_EQ(r.optics_on, 0);
    EXPECT_EQ(r.optics_latch, 0);
    EXPECT_EQ(c.get_change_count(), changes + 1);

    // Back in: the outside view's slot gives way to the inside view.
    c.set_crew_out(0);
    EXPECT_EQ(rig.tank.vehicle.bound_crew, (std::pair<u32, u8>{static_cast<u32>(crew), 0}));
    EXPECT_EQ(r.view_slot, 0u);
    EXPECT_EQ(c.get_change_count(), changes + 2);
}

TEST_F(places_views_test, free_look_remembers_the_sight)
{
    cockpit::cocpits& c = *rig.cockpit;
    c.set_crew_place(1);
    cocpit_vehicle& v = tank();
    cocpit_place& r = v.places[1];
    c.set_optics_on(1);
    ASSERT_EQ(r.sight_selected[0], 0);

    c.set_free_look(1);
    EXPECT_EQ(v.free_look_request, 1);
    EXPECT_EQ(r.remembered_sight, 0);
    EXPECT_EQ(r.optics_on, 0);
    EXPECT_EQ(r.optics_latch, 0);

    // Asked again, nothing changes: the optics stay as they are now.
    r.optics_on = 1;
    c.set_free_look(1);
    EXPECT_EQ(r.optics_on, 1);

    // The optics switch ends the request; free look without the optics remembers no sight.
    c.set_optics_on(0);
    EXPECT_EQ(v.free_look_request, 0);
    c.set_free_look(1);
    EXPECT_EQ(r.remembered_sight, -1);
}

TEST_F(places_views_test, operating_a_device_view_sends_its_switch)
{
    cockpit::cocpits& c = *rig.cockpit;
    c.set_crew_place(3); // the loader's light switch in slot 2
    cocpit_place& r = tank().places[3];
    cocpit_device& lights = slot_device(3, 2);
    ASSERT_EQ(r.view_slot, 0u);

    lights.on = 0;
    c.select_view(2, 1);
    EXPECT_EQ(rig.tank.vehicle.switches.back(), (std::pair<u32, i32>{unit_switches::lights, 1}));
    lights.on = 1;
    c.select_view(2, 1);
    EXPECT_EQ(rig.tank.vehicle.switches.back(), (std::pair<u32, i32>{unit_switches::lights, 0}));
    EXPECT_EQ(r.view_slot, 0u) << "operating does not change the view";

    // Selecting the view needs its device on.
    lights.on = 0;
    c.select_view(2, 0);
    EXPECT_EQ(r.view_slot, 0u);
    lights.on = 1;
    c.select_view(2, 0);
    EXPECT_EQ(r.view_slot, 2u);
    EXPECT_EQ(c.get_view_index(), 2u);
}

} // namespace
