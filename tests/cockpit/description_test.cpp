// Cockpit descriptions read from real compiled tables in two layered data folders, and the sorted
// description table.
#include <gtest/gtest.h>

#include <cstring>

#include "cockpit/description/desc_reader.h"
#include "tests/cockpit/tank_fixture.h"

namespace {

using namespace cockpit;

// Radians in one degree. Angles are expected as degrees times this factor because the tables hold
// degrees and the descriptions hold radians.
constexpr float deg = 0.017453292f;

// Shows a null name as "(null)", because building a std::string from a null pointer is undefined.
// A null name and an empty one therefore compare as different, which the "" expected for meshes[2]
// depends on.
std::string text(const char* s)
{
    return s ? s : "(null)";
}

// Loads the fixture's folders into descs before each test. tank() looks the record up at every
// call, so a test that loads again should call it again and not keep an older reference.
class tank_description : public ::testing::Test {
protected:
    void SetUp() override { files.load(&descs); }
    const cocpit_desc_body& tank() const { return files.tank(descs); }

    test::tank_descriptions files;
    desc_table descs;
};

TEST_F(tank_description, both_folders_build_sorted_descriptions)
{
    // This has to be an assertion: the lines below index the table and must not run on a shorter
    // one.
    ASSERT_EQ(descs.size(), 2u);
    EXPECT_STREQ(descs[0].name.c_str(), "a_tank");
    EXPECT_STREQ(descs[1].name.c_str(), "test_tank");
    EXPECT_EQ(descs[0].body.def_place, 0u) << "a place past the radioman reads as the driver";
    EXPECT_EQ(tank().def_place, 1u);
}

TEST_F(tank_description, later_folder_replaces_what_it_holds_and_keeps_the_rest)
{
    const cocpit_desc_body& b = tank();
    EXPECT_EQ(b.metrics[0], 4.0f);
    EXPECT_EQ(b.binoc_zoom[0], 3.0f);
    EXPECT_EQ(b.binoc_zoom[1], 8.0f);
    EXPECT_EQ(text(b.meshes[0]), "tank_cab");
    EXPECT_EQ(text(b.meshes[2]), "");
    EXPECT_EQ(text(b.helper), "tank1");
    EXPECT_EQ(b.device_flags, 8u);
    EXPECT_EQ(b.bal_num[3], 4u);
    EXPECT_EQ(b.bal_num_ext[0], none_u32);
    // Read once, in the first folder: converted once.
    EXPECT_NEAR(b.glight_params[0], 90 * deg, 1e-6);
    // A second conversion would be easy to spot: 45 degrees would come out near 0.0137 instead of
    // 0.785.
    EXPECT_NEAR(b.glight_params[3], 45 * deg, 1e-6);

    // Device rows of the two folders add up, where a single value such as a zoom step is replaced
    // by the later folder. Index 7 is the last of the eight rows.
    ASSERT_EQ(b.devices.size(), 8u) << "device rows of both folders";
    EXPECT_EQ(b.devices[0].place, 0u);
    EXPECT_EQ(b.devices[7].place, 3u);
    EXPECT_EQ(b.devices[7].view_index, 2u);
    EXPECT_EQ(b.devices[7].tag, 0x0047494Cu);
}

TEST_F(tank_description, reading_again_gives_the_same_descriptions)
{
    // This load goes into a table that SetUp has already filled. Since rows accumulate across
    // folders, a load that kept the old rows would give 16 devices and 4 node links here.
    files.load(&descs);
    ASSERT_EQ(descs.size(), 2u);
    EXPECT_EQ(tank().devices.size(), 8u);
    EXPECT_EQ(tank().node_links.size(), 2u);
}

TEST_F(tank_description, device_rows_convert_and_clamp)
{
    const cocpit_device& sight = tank().devices[1];
    EXPECT_EQ(sight.type, device_types::sight);
    EXPECT_EQ(sight.sight_key, 5);
    EXPECT_EQ(sight.value_a, none_u32);
    EXPECT_EQ(text(sight.names[0]), "gunsight");
    EXPECT_EQ(text(sight.names[device_node_name]), "sight_node");
    EXPECT_EQ(text(sight.anim_names[0]), "sight_open");
    // Limits are stored in radians: -30 degrees becomes -0.5236 and 20 degrees becomes 0.3491. The
    // default look is held to the yaw limit as well, so a row asking for 45 degrees ends at
    // 0.5236.
    EXPECT_NEAR(sight.limits[0], -30 * deg, 1e-6);
    EXPECT_NEAR(sight.limits[3], 20 * deg, 1e-6);
    EXPECT_NEAR(sight.default_look[0], 30 * deg, 1e-6) << "45 degrees clamped to the yaw limit";
    EXPECT_NEAR(sight.param_angle, 90 * deg, 1e-6);
    EXPECT_EQ(sight.param_id, 3);
    EXPECT_FLOAT_EQ(sight.ellipse, 0.9f);
    EXPECT_EQ(sight.on, 1);
    EXPECT_EQ(sight.readout[0], '\0');

    const cocpit_device& optic = tank().devices[2];
    EXPECT_EQ(optic.type, device_types::optic);
    EXPECT_FLOAT_EQ(optic.ellipse, 0.85f);
    EXPECT_EQ(optic.on, 0);

    const cocpit_device& cupola = tank().devices[3];
    EXPECT_EQ(cupola.view_kind, 1);
    // The flag decides the starting state here: the sight at index 1 starts on, while this one
    // carries off_axis and starts off.
    EXPECT_EQ(cupola.flags, device_flags::off_axis);
    EXPECT_EQ(cupola.on, 0) << "an off-axis sight starts off";
    EXPECT_EQ(tank().devices[6].tag, 0x00465241u);
}

TEST_F(tank_description, places_apply_their_rules)
{
    const crew_place_desc& driver = tank().places[0];
    const crew_place_desc& gunner = tank().places[1];
    EXPECT_FLOAT_EQ(driver.head_ud_shift[1], 0.1f);
    EXPECT_FLOAT_EQ(gunner.head_ud_shift[1], 0.3f);
    EXPECT_FLOAT_EQ(driver.camera_up[3], 1.35f);
    EXPECT_FLOAT_EQ(gunner.camera_up[3], 1.2f);
    EXPECT_FLOAT_EQ(tank().places[3].camera_up[3], 1.35f);

    // The second list mirrors the first for the driver. The gunner has one control and still gets
    // no second list, so a length of zero alone must not trigger the copy.
    ASSERT_EQ(driver.controls.size(), 2u);
    ASSERT_EQ(driver.controls_ext.size(), 2u) << "a copy of the controls";
    EXPECT_EQ(text(driver.controls_ext[1]), "look");
    EXPECT_EQ(gunner.controls.size(), 1u);
    EXPECT_EQ(gunner.controls_ext.size(), 0u) << "an empty table stays empty";

    EXPECT_EQ(text(gunner.shells[1]), "HE");
    EXPECT_EQ(text(gunner.weapons[0]), "cannon");
    EXPECT_EQ(gunner.head_gun_sync, 1);
    EXPECT_EQ(gunner.interf_mask, 6u);
    EXPECT_EQ(driver.mouse_ctrl, 2u);
    // Zero is a value in its own right and stays distinct from none_u32, so code that tests pmesh
    // for zero would treat place 2 like place 4.
    EXPECT_EQ(tank().places[2].pmesh, 0u);
    EXPECT_EQ(tank().places[4].pmesh, none_u32);
    EXPECT_EQ(text(tank().places[4].crew_sub_mask), "rad");
}

TEST_F(tank_description, child_tables)
{
    const cocpit_desc_body& b = tank();
    ASSERT_EQ(b.node_links.size(), 2u);
    // The first row leaves its vehicle node empty and takes over the cockpit node's name; the
    // second row names a node and keeps it.
    EXPECT_EQ(text(b.node_links[0].vehicle_node), "turret_cab") << "an empty vehicle node names the cockpit node";
    EXPECT_EQ(b.node_links[0].link_mode, 1u);
    EXPECT_EQ(b.node_links[1].mesh_index, 1u);
    EXPECT_EQ(text(b.node_links[1].vehicle_node), "gun");

    ASSERT_EQ(b.hidden_nodes.size(), 1u);
    EXPECT_EQ(b.hidden_nodes[0].mesh_select, 5u);
    EXPECT_EQ(b.hidden_nodes[0].value, 3u);

    ASSERT_EQ(b.addins.size(), 1u);
    EXPECT_EQ(b.addins[0].values[2], 3u);

    ASSERT_EQ(b.lamps.size(), 8u);
    EXPECT_EQ(text(b.lamps[0].node), "lamp_node");
    EXPECT_EQ(b.lamps[0].colour, 0xFF00FF00u);
    // Only the second lamp parameter is an angle. The first stays as written in the table, so 5
    // remains 5 while 30 degrees becomes 0.5236.
    EXPECT_FLOAT_EQ(b.lamps[0].params[0], 5.0f);
    EXPECT_NEAR(b.lamps[0].params[1], 30 * deg, 1e-6);
    EXPECT_EQ(b.lamps[0].own_light, 1);
    EXPECT_EQ(b.lamps[0].flag_d, 1);

    ASSERT_EQ(b.instruments.size(), 32u);
    EXPECT_EQ(b.instruments[0].params[0], 0.0f);
    EXPECT_NEAR(b.instruments[1].params[2], 30 * deg, 1e-6);
    // Converting the whole vector would turn this 40 into about 0.698.
    EXPECT_FLOAT_EQ(b.instruments[1].params[3], 40.0f) << "the fourth component is not an angle";
    EXPECT_EQ(text(b.instruments[1].name2), "level_b");

    ASSERT_EQ(b.place_anims.size(), 1u);
    EXPECT_EQ(b.place_anims[0].channel, 2);
    EXPECT_EQ(text(b.place_anims[0].name3), "close");
}

TEST_F(tank_description, animations_with_sorted_keys_and_sounds)
{
    const std::vector<anim_record>& anims = tank().anims;
    ASSERT_EQ(anims.size(), 2u);
    EXPECT_EQ(text(anims[0].name), "hatch_open");
    EXPECT_FLOAT_EQ(anims[0].length, 1.25f);
    ASSERT_EQ(anims[0].tracks.size(), 2u);
    const anim_track& hatch = anims[0].tracks[0];
    EXPECT_EQ(text(hatch.node), "hatch");
    EXPECT_EQ(hatch.mesh_select, 0u);
    // Checked before indexing, and again after the reload at the end of the test, because keys
    // that piled up would also disturb the sorted order.
    ASSERT_EQ(hatch.keys.size(), 2u);
    EXPECT_EQ(hatch.keys[0].time, 0.0f) << "keys sorted by time";
    // A yaw of 90 degrees about y.
    EXPECT_NEAR(hatch.keys[0].rotation[1], 0.70710678f, 1e-5);
    // A quaternion holds half the angle: sin 45 degrees in y (index 1) and cos 45 degrees in w
    // (index 3), both 0.7071.
    EXPECT_NEAR(hatch.keys[0].rotation[3], 0.70710678f, 1e-5);
    // A w of 1 means no rotation, so this key only moves the node.
    EXPECT_NEAR(hatch.keys[1].rotation[3], 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(hatch.keys[1].position[1], 0.2f);
    EXPECT_EQ(hatch.keys[0].sound, -1);
    EXPECT_EQ(hatch.keys[1].sound, 1);
    EXPECT_EQ(hatch.keys[1].condition, 2u);
    EXPECT_EQ(hatch.keys[1].flags, 0x314u);

    const anim_track& lever = anims[0].tracks[1];
    EXPECT_EQ(lever.mesh_select, 1u);
    EXPECT_EQ(lever.keys[0].condition, 1023u);
    // An unknown sound gives the same -1 as a key without one, so the key itself survives and
    // playback needs just one test.
    EXPECT_EQ(lever.keys[0].sound, -1) << "a sound that the audio module lacks";

    ASSERT_EQ(files.sounds.sounds.size(), 2u);
    EXPECT_EQ(files.sounds.sounds[0].pattern, "hatch_snd*");
    EXPECT_EQ(files.sounds.sounds[0].group, "cocpit2");
    EXPECT_EQ(files.sounds.sounds[1].group, "cocpit_cyc");

    // The load may rebuild the bodies, so anims, hatch and lever are not used after it; the track
    // is reached through tank() again.
    files.load(&descs);
    EXPECT_EQ(tank().anims[0].tracks[0].keys.size(), 2u) << "reading again doubles no keys";
}

TEST(cockpit_description_files, missing_files_and_sections_give_no_descriptions)
{
    test::temp_dir dir;
    test::render_objman manager(dir.path().substr(0, dir.path().size() - 1));
    pack::cfgpack_writer w;
    // The pack is present but holds only another section, and no further table is written. Both
    // cases must end in an empty table and not in a failure.
    w.add_node("i_cocpits:other", pack::cfgpack_writer::root);
    dir.write("shared\\tabs\\cocpits.cfgpack", w.image(true));

    desc_table descs;
    load_descriptions(&descs, manager.get_arcman(), test::tank_cockpit_identity, {});
    EXPECT_TRUE(descs.empty());
}

TEST(cockpit_description_files, a_row_that_does_not_match_keeps_its_first_fields)
{
    pack::cfgpack_writer w;
    // The nesting is section, vehicle, table: "s" is the identity asked for below, "t" becomes the
    // one description, and plc_states supplies its device rows.
    const u32 section = w.add_node("s", pack::cfgpack_writer::root);
    const u32 tank = w.add_node("t", section);
    const u32 table = w.add_node("plc_states", tank);
    // Column 3 holds a number where a name belongs: reading stops there.
    w.set_columns(table, "auuu");
    w.add_row(table, {pack::cell_words(2, 1, 0, 0), pack::cell_u32(4), pack::cell_i32(9), pack::cell_u32(0)});
    const std::string image = w.image(true);
    test::temp_dir dir;
    test::render_objman manager(dir.path().substr(0, dir.path().size() - 1));
    dir.write("shared\\tabs\\cocpits.cfgpack", image);

    desc_table descs;
    load_descriptions(&descs, manager.get_arcman(), "s", {});
    ASSERT_EQ(descs.size(), 1u);
    ASSERT_EQ(descs[0].body.devices.size(), 1u);
    const cocpit_device& d = descs[0].body.devices[0];
    // The packed first cell supplies both place 2 and view index 1; the next two cells supply 4
    // and 9.
    EXPECT_EQ(d.place, 2u);
    EXPECT_EQ(d.view_index, 1u);
    EXPECT_EQ(d.value_a, 4u);
    EXPECT_EQ(d.sight_key, 9);
    // The name stays null because the cell in its column is a number. The row is still kept, with
    // the fields read before the mismatch.
    EXPECT_EQ(d.names[0], nullptr);
    EXPECT_EQ(d.type, device_types::fixed_view);
}

TEST(cockpit_desc_table, bisection_and_sorted_insertion)
{
    desc_table descs;
    // The names arrive out of order on purpose: "alpha" has to go in front of "beta", and "delta"
    // has to go at the end.
    for (const char* name : {"beta", "alpha", "delta"})
        insert_desc(&descs, fixed_string(name), cocpit_desc_body{});
    ASSERT_EQ(descs.size(), 3u);
    EXPECT_STREQ(descs[0].name.c_str(), "alpha");
    EXPECT_EQ(find_desc(descs, fixed_string("beta")), 1);
    EXPECT_EQ(find_desc(descs, fixed_string("charlie")), -1);
    // The returned index is where the entry landed: after "alpha" and "beta", before "delta".
    EXPECT_EQ(insert_desc(&descs, fixed_string("charlie"), cocpit_desc_body{}), 2u);
    EXPECT_EQ(find_desc(desc_table{}, fixed_string("alpha")), -1);

    // The cast is needed because 0xC0 does not fit a signed char inside braces. Compared as
    // signed, the byte would be -64 and sort to index 0; as unsigned it is 192 and goes behind the
    // four existing names.
    const char high[] = {static_cast<char>(0xC0), 'a', 0};
    EXPECT_EQ(insert_desc(&descs, fixed_string(high), cocpit_desc_body{}), 4u) << "bytes compare unsigned";
    EXPECT_EQ(find_desc(descs, fixed_string(high)), 4);

    // An existing name returns the body already in the table, so the size stays at 5 and nothing
    // is overwritten.
    cocpit_desc_body* body = find_or_insert_desc(&descs, fixed_string("beta"));
    EXPECT_EQ(body, &descs[1].body);
    EXPECT_EQ(descs.size(), 5u);
}

TEST(cockpit_desc_table, inserted_bodies_are_deep_copies)
{
    cocpit_desc_body body;
    body.places[0].controls.push_back("x");
    desc_table descs;
    insert_desc(&descs, fixed_string("a"), body);
    // Changes the source list after the insertion. A table that shared the list with its source
    // would now show "y".
    body.places[0].controls[0] = "y";
    EXPECT_STREQ(descs[0].body.places[0].controls[0], "x");
}

} // namespace
