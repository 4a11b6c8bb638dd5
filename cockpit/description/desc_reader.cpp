/*
 * Builds the table of cockpit descriptions from the config files of the archive folders.
 * load_descriptions empties the table, then read_folders goes through the folders in index order
 * and gives the records under the cockpit's identity to read_description, which fills the body
 * filed under the record's name. A name found in several folders is thus read repeatedly into one
 * body, later folders over earlier ones. Child tables replace the earlier rows, but device rows
 * add up. The whole pass runs between begin_reading and release_unnamed, so animation keys can
 * take over their earlier sound handles.
 */
#include "cockpit/description/desc_reader.h"

#include <cstring>
#include <iterator>

#include "api/outside/animch.h"
#include "api/shell/ac_reader.h"
#include "api/shell/arcman.h"
#include "cockpit/animation/anim_reader.h"
#include "cockpit/animation/key_sounds.h"
#include "cockpit/description/device_row.h"
#include "cockpit/description/units.h"

namespace cockpit {

namespace {

// The order is the index: the child named by entry p is read into places[p], so moving a name here
// would give its data to another crew member.
constexpr const char* place_names[crew_place_count] = {"driver", "gunner", "commander", "loader", "radioman"};

// A vector parameter that the node does not hold keeps this bit pattern.
constexpr u32 absent_bits = 0x7FC0DEADu;

bool has_child(h_ac_reader* reader, u32 node, const char* name, u32* child)
{
    return reader->find_node(name, node, child, "");
}

void read_body_params(cocpit_desc_body* b, h_ac_reader* reader, u32 node, float* glight_params)
{
    static constexpr s_param_desc table[] = {
        {"$", "mesh"},         {"$", "mesh_01"},       {"$", "mesh_02"},         {"$", "mesh_03"},
        {"v", "metrics"},      {"v", "glight_params"}, {"a", "glight_colors"},   {"$", "hit_anim_low"},
        {"$", "hit_anim_med"}, {"$", "hit_anim_hi"},   {"$", "hit_anim_penetr"}, {"u", "def_place"},
        {"$", "binoc_retic"},  {"u", "devices"},       {"v", "rf_lims"},         {"v", "fcs_dlims"},
        {"v", "fcs_selims"},   {"v", "binoc_zoom"},    {"a", "bal_num"},         {"a", "bal_num_ext"},
        {"$", "helper"},
    };
    // Matched to the table by position: the n-th name is written through the n-th pointer. void*
    // drops the type, so the letter in the table has to suit the field it fills.
    void* const dests[] = {
        &b->meshes[0],    &b->meshes[1],    &b->meshes[2],    &b->meshes[3],    b->metrics,       glight_params,
        b->glight_colors, &b->hit_anims[0], &b->hit_anims[1], &b->hit_anims[2], &b->hit_anims[3], &b->def_place,
        &b->binoc_retic,  &b->device_flags, b->rf_lims,       b->fcs_dlims,     b->fcs_selims,    b->binoc_zoom,
        b->bal_num,       b->bal_num_ext,   &b->helper,
    };
    // Catches an entry added to one list alone, but not two entries swapped.
    static_assert(std::size(table) == 21 && std::size(dests) == 21);
    reader->read_params(node, 21, table, dests);
}

void read_place_params(crew_place_desc* p, h_ac_reader* reader, u32 node)
{
    static constexpr s_param_desc table[] = {
        {"u", "interf_mask"},
        {"$", "hit_anim"},
        {"$", "shell0"},
        {"$", "shell1"},
        {"$", "shell2"},
        {"$", "shell3"},
        {"$", "shell0e"},
        {"$", "shell1e"},
        {"$", "shell2e"},
        {"$", "shell3e"},
        {"$", "weap0"},
        {"$", "weap1"},
        {"v", "head_ud_shift"},
        {"v", "camera_up"},
        {"$", "periscope_01"},
        {"$", "periscope_02"},
        {"$", "periscope_03"},
        {"$", "periscope_04"},
        {"$", "periscope_05"},
        {"u", "pmesh"},
        {"$", "head_rot_on"},
        {"$", "head_rot_off"},
        {"$", "gun_rot_on"},
        {"$", "gun_rot_off"},
        {"b", "head_gun_sync"},
        {"$", "gun_ctrl_normal"},
        {"$", "gun_ctrl_normal_01"},
        {"$", "gun_ctrl_normal_02"},
        {"$", "gun_ctrl_normal_03"},
        {"$", "gun_ctrl_full"},
        {"$", "gun_ctrl_full_01"},
        {"$", "gun_ctrl_full_02"},
        {"$", "gun_ctrl_full_03"},
        {"b", "set_head_azim"},
        {"u", "mouse_ctrl"},
        {"$", "crew_sub_mask"},
    };
    // Names and fields do not look alike throughout: shell0e to shell3e go to shells_alt[0] to
    // [3], the four head_rot and gun_rot names to rot_anims[0] to [3], and a gun_ctrl name without
    // a number to element 0 of its array.
    void* const dests[] = {
        &p->interf_mask,        &p->hit_anim,           &p->shells[0],          &p->shells[1],
        &p->shells[2],          &p->shells[3],          &p->shells_alt[0],      &p->shells_alt[1],
        &p->shells_alt[2],      &p->shells_alt[3],      &p->weapons[0],         &p->weapons[1],
        p->head_ud_shift,       p->camera_up,           &p->periscopes[0],      &p->periscopes[1],
        &p->periscopes[2],      &p->periscopes[3],      &p->periscopes[4],      &p->pmesh,
        &p->rot_anims[0],       &p->rot_anims[1],       &p->rot_anims[2],       &p->rot_anims[3],
        &p->head_gun_sync,      &p->gun_ctrl_normal[0], &p->gun_ctrl_normal[1], &p->gun_ctrl_normal[2],
        &p->gun_ctrl_normal[3], &p->gun_ctrl_full[0],   &p->gun_ctrl_full[1],   &p->gun_ctrl_full[2],
        &p->gun_ctrl_full[3],   &p->set_head_azim,      &p->mouse_ctrl,         &p->crew_sub_mask,
    };
    static_assert(std::size(table) == 36 && std::size(dests) == 36);
    reader->read_params(node, 36, table, dests);
}

void read_names(base::h_array<const char*>* names, h_ac_reader* reader, u32 node)
{
    const u32 rows = reader->row_count(node);
    names->resize(rows, nullptr);
    for (u32 r = 0; r < rows; ++r)
        reader->read_row(node, r, "$", &(*names)[r]);
}

void read_place(crew_place_desc* p, h_ac_reader* reader, u32 node)
{
    read_place_params(p, reader, node);
    // Without a positive second value, a quarter of the first is used: 0.2 gives 0.05.
    if (p->head_ud_shift[1] <= 0.0f)
        p->head_ud_shift[1] = p->head_ud_shift[0] * 0.25f;
    // Values up to 1 count as not set and become 1.35, while 1.2 is kept.
    if (p->camera_up[3] <= 1.0f)
        p->camera_up[3] = 1.35f;

    u32 child = none_u32;
    if (has_child(reader, node, "controls", &child))
        read_names(&p->controls, reader, child);
    // Comes after controls, since the fallback copies the list as it stands now. What decides is
    // whether the child exists, not its rows: an empty controls_ext table gives its own empty
    // list. A later folder that has the place but no controls_ext puts controls here again, over
    // an earlier folder's list.
    if (has_child(reader, node, "controls_ext", &child))
        read_names(&p->controls_ext, reader, child);
    else
        p->controls_ext = p->controls;
}

void read_node_links(base::h_array<node_link_row>* rows, h_ac_reader* reader, u32 node)
{
    const u32 count = reader->row_count(node);
    rows->resize(count, node_link_row{});
    for (u32 r = 0; r < count; ++r) {
        node_link_row& row = (*rows)[r];
        // A digit in a row format repeats the letter before it, so "$2a" is two strings and one
        // block of four words. The row keeps the first two words; the buffer must still have room
        // for four.
        u32 words[4] = {};
        reader->read_row(node, r, "$2a", &row.cockpit_node, &row.vehicle_node, words);
        row.mesh_index = words[0];
        row.link_mode = words[1];
        // A row that names just the cockpit node links it to the vehicle node of the same name.
        if (!row.vehicle_node || !*row.vehicle_node)
            row.vehicle_node = row.cockpit_node;
    }
}

void read_hidden_nodes(base::h_array<hidden_node_row>* rows, h_ac_reader* reader, u32 node)
{
    const u32 count = reader->row_count(node);
    rows->resize(count);
    for (u32 r = 0; r < count; ++r) {
        hidden_node_row& row = (*rows)[r];
        reader->read_row(node, r, "$u2", &row.node, &row.mesh_select, &row.value);
    }
}

void read_addins(base::h_array<addin_row>* rows, h_ac_reader* reader, u32 node)
{
    const u32 count = reader->row_count(node);
    rows->resize(count);
    for (u32 r = 0; r < count; ++r) {
        addin_row& row = (*rows)[r];
        u32 words[4] = {};
        reader->read_row(node, r, "$2ua", &row.addin, &row.node, &row.mesh_index, words);
        // Copies raw bits with no conversion; row.values must not be larger than the 16 bytes of
        // words.
        std::memcpy(row.values, words, sizeof row.values);
    }
}

void read_lamps(base::h_array<lamp_row>* rows, h_ac_reader* reader, u32 node)
{
    const u32 count = reader->row_count(node);
    rows->resize(count);
    for (u32 r = 0; r < count; ++r) {
        lamp_row& row = (*rows)[r];
        // The reader writes through pointers to bool, so the flags pass through locals and are
        // converted to the fields' own type on the way back. The locals start from the row's
        // values, so a flag that the reader does not write keeps its default.
        bool own_light = row.own_light, kind4 = row.kind4, flag_c = row.flag_c, flag_d = row.flag_d;
        reader->read_row(node, r, "$2u2vb2$b2", &row.name, &row.node, &row.mesh_index, &row.colour, row.params,
                         &own_light, &kind4, &row.name3, &flag_c, &flag_d);
        row.own_light = own_light;
        row.kind4 = kind4;
        row.flag_c = flag_c;
        row.flag_d = flag_d;
        // Of the lamp's four parameters the second alone is an angle in degrees in the file: 90
        // becomes about 1.571.
        row.params[1] = degrees_to_radians(row.params[1]);
    }
}

void read_instruments(base::h_array<instrument_row>* rows, h_ac_reader* reader, u32 node)
{
    const u32 count = reader->row_count(node);
    rows->resize(count);
    for (u32 r = 0; r < count; ++r) {
        instrument_row& row = (*rows)[r];
        bool in_degrees = row.in_degrees;
        reader->read_row(node, r, "u$u2vb$", &row.tag, &row.name, &row.mesh_index, &row.value, row.params, &in_degrees,
                         &row.name2);
        row.in_degrees = in_degrees;
        // The flag has to be read before this can be decided. The first three parameters are
        // converted and the fourth is left as written. in_degrees stays set afterwards, so it
        // tells how the row was written, not the unit that params now holds; converting by it
        // again would shrink the angles.
        if (row.in_degrees) {
            for (u32 i = 0; i < 3; ++i)
                row.params[i] = degrees_to_radians(row.params[i]);
        }
    }
}

void append_devices(base::h_array<cocpit_device>* devices, h_ac_reader* reader, u32 node)
{
    const u32 count = reader->row_count(node);
    // Unlike the other readers this one adds to the rows already there: four devices from one
    // folder and two from the next make six.
    devices->reserve_exact(devices->size() + count);
    for (u32 r = 0; r < count; ++r)
        devices->push_back(read_device_row(reader, node, r));
}

void read_place_anims(base::h_array<place_anim_row>* rows, h_ac_reader* reader, u32 node, i_animch* animch)
{
    const u32 count = reader->row_count(node);
    rows->resize(count);
    for (u32 r = 0; r < count; ++r) {
        place_anim_row& row = (*rows)[r];
        const char* channel_name = nullptr;
        reader->read_row(node, r, "$3", &channel_name, &row.name2, &row.name3);
        // The channel is looked up once, here; a missing animch or channel name gives -1.
        row.channel = animch && channel_name ? animch->find_channel(channel_name) : -1;
    }
}

// The child tables of a description, each replacing the rows read from an earlier folder.
template <class Row> using table_reader = void (*)(base::h_array<Row>*, h_ac_reader*, u32);

// A child that is absent leaves rows as an earlier folder filled them, while a child that is
// present but has no rows empties them in the readers that resize.
template <class Row>
void read_table(h_ac_reader* reader, u32 node, const char* name, base::h_array<Row>* rows, table_reader<Row> read)
{
    u32 child = none_u32;
    if (has_child(reader, node, name, &child))
        read(rows, reader, child);
}

bool vector_present(const float* v)
{
    for (u32 i = 0; i < 4; ++i) {
        u32 bits;
        // The marker is a NaN, which compares unequal even to itself, so the bits are compared
        // instead of the floats. One component that differs is enough for the vector to count as
        // present.
        std::memcpy(&bits, &v[i], sizeof bits);
        if (bits != absent_bits)
            return true;
    }
    return false;
}

} // namespace

void read_description(cocpit_desc_body* body, h_ac_reader* reader, u32 node, const desc_services& services)
{
    // Read into a local and not into the body, because the body may already hold radians from an
    // earlier folder. Converting those again would turn 90 degrees, stored as 1.571, into about
    // 0.027.
    float glight_params[4];
    for (float& component : glight_params)
        std::memcpy(&component, &absent_bits, sizeof component);
    read_body_params(body, reader, node, glight_params);
    // An index past the last crew place falls back to place 0, the driver.
    if (body->def_place >= crew_place_count)
        body->def_place = 0;
    if (vector_present(glight_params)) {
        for (u32 i = 0; i < 4; ++i)
            body->glight_params[i] = degrees_to_radians(glight_params[i]);
    }

    read_table(reader, node, "sync", &body->node_links, read_node_links);
    read_table(reader, node, "hide", &body->hidden_nodes, read_hidden_nodes);
    read_table(reader, node, "addins", &body->addins, read_addins);
    read_table(reader, node, "lights", &body->lamps, read_lamps);
    // The names in the file and the fields cross over here: the "devices" child fills instruments,
    // and body->devices comes from "plc_states" below.
    read_table(reader, node, "devices", &body->instruments, read_instruments);

    for (u32 p = 0; p < crew_place_count; ++p) {
        u32 child = none_u32;
        if (has_child(reader, node, place_names[p], &child))
            read_place(&body->places[p], reader, child);
    }

    read_table(reader, node, "plc_states", &body->devices, append_devices);

    // Done by hand because this reader also needs animch, which the table_reader signature has no
    // room for.
    u32 child = none_u32;
    if (has_child(reader, node, "panims", &child))
        read_place_anims(&body->place_anims, reader, child, services.animch);
    read_animations(body, reader, node, services.sounds);
}

namespace {

// The section of the cockpit's identity in one folder's file, or false.
bool find_section(h_arcman* arcman, u32 folder, const char* identity, h_ac_reader** reader, u32* section)
{
    *reader = arcman->get_folder_config_reader(desc_file, true, folder);
    // Tested in this order so that a null or empty reader is not searched. section may be used
    // only after true; *reader is set either way and may be null.
    return *reader && !(*reader)->empty() && (*reader)->find_node(identity, 0, section, "");
}

void read_folders(desc_table* descs, h_arcman* arcman, const char* identity, const desc_services& services)
{
    const u32 folders = arcman->folder_count();

    // The first pass just counts, so that the table can be given its room at once. The sum is an
    // upper limit: folders with three and two records that share one name reserve five places and
    // fill four.
    u32 total = 0;
    for (u32 f = 0; f < folders; ++f) {
        h_ac_reader* reader = nullptr;
        u32 section = none_u32;
        u32 children = 0;
        if (find_section(arcman, f, identity, &reader, &section) && reader->children(section, &children))
            total += children;
    }
    if (total > descs->capacity())
        descs->reserve(total);

    for (u32 f = 0; f < folders; ++f) {
        h_ac_reader* reader = nullptr;
        u32 section = none_u32;
        if (!find_section(arcman, f, identity, &reader, &section))
            continue;
        u32 count = 0;
        const u32* children = reader->children(section, &count);
        for (u32 i = 0; children && i < count; ++i) {
            const s_cfg_node* record = reader->node(children[i]);
            if (!record)
                continue;
            // The name is copied with its full width and the last character forced to zero, so a
            // field filled to the end without a terminator still makes a valid string, one
            // character shorter.
            char name[cfg_name_chars];
            std::memcpy(name, record->name, sizeof name);
            name[cfg_name_chars - 1] = '\0';
            read_description(find_or_insert_desc(descs, fixed_string(name)), reader, children[i], services);
        }
    }
}

} // namespace

void load_descriptions(desc_table* descs, h_arcman* arcman, const char* identity, const desc_services& services)
{
    // Without an archive manager the table stays empty, and as no key then takes a handle,
    // release_unnamed below gives back all the earlier sounds.
    descs->clear();
    if (services.sounds)
        services.sounds->begin_reading();
    if (arcman)
        read_folders(descs, arcman, identity, services);
    // Has to wait for the last folder: run any earlier, it would release handles that keys still
    // to be read are about to claim.
    if (services.sounds)
        services.sounds->release_unnamed();
}

} // namespace cockpit
