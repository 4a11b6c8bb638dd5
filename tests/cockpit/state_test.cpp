// The cockpit's part of a saved game: sizes, a round trip into a newly built cockpit, short and
// damaged streams.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "cockpit/state/stored_device.h"
#include "cockpit/state/stream.h"
#include "cockpit/vehicle/target_list.h"
#include "tests/cockpit/tank_fixture.h"

namespace {

using namespace cockpit;

// Bytes of a vehicle whose arrays and target lists are all empty.
constexpr u32 empty_vehicle_bytes = 5196;
// The first eight bytes after the member block begin with a target id; the second eight hold the
// vehicle count in their last four, at offset 12, which the damaged-count test overwrites.
constexpr u32 header_bytes = member_block_bytes + 8 + 8;

// Resolves creation indexes to the objects registered with it.
class indexed_objman : public test::render_objman {
public:
    using render_objman::render_objman;
    // Sets both sides of the link: the object carries the index that a save writes, and the map
    // leads from that index back to the object on load. Registering an index again replaces the
    // earlier object.
    void index(base::i_object* obj, u32 creation_index)
    {
        obj->set_creation_index(creation_index);
        objects[creation_index] = obj;
    }
    // An index that is not in the map gives null. Tests rely on this by erasing an entry between
    // save and load, as if the object no longer existed.
    base::i_object* get_object_by_index(u32 i) override
    {
        // A lookup with find leaves the map unchanged, where operator[] would add a null entry for
        // an unknown index.
        auto it = objects.find(i);
        return it == objects.end() ? nullptr : it->second;
    }
    std::map<u32, base::i_object*> objects;
};

// Byte vectors from this helper are compared directly, so two states count as equal when they
// write the same stream.
std::vector<char> save(const cockpit_members& m, const std::vector<cocpit_vehicle>& vehicles)
{
    std::vector<char> out;
    write_state(&out, m, vehicles);
    return out;
}

// Gives each test loaded descriptions and four objects with distinct creation indexes, so that a
// pointer resolved to the wrong object shows up in a comparison.
class cockpit_state_stream : public ::testing::Test {
protected:
    void SetUp() override
    {
        files.load(&descs);
        manager.index(&tank.vehicle, 5);
        manager.index(&tank.gunner, 6);
        manager.index(&tank.commander, 7);
        manager.index(&enemy, 9);
    }

    // A vehicle of the test tank with something in every array and list.
    cocpit_vehicle tank_vehicle()
    {
        // The index is signed because a type that is not found has no valid one. The cast below
        // therefore relies on the test tank's description having been loaded in SetUp.
        const i32 index = find_desc(descs, fixed_string(test::tank_cockpit_type));
        const cocpit_desc_body& body = descs[static_cast<u32>(index)].body;
        cocpit_vehicle v;
        v.unit = &tank.vehicle;
        v.desc_index = index;
        v.crew[1] = &tank.gunner;
        v.crew[2] = &tank.commander;
        v.crew_ids[1] = 1;
        v.current_place = 1;
        // Starting from the description's own devices keeps the count equal to its rows, which the
        // loader checks. The read-out is then changed, so a load that took it from the description
        // instead of the stream would be noticed.
        v.devices = body.devices;
        std::strcpy(v.devices[0].readout, "0123");
        cocpit_view sight;
        sight.sight_id = 11;
        sight.device = 1;
        sight.zoom = 0.5f;
        v.places[1].sight_lists[0].push_back(sight);
        // The second copy makes index 1, selected on the next line, a valid choice.
        v.places[1].sight_lists[0].push_back(sight);
        v.places[1].sight_selected[0] = 1;
        v.places[1].view_slot = 1;
        v.places[1].current_ammo = 2;
        v.node_links.push_back({3, 4, 1, 0});
        v.hidden_nodes.resize(2);
        // Instruments and lamps are sized from the description for the same reason as the devices:
        // a different count makes the loader rebuild them and report an error.
        v.instruments.resize(body.instruments.size());
        v.addins.push_back(addin{});
        v.lamps.resize(body.lamps.size());
        // Names the first lamp, which is in range because the lamps were sized just above.
        v.instruments[0].lamp_a = 0;
        // The loader expects one state for each animation and one instance for each of its tracks,
        // so the sizes are taken from the description and not written as numbers.
        for (const anim_record& anim : body.anims) {
            anim_state state;
            state.instances.resize(static_cast<u32>(anim.tracks.size()));
            v.anim_states.push_back(state);
        }
        v.anim_states[0].time = 0.25f;
        v.anim_conditions.resize(1024); // up to the lever's condition
        v.anim_sounds.push_back(anim_sound{});
        v.engine_time = 200000.0f;
        v.control_values[7] = 850.0f;
        v.damage_report_step = 3;
        *find_or_insert_target(&v.spotted_list, 40) = {40, &enemy, 2.5f, 7};
        *find_or_insert_target(&v.observations, 41) = {41, nullptr, 1.0f, 1};
        v.marker_flag = 1;
        return v;
    }

    // The order of these members matters: the manager is built from the folder that files owns,
    // and the tank and enemy are built with the manager. Destruction runs in reverse, so the
    // objects go before the manager they were given.
    test::tank_descriptions files;
    indexed_objman manager{files.root()};
    test::test_tank tank{&manager};
    test::test_unit enemy{&manager, "enemy"};
    desc_table descs;
};

TEST_F(cockpit_state_stream, sizes)
{
    cockpit_members m;
    // A value that stands out marks the block's last byte, so a member added after it or a change
    // in padding moves it and fails the check below.
    m.help_on = 0xAB;
    std::vector<cocpit_vehicle> vehicles;
    const std::vector<char> empty = save(m, vehicles);
    ASSERT_EQ(empty.size(), 217u);
    EXPECT_EQ(static_cast<u8>(empty[member_block_bytes - 1]), 0xAB) << "help_on ends the block";
    // Starts at a value other than the expected zero, so the zero must have come from the stream.
    // The copy through memcpy works whatever the alignment of the offset.
    u32 target_id = 1;
    std::memcpy(&target_id, empty.data() + member_block_bytes, 4);
    EXPECT_EQ(target_id, 0u) << "no target";

    vehicles.resize(1);
    // The expected size holds for a vehicle with no targets, so the list is emptied explicitly
    // before measuring.
    vehicles[0].observations = target_list{};
    EXPECT_EQ(save(m, vehicles).size(), header_bytes + empty_vehicle_bytes);

    // Each sight view, device, node link and target adds its stored size.
    vehicles[0].places[3].sight_lists[1].resize(2);
    vehicles[0].devices.resize(1);
    vehicles[0].node_links.resize(1);
    find_or_insert_target(&vehicles[0].group_list, 3);
    // Beyond the empty vehicle come two views, 160 bytes for the device, 16 for the node link and
    // 16 for the target. Which place or list holds an entry makes no difference to its size.
    EXPECT_EQ(save(m, vehicles).size(), header_bytes + empty_vehicle_bytes + 2 * view_stream_bytes + 160 + 16 + 16);
}

TEST_F(cockpit_state_stream, stored_devices_hold_no_pointers)
{
    cocpit_device d = files.tank(descs).devices[1];
    // The padding and reserved bytes are filled with a pattern, so the zeros found after the
    // conversion show that to_stored clears them and does not copy what happened to be there.
    std::memset(d.pad_101, 0x55, sizeof d.pad_101);
    std::memset(d.reserved, 0x55, sizeof d.reserved);
    const stored_device s = to_stored(d);
    const stored_device zero{};
    // Pointer values mean nothing in another run, so their slots are stored as zeros. This also
    // lets equal states give equal bytes.
    EXPECT_EQ(std::memcmp(s.names, zero.names, sizeof s.names), 0);
    EXPECT_EQ(std::memcmp(s.anim_names, zero.anim_names, sizeof s.anim_names), 0);
    EXPECT_EQ(std::memcmp(s.reserved, zero.reserved, sizeof s.reserved), 0);
    EXPECT_EQ(std::memcmp(s.pad_101, zero.pad_101, sizeof s.pad_101), 0);
    EXPECT_EQ(s.sight_key, 5);
    EXPECT_FLOAT_EQ(s.ellipse, 0.9f);

    // The strings are taken from the device passed as the second argument, here the description's.
    // Without one the name pointers stay null, as the last check shows.
    const cocpit_device back = from_stored(s, &d);
    EXPECT_STREQ(back.names[0], "gunsight");
    EXPECT_EQ(from_stored(s, nullptr).names[0], nullptr);
}

TEST_F(cockpit_state_stream, a_saved_cockpit_loads_into_a_new_one)
{
    cockpit_members m;
    m.current_vehicle = 1;
    // The members and the second vehicle get values that differ from a new cockpit's, while the
    // first vehicle stays as constructed, so both kinds pass through the same stream.
    m.generate_count = 2;
    m.help_on = 1;
    m.current_target = &enemy;
    m.spare_seeds[2] = 77;
    std::vector<cocpit_vehicle> vehicles(2);
    vehicles[1] = tank_vehicle();
    const std::vector<char> bytes = save(m, vehicles);

    // A new cockpit, with its own descriptions read from the files again.
    desc_table fresh_descs;
    files.load(&fresh_descs);
    cockpit_members loaded;
    std::vector<cocpit_vehicle> loaded_vehicles;
    base::h_state_buf in(bytes);
    read_state(&in, &loaded, &loaded_vehicles, fresh_descs, &manager);
    EXPECT_EQ(in.errors, 0u);
    // Ending exactly at the last byte shows that reader and writer agree on the layout; a field
    // read with the wrong size would leave bytes over or run out.
    EXPECT_EQ(in.position, bytes.size());

    // Saving again compares the stored fields at once, without a check for each. The checks that
    // follow cover what the bytes cannot show: that indexes became the right pointers and that
    // strings are back in place.
    EXPECT_EQ(save(loaded, loaded_vehicles), bytes);
    EXPECT_EQ(loaded.current_vehicle, 1);
    EXPECT_EQ(loaded.spare_seeds[2], 77u);
    EXPECT_EQ(loaded.current_target, &enemy);
    EXPECT_EQ(loaded.selected_target, nullptr);
    ASSERT_EQ(loaded_vehicles.size(), 2u);
    const cocpit_vehicle& v = loaded_vehicles[1];
    EXPECT_EQ(v.unit, &tank.vehicle);
    EXPECT_EQ(v.crew[2], &tank.commander);
    EXPECT_EQ(v.crew[0], nullptr);
    ASSERT_EQ(v.devices.size(), 8u);
    EXPECT_STREQ(v.devices[1].names[0], "gunsight") << "strings come from the description";
    EXPECT_STREQ(v.devices[0].readout, "0123");
    EXPECT_EQ(v.places[1].sight_lists[0].size(), 2u);
    EXPECT_EQ(v.places[1].sight_lists[0][1].zoom, 0.5f);
    ASSERT_EQ(v.spotted_list.size(), 1u);
    EXPECT_EQ(v.spotted_list[0].target, &enemy);
    EXPECT_EQ(v.observations.size(), 1u);
}

TEST_F(cockpit_state_stream, objects_that_are_gone_load_as_null)
{
    cockpit_members m;
    std::vector<cocpit_vehicle> vehicles{tank_vehicle()};
    const std::vector<char> bytes = save(m, vehicles);
    // The objects are removed after the save, so the stream still carries the indexes 9 and 6 but
    // nothing answers to them.
    manager.objects.erase(9);
    manager.objects.erase(6);

    std::vector<cocpit_vehicle> loaded;
    base::h_state_buf in(bytes);
    read_state(&in, &m, &loaded, descs, &manager);
    // An index whose object is gone is an ordinary case and adds no error, unlike the out-of-range
    // indexes tested further down.
    EXPECT_EQ(in.errors, 0u);
    EXPECT_EQ(loaded[0].crew[1], nullptr);
    EXPECT_EQ(loaded[0].spotted_list[0].target, nullptr);
}

// A game that played on after the save: the crew's memory of it goes with the load.
TEST_F(cockpit_state_stream, loading_replaces_the_target_lists)
{
    cockpit_members m;
    std::vector<cocpit_vehicle> vehicles{tank_vehicle()};
    const std::vector<char> bytes = save(m, vehicles);

    // The target vehicle already holds three entries: unit 40 with other values, which the save
    // also has, and unit 12 in two lists, which the save lacks. Merging instead of replacing would
    // keep unit 12 or the value 9.0.
    std::vector<cocpit_vehicle> loaded(1);
    *find_or_insert_target(&loaded[0].spotted_list, 40) = {40, nullptr, 9.0f, 9};
    *find_or_insert_target(&loaded[0].spotted_list, 12) = {12, &tank.gunner, 3.0f, 3};
    *find_or_insert_target(&loaded[0].group_list, 12) = {12, &tank.gunner, 3.0f, 3};
    base::h_state_buf in(bytes);
    read_state(&in, &m, &loaded, descs, &manager);
    EXPECT_EQ(in.errors, 0u);
    const target_list& list = loaded[0].spotted_list;
    ASSERT_EQ(list.size(), 1u) << "the unit seen after the save is forgotten";
    EXPECT_EQ(list[0].unit_id, 40u);
    EXPECT_EQ(list[0].value, 2.5f);
    EXPECT_EQ(list[0].word, 7u);
    EXPECT_EQ(list[0].target, &enemy);
    EXPECT_TRUE(loaded[0].group_list.empty());
    ASSERT_EQ(loaded[0].observations.size(), 1u);
}

TEST_F(cockpit_state_stream, a_cut_stream_loads_what_it_holds)
{
    cockpit_members m;
    m.current_vehicle = 1;
    std::vector<cocpit_vehicle> vehicles{tank_vehicle(), tank_vehicle()};
    const std::vector<char> bytes = save(m, vehicles);
    // Vehicles are written one after another, so a stream with the first alone is as long as the
    // part of the full stream up to the second vehicle.
    const std::vector<char> first_only = save(m, {vehicles[0]});
    const u32 first_end = static_cast<u32>(first_only.size());

    // Even an empty vehicle takes 5196 bytes, so 3000 bytes past the first one's end lies inside
    // the second.
    std::vector<char> cut(bytes.begin(), bytes.begin() + first_end + 3000);
    std::vector<cocpit_vehicle> loaded;
    base::h_state_buf in(cut);
    read_state(&in, &m, &loaded, descs, &manager);
    EXPECT_GT(in.errors, 0u);
    // The vehicle count is read before the cut, so both vehicles exist; the second has zeros and
    // empty lists where its bytes are missing.
    ASSERT_EQ(loaded.size(), 2u);
    std::vector<char> first_again;
    write_state(&first_again, m, {loaded[0]});
    // The header is skipped on both sides, which leaves the comparison to the vehicle's own bytes.
    EXPECT_EQ(std::vector<char>(first_again.begin() + header_bytes, first_again.end()),
              std::vector<char>(first_only.begin() + header_bytes, first_only.end()));
    EXPECT_EQ(loaded[1].engine_time, 0.0f);
    EXPECT_EQ(loaded[1].spotted_list.size(), 0u);
}

TEST_F(cockpit_state_stream, indexes_that_name_nothing_are_refused)
{
    cockpit_members m;
    m.current_vehicle = 4;
    // The second vehicle is there to carry a bad description index. Giving that to the first would
    // leave its other fields without a description to be checked against.
    std::vector<cocpit_vehicle> vehicles{tank_vehicle(), cocpit_vehicle{}};
    cocpit_vehicle& v = vehicles[0];
    v.current_place = 9;
    v.places[1].view_slot = 7;
    v.places[1].sight_selected[0] = 5;
    v.places[1].view_kind = 3;
    // The description has eight devices, so 99 names none. The sight itself stays in the list and
    // loses just its device.
    v.places[1].sight_lists[0][0].device = 99;
    v.places[2].current_ammo = 4;
    // The lamp count is the first index past the end, so this catches a check written with
    // "greater than" instead of "greater or equal".
    v.instruments[0].lamp_b = static_cast<i32>(v.lamps.size());
    v.instruments[0].node_count = 40;
    v.devices[0].place = 8;
    v.anim_states.resize(3);
    v.node_links[0].mesh_index = 4;
    vehicles[1].desc_index = 12;
    const std::vector<char> bytes = save(m, vehicles);

    std::vector<cocpit_vehicle> loaded;
    base::h_state_buf in(bytes);
    read_state(&in, &m, &loaded, descs, &manager);
    // Thirteen values are damaged above and the bound is a minimum, so the checks below are what
    // tie each damaged value to its replacement: -1 where a field can mean "none", and 0 where it
    // must name or count something.
    EXPECT_GE(in.errors, 12u);
    const cocpit_vehicle& l = loaded[0];
    EXPECT_EQ(l.current_place, 0);
    EXPECT_EQ(l.places[1].view_slot, 0u);
    EXPECT_EQ(l.places[1].sight_selected[0], 0);
    EXPECT_EQ(l.places[1].view_kind, 0);
    EXPECT_EQ(l.places[1].sight_lists[0][0].device, -1);
    EXPECT_EQ(l.places[2].current_ammo, -1);
    EXPECT_EQ(l.instruments[0].lamp_b, -1);
    EXPECT_EQ(l.instruments[0].node_count, 0u);
    EXPECT_EQ(l.devices[0].place, 0u);
    EXPECT_EQ(l.anim_states.size(), 2u) << "one per animation of the description";
    EXPECT_EQ(l.node_links[0].mesh_index, 0u);
    EXPECT_EQ(loaded[1].desc_index, -1);
    EXPECT_EQ(m.current_vehicle, -1);
}

// Records that pair with the description's rows are made to match them again.
TEST_F(cockpit_state_stream, records_that_do_not_match_the_description_are_rebuilt)
{
    cockpit_members m;
    std::vector<cocpit_vehicle> vehicles{tank_vehicle()};
    // The description has 8 devices, 32 instruments and 8 lamps, so 3, 5 and none are mismatches.
    // Each kind counts as one error, however many records differ, which gives the three expected
    // below.
    vehicles[0].devices.resize(3);
    vehicles[0].instruments.resize(5);
    vehicles[0].lamps.clear();
    const std::vector<char> bytes = save(m, vehicles);
    std::vector<cocpit_vehicle> loaded;
    base::h_state_buf in(bytes);
    read_state(&in, &m, &loaded, descs, &manager);
    EXPECT_EQ(in.errors, 3u);
    EXPECT_EQ(loaded[0].devices.size(), 8u);
    EXPECT_STREQ(loaded[0].devices[1].names[0], "gunsight");
    EXPECT_EQ(loaded[0].instruments.size(), 32u);
    EXPECT_EQ(loaded[0].lamps.size(), 8u);
    EXPECT_EQ(loaded[0].lamps[0].light, -1);
}

// Damaged counts: nothing is allocated for them and the load goes on with an error.
TEST_F(cockpit_state_stream, damaged_counts)
{
    cockpit_members m;
    std::vector<cocpit_vehicle> vehicles{tank_vehicle()};
    std::vector<char> bytes = save(m, vehicles);
    const u32 huge = 0xFFFFFFF0u;

    std::vector<char> many_vehicles = bytes;
    // Only the count is changed; the bytes of the one real vehicle still follow. The loader must
    // refuse the number before it sizes the vector, and so ends with no vehicles at all.
    std::memcpy(many_vehicles.data() + member_block_bytes + 12, &huge, 4);
    std::vector<cocpit_vehicle> loaded;
    base::h_state_buf in(many_vehicles);
    read_state(&in, &m, &loaded, descs, &manager);
    EXPECT_GT(in.errors, 0u);
    EXPECT_TRUE(loaded.empty());

    // The node links' capacity and count follow the vehicle's first 60 bytes.
    std::vector<char> many_links = bytes;
    std::memcpy(many_links.data() + header_bytes + 60, &huge, 4);
    std::memcpy(many_links.data() + header_bytes + 64, &huge, 4);
    base::h_state_buf links_in(many_links);
    read_state(&links_in, &m, &loaded, descs, &manager);
    EXPECT_GT(links_in.errors, 0u);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_TRUE(loaded[0].node_links.empty());
    // Checks the capacity as well as the size, since reserving for the damaged number would leave
    // the list empty and still take the memory.
    EXPECT_LT(loaded[0].node_links.capacity(), 2u);
}

} // namespace

namespace {

TEST(cockpit_loaded_animations, states_and_conditions_follow_the_description)
{
    desc_table descs;
    cocpit_desc_body body;
    anim_record hatch;
    // Two tracks, of which the first alone has keys. The last number of the key is its condition,
    // 3, so a vehicle needs the conditions 0 to 3, four in all.
    hatch.tracks.resize(2);
    anim_key key{{0, 0, 0, 1}, {}, 0.0f, -1, 0x04, 3};
    hatch.tracks[0].keys.push_back(key);
    hatch.tracks[0].keys.push_back(key);
    body.anims.push_back(hatch);
    insert_desc(&descs, fixed_string("t"), body);

    std::vector<cocpit_vehicle> vehicles(1);
    vehicles[0].desc_index = 0;
    vehicles[0].current_place = 0;
    vehicles[0].anim_states.resize(1);
    vehicles[0].anim_states[0].time = 0.5f;
    // One instance for an animation of two tracks is the first mismatch; the condition array, left
    // empty where four are needed, is the second. These account for the two errors expected.
    vehicles[0].anim_states[0].instances.resize(1);
    std::vector<char> bytes;
    write_state(&bytes, cockpit_members{}, vehicles);

    std::vector<cocpit_vehicle> loaded;
    cockpit_members m;
    base::h_state_buf in(bytes);
    // No object manager is passed, which works here because the saved vehicle refers to no
    // objects.
    read_state(&in, &m, &loaded, descs, nullptr);
    EXPECT_EQ(in.errors, 2u);
    const cocpit_vehicle& v = loaded[0];
    EXPECT_EQ(v.anim_conditions.size(), 4u) << "up to the condition of the first key";
    ASSERT_EQ(v.anim_states.size(), 1u);
    EXPECT_EQ(v.anim_states[0].instances.size(), 2u);
    EXPECT_EQ(v.anim_states[0].time, -1.0f) << "a rebuilt animation is stopped";

    // A well-formed state of the same animation loads without errors, a sound of a track on no
    // cockpit mesh (its selector past the four) among it.
    anim_sound sound;
    sound.mesh_select = cockpit_mesh_count;
    loaded[0].anim_sounds.push_back(sound);
    std::vector<char> again;
    write_state(&again, m, loaded);
    std::vector<cocpit_vehicle> reloaded;
    base::h_state_buf in_again(again);
    read_state(&in_again, &m, &reloaded, descs, nullptr);
    // The repaired vehicle is saved and loaded once more without errors, so what the loader
    // rebuilds passes its own checks.
    EXPECT_EQ(in_again.errors, 0u);
    ASSERT_EQ(reloaded[0].anim_sounds.size(), 1u);
    EXPECT_EQ(reloaded[0].anim_sounds[0].mesh_select, cockpit_mesh_count);
}

} // namespace

namespace {

// An engine object that keeps the cockpit's members, as the cockpit object does: the state
// layout made from the member regions saves exactly the member block.
class members_holder : public base::i_object {
public:
    // The layout's offsets count from the start of the whole object, so they begin at the offset
    // of members and not at zero. It is built once here and must be ready before the first save or
    // load asks for it.
    explicit members_holder(i_objman* manager) : i_object(manager, "i_cocpits", "cocpits")
    {
        make_state_layout(static_cast<u32>(offsetof(members_holder, members)), layout_);
    }
    // Hands out the object's own array, so the pointer is valid as long as the holder lives.
    const s_state_field* get_state_layout(u32* count) override
    {
        *count = member_region_count;
        return layout_;
    }

    cockpit_members members;

private:
    s_state_field layout_[member_region_count];
};

TEST(cockpit_member_block, the_object_layout_saves_the_member_block)
{
    test::stub_objman manager;
    members_holder holder(&manager);
    // One value near the other members, one inside an array and the one that ends the block: a
    // region left out of the layout or given a wrong offset would make the two streams differ.
    holder.members.mission_time = 61.5f;
    holder.members.spare_seeds[1] = 99;
    holder.members.help_on = 1;
    std::vector<char> by_layout;
    base::save_state(&by_layout, &holder);
    std::vector<char> by_members;
    save_members(&by_members, holder.members);
    ASSERT_EQ(by_layout.size(), member_block_bytes);
    EXPECT_EQ(by_layout, by_members);

    // A short block zero-fills what it lacks and counts the error.
    members_holder loaded(&manager);
    // Forty bytes cover the start of the block, including warning_area[0], which must arrive;
    // current_vehicle and move_point_timer lie past the cut.
    base::h_state_buf in(std::vector<char>(by_layout.begin(), by_layout.begin() + 40));
    base::load_state(&in, &loaded);
    EXPECT_GT(in.errors, 0u);
    EXPECT_EQ(loaded.members.warning_area[0], holder.members.warning_area[0]);
    EXPECT_EQ(loaded.members.current_vehicle, 0) << "zeros, not the construction values";
    EXPECT_EQ(loaded.members.move_point_timer, 0.0f);
}

} // namespace
