/*
 * Supplies a tank with a crew of five and writes the configuration that its cockpit reads.
 * equip_test_tank links the units, ammunition, weapons and sights, and the getters of test_unit
 * later answer from those records. The configuration is written as two layers into two folders
 * under the same node path, the second overriding or adding a few values of the first. Names, crew
 * indices, sight keys and mesh nodes must agree between the units, the tables here and the mesh
 * files. The sound and animation objects hand out handles from 1 and log what is done with them.
 */
#include "tests/support/tank/tank.h"

#include <cstring>

namespace test {

test_unit::test_unit(i_objman* manager, const char* name) : unit(manager, "i_unit", name)
{
    // Units start without a mesh of their own; equip_test_tank gives one to the vehicle only, so
    // the crew keep -1.
    type.own_mesh = -1;
}

// Appends to four arrays at once, so the index returned is valid in all of them. It is the index
// that add_weapon and the crew getters expect, and crew are numbered in the order they are added.
u32 test_unit::add_crew(u32 role, test_unit* member, i32 hatch, u32 flags)
{
    unit_crew_record record{};
    record.role = role;
    record.hatch = hatch;
    record.flags = flags;
    crew_records.push_back(record);
    crew_members.push_back(member);
    // An empty weapon entry is made for every crew member, so one without weapons still has a list
    // and the later indices stay in step.
    weapon_records.emplace_back();
    weapon_lists.emplace_back();
    return static_cast<u32>(crew_records.size() - 1);
}

// crew_index must come from add_crew, as it is used without a range check.
void test_unit::add_weapon(u32 crew_index, const char* name, const char* ammo_name)
{
    unit_weapon w{};
    // The record starts zeroed and the last byte is never written, so the text is always
    // terminated; a longer name is cut.
    std::strncpy(w.name, name, sizeof w.name - 1);
    std::strncpy(w.ammo_name, ammo_name, sizeof w.ammo_name - 1);
    w.state = -1;
    weapon_records[crew_index].push_back(w);
    // The list points into the records, so rebuild it after every growth.
    base::h_array<const unit_weapon*>& list = weapon_lists[crew_index];
    list.clear();
    for (const unit_weapon& record : weapon_records[crew_index])
        list.push_back(&record);
}

void test_unit::add_ammo(const char* name, const char* paired_name)
{
    unit_ammo_type a{};
    std::strncpy(a.name, name, sizeof a.name - 1);
    std::strncpy(a.paired_name, paired_name, sizeof a.paired_name - 1);
    a.values[0] = a.values[1] = 1.0f;
    // The record is copied in, so ammunition types keep the order of the add_ammo calls: for the
    // test tank AP is 0 and HE is 1.
    ammo.push_back(a);
}

void test_unit::get_velocity(const float*, float* out)
{
    // The point asked about is ignored: the whole unit has one velocity. out must have room for as
    // many floats as the member holds.
    std::memcpy(out, velocity, sizeof velocity);
}

const unit_crew_record* test_unit::get_crew_record(u32 index)
{
    // An index past the crew gives null, which lets a caller walk the crew until the answer is
    // null.
    return index < crew_records.size() ? &crew_records[index] : nullptr;
}

unit* test_unit::get_crew_member(u32 index)
{
    return index < crew_members.size() ? crew_members[index] : nullptr;
}

// Both outputs are optional and are written even without a target: the flag becomes 0 and aimed
// becomes null. The float pointer is left alone, so the caller's values there stay as they were.
bool test_unit::get_aimed_target(float*, u8* flag, unit** aimed)
{
    if (flag)
        *flag = 0;
    if (aimed)
        *aimed = target;
    return target != nullptr;
}

void test_unit::get_body_matrix(float* out)
{
    static constexpr float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(out, identity, sizeof identity);
    // Translation sits in elements 12 to 14 and element 15 stays 1. With position (5, 0, 7) the
    // last row becomes 5, 0, 7, 1. The body has no rotation.
    std::memcpy(out + 12, position, 3 * sizeof(float));
}

void test_unit::get_part_matrix(u32 part, float* out, u32, u32, u32)
{
    // A part without a matrix of its own follows the body, so a test only fills in the parts it
    // wants to turn or move.
    auto it = part_matrices.find(part);
    if (it == part_matrices.end())
        get_body_matrix(out);
    else
        std::memcpy(out, it->second.data(), sizeof(float) * 16);
}

unit* test_unit::get_linked(u32* linked_id)
{
    // The id is 0 when nothing is linked, matching the null returned.
    if (linked_id)
        *linked_id = linked ? linked->id : 0;
    return linked;
}

const base::h_array<const unit_weapon*>* test_unit::get_crew_weapons(u32 index)
{
    // An index past the crew gets a shared empty list and not null, so a caller can loop over the
    // result without a check. It is static because its address is returned.
    static const base::h_array<const unit_weapon*> none;
    return index < weapon_lists.size() ? &weapon_lists[index] : &none;
}

i32 test_unit::find_sight(u32 index, i32 key)
{
    // The crew index and the key together name a sight, so two crew members can use the same key
    // for different sights. An unknown pair gives -1.
    auto it = sights.find({index, key});
    return it == sights.end() ? -1 : it->second;
}

void test_unit::set_area_limits(float min_x, float max_x, float min_z, float max_z)
{
    // The order is both x limits, then both z limits, and not one corner after the other.
    area[0] = min_x;
    area[1] = max_x;
    area[2] = min_z;
    area[3] = max_z;
}

i32 test_animch::find_channel(const char* name)
{
    // Channels are numbered from 1, so names_[0] is channel 1 and 0 is never returned. With a
    // repeated name the first one wins, and an unknown name gives -1.
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name)
            return static_cast<i32>(i + 1);
    return -1;
}

i32 test_audioman::create_sound(const char* pattern, const char* group, u32 flags)
{
    const std::string name = pattern ? pattern : "";
    // rfind with position 0 only tests the start of the string, so "missing_snd" is refused with
    // -1 while a name with "missing" further in would be accepted.
    if (name.rfind("missing", 0) == 0)
        return -1;
    // Only accepted sounds are stored, so a refused one uses up no handle. The handle is the size
    // after adding, from 1 upwards.
    sounds.push_back({name, group ? group : "", flags});
    return static_cast<i32>(sounds.size());
}

void test_audioman::release_sound(i32 handle)
{
    // The entry in sounds stays, because removing it would shift the handles of the later sounds;
    // pattern_of still answers for a released handle.
    playing.erase(handle);
    events.push_back("release " + std::to_string(handle));
}

void test_audioman::play(i32 handle, float, float, u8 loop)
{
    // Nothing here ends a sound by itself, so even one played without a loop counts as playing
    // until stop or release.
    playing.insert(handle);
    events.push_back((loop ? "loop " : "play ") + std::to_string(handle));
}

void test_audioman::set_volume(i32 handle, float volume)
{
    // volumes is one list for all handles, and play_3d adds to it as well. The handle of a change
    // is found only in events, which gets its entry in the same call.
    volumes.push_back(volume);
    events.push_back("volume " + std::to_string(handle));
}

void test_audioman::stop(i32 handle)
{
    playing.erase(handle);
    events.push_back("stop " + std::to_string(handle));
}

void test_audioman::play_3d(i32 handle, float volume, float, const float* position, const float*, u8 loop)
{
    playing.insert(handle);
    volumes.push_back(volume);
    // Four floats are read from position, and the last position replaces the one before.
    positions[handle].assign(position, position + 4);
    events.push_back((loop ? "loop3d " : "play3d ") + std::to_string(handle));
}

void test_audioman::set_position(i32 handle, const float* position, const float*)
{
    // Moves leave no entry in events, unlike the calls around this one, so a sound updated every
    // frame doesn't flood the log.
    positions[handle].assign(position, position + 4);
}

std::string test_audioman::pattern_of(i32 handle) const
{
    // The first test keeps 0 and negative handles, such as the -1 of a refused sound, from the
    // unsigned cast and from indexing in front of the vector. Handle 1 reads sounds[0].
    return handle >= 1 && static_cast<std::size_t>(handle) <= sounds.size() ? sounds[handle - 1].pattern : "";
}

test_tank::test_tank(i_objman* manager)
    : vehicle(manager, "tank"), driver(manager, "driver"), gunner(manager, "gunner"), commander(manager, "commander"),
      loader(manager, "loader"), radioman(manager, "radioman")
{
    // Runs in the body, when all six units have been constructed. The vehicle then holds plain
    // pointers to the other members, so the units must stay where they are while it is in use.
    equip_test_tank(&vehicle, &driver, &gunner, &commander, &loader, &radioman);
}

// The order of the add_crew calls fixes the crew indices: driver 0, gunner 1, commander 2, loader
// 3, radioman 4. The place numbers in the cockpit's device rows follow the same order, so moving a
// call here means changing the rows too.
void equip_test_tank(test_unit* vehicle, test_unit* driver, test_unit* gunner, test_unit* commander, test_unit* loader,
                     test_unit* radioman)
{
    vehicle->id = 100;
    vehicle->type.own_mesh = 42;
    // The third argument is the hatch: driver 0, commander 1 and loader 2 have one, while gunner
    // and radioman get -1.
    vehicle->add_crew(crew_roles::driver, driver, 0);
    const u32 gunner_index = vehicle->add_crew(crew_roles::gunner, gunner, -1);
    vehicle->add_crew(crew_roles::commander, commander, 1, crew_flags::commands_hatch);
    vehicle->add_crew(crew_roles::loader, loader, 2);
    vehicle->add_crew(crew_roles::radioman, radioman, -1);
    // Both types pair with "cannon_round", the ammunition name of the cannon below, so one weapon
    // has two shells to choose from.
    vehicle->add_ammo("AP", "cannon_round");
    vehicle->add_ammo("HE", "cannon_round");
    // The coax takes weapon index 0 and the cannon index 1, so the cockpit's weap0 parameter,
    // "cannon", is not the first weapon in the list.
    vehicle->add_weapon(gunner_index, "coax", "mg_round");
    vehicle->add_weapon(gunner_index, "cannon", "cannon_round");
    // Key 5 is the sight_key of the gunner's sight row and 11 the id of the record from
    // add_tank_sights.
    vehicle->add_sight(gunner_index, 5, 11);
    // The 2 is the commander's crew index written out, so it depends on the order of the add_crew
    // calls above.
    vehicle->add_sight(2, 7, 12);
}

// One letter per cell of a device row: a is four words, u one 32-bit value, $ a string, b a bool
// and v four floats. The 19 letters and the cells of device_row_cells must stay in the same order
// and number.
const char* const device_columns = "auu$$$$$uubvvau$$$v";

// Lays the fields out in the order of device_columns. A field added or moved here needs the same
// change in that string, or the cells no longer fit their columns.
std::vector<pack::cfg_cell> device_row_cells(const device_row_spec& d)
{
    using namespace pack;
    // The fourth word has no field in the spec and is written as 0. The sight key is signed but
    // shares a u column with the unsigned values.
    std::vector<cfg_cell> cells = {cell_words(d.place, d.view_index, d.flags, 0), cell_u32(d.value_a),
                                   cell_i32(d.sight_key)};
    // One cell per name, so the length of names must match the run of five $ letters in
    // device_columns; anim_names below has a run of three.
    for (const std::string& name : d.names)
        cells.push_back(cell_str(name));
    cells.push_back(cell_u32(d.mesh_index));
    cells.push_back(cell_u32(d.type));
    cells.push_back(cell_bool(d.view_kind));
    cells.push_back(cell_vec(d.offset[0], d.offset[1], d.offset[2], d.offset[3]));
    cells.push_back(cell_vec(d.limits[0], d.limits[1], d.limits[2], d.limits[3]));
    cells.push_back(cell_words(d.param[0], d.param[1], d.param[2], d.param[3]));
    // The tag is stored as a number made by tag_word, as the instrument tags of the dashboard are.
    cells.push_back(cell_u32(tag_word(d.tag.c_str())));
    for (const std::string& name : d.anim_names)
        cells.push_back(cell_str(name));
    cells.push_back(cell_vec(d.default_look[0], d.default_look[1], d.default_look[2], d.default_look[3]));
    return cells;
}

namespace {

using namespace pack;

// Adds a table node with its column letters first and its rows after. An empty rows argument still
// leaves a node with columns, which is how the gunner's "controls_ext" exists without content.
u32 add_table(cfgpack_writer* w, u32 parent, const char* name, const char* letters,
              std::vector<std::vector<cfg_cell>> rows)
{
    const u32 node = w->add_node(name, parent);
    w->set_columns(node, letters);
    // rows was taken by value, so its rows can be moved into the writer without touching the
    // caller's data.
    for (auto& row : rows)
        w->add_row(node, std::move(row));
    return node;
}

void add_devices(cfgpack_writer* w, u32 parent, const std::vector<device_row_spec>& specs)
{
    std::vector<std::vector<cfg_cell>> rows;
    for (const device_row_spec& spec : specs)
        rows.push_back(device_row_cells(spec));
    add_table(w, parent, "plc_states", device_columns, std::move(rows));
}

// One "lights" row (format "$$uuvbb$bb"); the range and the cone angle (degrees) lead the params.
struct lamp_spec {
    const char* name;
    const char* node;
    // Index of the cockpit mesh that holds the node: 0 for "tank_cab" and 1 for "tank_gun". The
    // two gun lamps use 1 because their nodes are written only into the gun mesh.
    u32 mesh;
    u32 colour;
    // In lamp_a's row {5, 30, 0.5f, 0} the range is 5 and the cone angle 30 degrees; the warning
    // lamps have a range of 0.3 and a cone angle of 0.
    float params[4];
    bool own_light, kind4;
    const char* name3;
    bool flag_c, flag_d;
};

// A dome lamp that never lights, and the dashboard's warning lamps, which its instruments switch.
constexpr lamp_spec tank_lamps[] = {
    {"lamp_a", "lamp_node", 0, 0xFF00FF00, {5, 30, 0.5f, 0}, true, false, "", false, true},
    {"radio", "radio_lamp", 0, 0xFF20FF20, {0.3f, 0, 0, 0}, true, false, "", false, false},
    {"radio_b", "radio_lamp_b", 0, 0xFF20FF20, {0.3f, 0, 0, 0}, true, false, "", false, false},
    {"intercom", "intercom_lamp", 0, 0xFFFFC000, {0.3f, 0, 0, 0}, true, false, "", false, false},
    {"heater", "heater_lamp", 0, 0xFF2040FF, {0.3f, 0, 0, 0}, true, false, "", false, false},
    {"engine", "engine_lamp", 0, 0xFFFF2020, {0.3f, 0, 0, 0}, true, false, "", false, false},
    {"gun_left", "gun_left_lamp", 1, 0xFFFF8000, {0.3f, 0, 0, 0}, true, false, "", false, false},
    {"gun_right", "gun_right_lamp", 1, 0xFFFF8000, {0.3f, 0, 0, 0}, true, false, "", false, false},
};

void add_lamps(cfgpack_writer* w, u32 parent)
{
    std::vector<std::vector<cfg_cell>> rows;
    // The cells follow the field order of lamp_spec, which is also that of the ten letters below,
    // so a new field has to go into all three.
    for (const lamp_spec& l : tank_lamps)
        rows.push_back({cell_str(l.name), cell_str(l.node), cell_u32(l.mesh), cell_u32(l.colour),
                        cell_vec(l.params[0], l.params[1], l.params[2], l.params[3]), cell_bool(l.own_light),
                        cell_bool(l.kind4), cell_str(l.name3), cell_bool(l.flag_c), cell_bool(l.flag_d)});
    add_table(w, parent, "lights", "$$uuvbb$bb", std::move(rows));
}

// One "devices" row (format "u$uuvb$"): an instrument turning its node about axis (0 yaw, 1 pitch,
// 2 roll), or sliding it along the axis.
struct instrument_spec {
    const char* tag;
    const char* name; // the node; a counter's drums are name01, name02, ...; a lamp tag's lamp node
    // Chooses the mesh as in lamp_spec, so a node name must exist in that mesh: "range_dial" is
    // written to the gun mesh and has 1 here.
    u32 mesh;
    u32 axis;
    // The clock rows show the numbers at work: at 6 degrees a minute 60 minutes make 360, and at
    // 30 degrees an hour 12 hours make 360, which is the upper limit of both.
    float params[4]; // lower and upper limit, scale, offset
    // Set for the clock hands and the pitch lever, whose limits are written in degrees; the other
    // rows leave it false.
    bool in_degrees;
    const char* name2; // a pointer's or lever's base node; a lamp tag's second lamp node
};

// The dashboard: one instrument of every tag, the odometer and the pitch lever first. The range,
// aim and ballistic dials and the gun lamps sit in the gun mesh.
constexpr instrument_spec dashboard[] = {
    {"ODM", "odo", 0, 0, {0, 0, 0, 0}, false, ""},
    {"SLEV", "level", 0, 1, {10, 20, 30, 40}, true, "level_b"},
    {"ROT", "head_dial", 0, 2, {-1, 1, 2, 0}, false, ""},
    {"MINS", "clock_minutes", 0, 2, {0, 360, 6, 0}, true, ""},
    {"HOUR", "clock_hours", 0, 2, {0, 360, 30, 0}, true, ""},
    {"OILT", "oil_temp", 0, 0, {0, 2, 0.01f, -250}, false, ""},
    {"WATT", "water_temp", 0, 0, {0, 1, 0.01f, -250}, false, ""},
    {"VOLT", "voltmeter", 0, 0, {0, 3, 0.1f, 0}, false, ""},
    {"OILP", "oil_pressure", 0, 0, {-10, 10, 1, 0.5f}, false, ""},
    {"SPED", "speedometer", 0, 2, {0, 4, 0.1f, 0}, false, ""},
    {"FCDR", "range_dial", 1, 0, {0, 5, 0.001f, 0}, false, ""},
    {"FCDM", "aim_dial", 1, 0, {0, 3, 1, -4}, false, ""},
    {"SUEC", "third_dial", 1, 0, {-1, 1, 1.5f, 0}, false, ""},
    {"AZIM", "compass", 0, 0, {0, 0, 1, 0}, false, ""},
    {"AZMO", "turret_azimuth", 0, 0, {0, 0, 2, 0}, false, ""},
    {"AZMS", "yaw_dial", 0, 0, {0, 0, 1, 0.1f}, false, ""},
    {"AZIP", "fine_azimuth", 0, 0, {0, 0, 1, 0}, false, ""},
    {"HYRO", "gyro", 0, 0, {0, 0, 1, 0}, false, ""},
    {"SLPR", "pitch_drum", 0, 1, {0, 0, 0, 0}, false, ""},
    {"SBAL", "ballistic_scale", 1, 0, {0.1f, 0, 0, 0}, false, ""},
    {"DROP", "level_bubble", 0, 1, {-1, 1, 1, 0}, false, ""},
    {"SHTU", "throttle", 0, 0, {0, 0, 1, 0}, false, "throttle_base"},
    {"LLEV", "left_lever", 0, 1, {0, 0, 1, 0.5f}, false, "left_lever_base"},
    {"RLEV", "right_lever", 0, 1, {0, 0, 2, 0}, false, "right_lever_base"},
    {"MTH", "hours", 0, 2, {0, 0, 0, 0}, false, ""},
    {"RFDI", "range", 1, 0, {0, 0, 0.5f, 0}, false, ""},
    {"SUEL", "fuel", 0, 2, {0, 0, 1, 0}, false, ""},
    {"RAD", "radio_lamp", 0, 0, {0, 0, 0, 0}, false, "radio_lamp_b"},
    {"RIP", "intercom_lamp", 0, 0, {0, 0, 0, 0}, false, ""},
    {"PHEA", "heater_lamp", 0, 0, {0, 0, 0, 0}, false, ""},
    {"ENGD", "engine_lamp", 0, 0, {0, 0, 0, 0}, false, ""},
    {"GUNR", "gun_left_lamp", 1, 0, {0.5f, 0.5f, 0, 0}, false, "gun_right_lamp"},
};

void add_dashboard(cfgpack_writer* w, u32 parent)
{
    std::vector<std::vector<cfg_cell>> rows;
    // Rows are written in the order of the array, so an instrument's index in the table is its
    // position in dashboard: ODM is 0 and SLEV is 1.
    for (const instrument_spec& d : dashboard)
        rows.push_back({cell_u32(tag_word(d.tag)), cell_str(d.name), cell_u32(d.mesh), cell_u32(d.axis),
                        cell_vec(d.params[0], d.params[1], d.params[2], d.params[3]), cell_bool(d.in_degrees),
                        cell_str(d.name2)});
    add_table(w, parent, "devices", "u$uuvb$", std::move(rows));
}

// Returns a row by value with the defaults in the other fields, so a caller can change a few of
// them before adding it, as gun_optic and the second layer's lights do.
device_row_spec fixed_view(u32 place, u32 slot, const char* tag = "")
{
    device_row_spec d;
    d.place = place;
    d.view_index = slot;
    d.names[0] = "view";
    d.tag = tag;
    return d;
}

void write_first_layer(const std::string& folder)
{
    cfgpack_writer w;
    // The section and type nodes come first because parameters and tables need the index of their
    // parent. The second layer builds the same path from the same two names.
    const u32 section = w.add_node(tank_cockpit_identity, cfgpack_writer::root);
    const u32 tank = w.add_node(tank_cockpit_type, section);
    w.add_param(tank, "mesh", cell_str("tank_cab"));
    w.add_param(tank, "mesh_01", cell_str("tank_gun"));
    // The second layer gives this key the value 4, so the value read tells which layer it came
    // from.
    w.add_param(tank, "metrics", cell_vec(2, 0, 0, 0));
    w.add_param(tank, "binoc_zoom", cell_vec(3, 8, 0, 0));
    w.add_param(tank, "glight_params", cell_vec(90, 0, 180, 45));
    w.add_param(tank, "glight_colors", cell_words(1, 2, 3, 4));
    // Place 1 is the gunner in the crew order of equip_test_tank.
    w.add_param(tank, "def_place", cell_u32(1));
    w.add_param(tank, "binoc_retic", cell_str("binoc"));
    w.add_param(tank, "devices", cell_u32(8));
    w.add_param(tank, "rf_lims", cell_vec(200, 4000, 0, 0));
    // Lower and upper limit are both 0 here, which pins the third axis until the second layer
    // opens it to -1 and 1.
    w.add_param(tank, "fcs_selims", cell_vec(0, 0, 2, 0));
    w.add_param(tank, "bal_num", cell_words(1, 2, 3, 4));
    w.add_param(tank, "helper", cell_str("tank1"));
    w.add_param(tank, "hit_anim_low", cell_str("shake"));

    // The second column names a hull node: "gun" exists in the "tank_hull" mesh, while "gun_cab"
    // is in the cockpit's gun mesh.
    add_table(&w, tank, "sync", "$$a",
              {{cell_str("turret_cab"), cell_str(""), cell_words(0, 1, 9, 9)},
               {cell_str("gun_cab"), cell_str("gun"), cell_words(1, 2, 0, 0)}});
    // The lid is a node of the hull mesh and not of the cockpit's own meshes.
    add_table(&w, tank, "hide", "$uu", {{cell_str("hatch_lid"), cell_u32(5), cell_u32(3)}});
    add_table(&w, tank, "addins", "$$ua",
              {{cell_str("radio_set"), cell_str("radio_node"), cell_u32(0), cell_words(1, 2, 3, 4)}});
    add_lamps(&w, tank);
    add_dashboard(&w, tank);

    const u32 driver = w.add_node("driver", tank);
    w.add_param(driver, "crew_sub_mask", cell_str("drv"));
    w.add_param(driver, "head_ud_shift", cell_vec(0.4f, 0, 0, 0));
    w.add_param(driver, "camera_up", cell_vec(0, 1, 0, 1.0f));
    w.add_param(driver, "mouse_ctrl", cell_u32(2));
    add_table(&w, driver, "controls", "$", {{cell_str("drive")}, {cell_str("look")}});

    const u32 gunner = w.add_node("gunner", tank);
    w.add_param(gunner, "crew_sub_mask", cell_str("gun"));
    w.add_param(gunner, "head_ud_shift", cell_vec(0.4f, 0.3f, 0, 0));
    w.add_param(gunner, "camera_up", cell_vec(0, 1, 0, 1.2f));
    // These must be spelled like the names given to add_ammo and add_weapon in equip_test_tank,
    // since they are the only link between the parameters and the unit's records.
    w.add_param(gunner, "shell0", cell_str("AP"));
    w.add_param(gunner, "shell1", cell_str("HE"));
    w.add_param(gunner, "weap0", cell_str("cannon"));
    w.add_param(gunner, "head_gun_sync", cell_bool(true));
    w.add_param(gunner, "interf_mask", cell_u32(6));
    add_table(&w, gunner, "controls", "$", {{cell_str("aim")}});
    // A table with a column but no rows, next to "controls" with one row.
    add_table(&w, gunner, "controls_ext", "$", {});

    const u32 commander = w.add_node("commander", tank);
    w.add_param(commander, "crew_sub_mask", cell_str("cmd"));
    // "peri1" is a node of "tank_cab", the mesh that pmesh 0 refers to.
    w.add_param(commander, "periscope_01", cell_str("peri1"));
    w.add_param(commander, "pmesh", cell_u32(0));
    for (const char* name : {"loader", "radioman"}) {
        const u32 place = w.add_node(name, tank);
        // The first letter picks the text, so loader gets "ldr" and radioman "rad"; another name
        // added to the loop would get "rad" unless it began with l.
        w.add_param(place, "crew_sub_mask", cell_str(name[0] == 'l' ? "ldr" : "rad"));
    }

    device_row_spec gun_sight;
    gun_sight.place = 1;
    gun_sight.type = 1;
    // Joins this row to the add_sight call for the gunner, where key 5 stands for sight 11.
    gun_sight.sight_key = 5;
    gun_sight.names[0] = "gunsight";
    gun_sight.names[2] = "sight_set";
    // Must be a node of the cab mesh written by write_tank_meshes.
    gun_sight.names[4] = "sight_node";
    gun_sight.limits[0] = -30;
    gun_sight.limits[1] = 30;
    gun_sight.limits[2] = -10;
    gun_sight.limits[3] = 20;
    gun_sight.default_look[0] = 45;
    gun_sight.param[0] = 90;
    gun_sight.param[1] = 3;
    gun_sight.anim_names[0] = "sight_open";

    // A second row for place 1, so the gunner has an optic in slot 1 besides the sight.
    device_row_spec gun_optic = fixed_view(1, 1);
    gun_optic.type = 2;
    gun_optic.param[3] = 85;

    device_row_spec cmd_sight;
    cmd_sight.place = 2;
    cmd_sight.type = 1;
    // Key 7 stands for sight 12, the cupola with its fixed magnification.
    cmd_sight.sight_key = 7;
    cmd_sight.view_kind = true;
    cmd_sight.flags = 1;
    cmd_sight.names[0] = "cupola";

    // Every place from 0 to 4 gets at least one row; the gunner and the commander get two, a sight
    // and a fixed view.
    add_devices(&w, tank,
                {fixed_view(0, 0), gun_sight, gun_optic, cmd_sight, fixed_view(2, 0), fixed_view(3, 0),
                 fixed_view(4, 0, "ARF")});
    add_table(&w, tank, "panims", "$$$", {{cell_str("hatch_ch"), cell_str("open"), cell_str("close")}});

    // Keys: time, node, cockpit mesh, yaw-pitch-roll in degrees, position, sound, (flags, condition).
    const u32 anims = w.add_node("anims", tank);
    // The keys are deliberately out of time order, 0.5, 0 and 1.25, so a reader can't take the
    // first row as the start. The flags of the first are 0x10 | 0x04 | 0x300 = 0x314. The last
    // uses "missing_snd", which test_audioman refuses with -1, and a node of mesh 1, the gun mesh.
    add_table(&w, anims, "hatch_open", "f$uvv$a",
              {{cell_f32(0.5f), cell_str("hatch"), cell_u32(0), cell_vec(0, 0, 0, 0), cell_vec(0, 0.2f, 0, 0),
                cell_str("hatch_snd*"), cell_words(0x10 | 0x04 | 0x300, 2, 0, 0)},
               {cell_f32(0.0f), cell_str("hatch"), cell_u32(0), cell_vec(90, 0, 0, 0), cell_vec(0, 0, 0, 0),
                cell_str(""), cell_words(0x04, 2, 0, 0)},
               {cell_f32(1.25f), cell_str("lever"), cell_u32(1), cell_vec(0, 0, 0, 0), cell_vec(0, 0, 0, 0),
                cell_str("missing_snd"), cell_words(0x20, 5000, 0, 0)}});
    // A single key at time 0, so this animation has a start but no later key to move towards.
    add_table(&w, anims, "hatch_close", "f$uvv$a",
              {{cell_f32(0.0f), cell_str("hatch"), cell_u32(0), cell_vec(0, 0, 0, 0), cell_vec(0, 0, 0, 0),
                cell_str("clunk*"), cell_words(0x20, 2, 0, 0)}});
    // The path is joined without a separator, so folder must end with a backslash.
    w.write(folder + "tabs\\cocpits.cfgpack", true);
}

// Holds only what differs from the first layer, under the same section and type names. Its file
// has the same relative path, so the two layers need separate folders.
void write_second_layer(const std::string& folder)
{
    cfgpack_writer w;
    const u32 section = w.add_node(tank_cockpit_identity, cfgpack_writer::root);
    const u32 tank = w.add_node(tank_cockpit_type, section);
    w.add_param(tank, "metrics", cell_vec(4, 0, 0, 0));
    // Room for the aim value and the third axis, which the first layer's limits hold at 0.
    w.add_param(tank, "fcs_dlims", cell_vec(0, 10, 0, 0));
    // Repeats the first layer's third value, 2, because the parameter is written as a whole vector
    // and not per component.
    w.add_param(tank, "fcs_selims", cell_vec(-1, 1, 2, 0));
    // The lights' switch has no node: its mesh, past the four cockpit meshes, is none; so is the
    // driver's periscope mesh.
    device_row_spec lights = fixed_view(3, 2, "LIG");
    lights.mesh_index = 4;
    // Place 3, slot 2 is free in the first layer, which gives the loader only slot 0, so this row
    // adds a view and doesn't collide with one.
    add_devices(&w, tank, {lights});
    const u32 driver = w.add_node("driver", tank);
    w.add_param(driver, "pmesh", cell_u32(4));

    // A sibling of the test tank in the same section, with values that would stand out if read by
    // mistake: place 7 is beyond the five crew, whose indices end at 4.
    const u32 other = w.add_node("a_tank", section);
    w.add_param(other, "def_place", cell_u32(7));
    w.add_param(other, "mesh", cell_str("tank_gun")); // where the test tank has its cab
    w.write(folder + "tabs\\cocpits.cfgpack", true);
}

} // namespace

// The two folders must differ, since both layers write "tabs\cocpits.cfgpack" below the folder
// they are given.
void write_tank_cockpit(const std::string& folder_a, const std::string& folder_b)
{
    write_first_layer(folder_a);
    write_second_layer(folder_b);
}

} // namespace test
