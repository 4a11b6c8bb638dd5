/*
 * Starts the cockpit object, rebuilds its vehicle records, saves and loads them, and answers
 * simple queries about the current vehicle. The constructor registers the messages and links;
 * "generate" then reloads the descriptions, matches one record to each player unit and puts the
 * player back in his seat. Records and descriptions refer to each other by index, and the current
 * vehicle is an index too, so the getters look up fresh pointers through current() on each call. A
 * rebuild therefore has to unbind the current vehicle before it touches either table and bind it
 * again at the end. Without a current vehicle the getters return a neutral value and the setters
 * that act on a vehicle do nothing.
 */
#include "cockpit/module/cocpits.h"

#include <algorithm>
#include <cstring>

#include "api/cockpit/messages.h"
#include "api/cockpit/subs.h"
#include "api/outside/addins.h"
#include "api/outside/animch.h"
#include "api/outside/audioman.h"
#include "api/outside/coldet.h"
#include "api/outside/cursor.h"
#include "api/outside/defglobal.h"
#include "api/outside/deflocal.h"
#include "api/outside/defrender.h"
#include "api/outside/divisions.h"
#include "api/outside/env.h"
#include "api/outside/formation.h"
#include "api/outside/gamespec.h"
#include "api/outside/helper.h"
#include "api/outside/landbase.h"
#include "api/outside/landmarks.h"
#include "api/outside/lights.h"
#include "api/outside/mapeff.h"
#include "api/outside/meshbase.h"
#include "api/outside/redef.h"
#include "api/outside/scenecplx.h"
#include "api/outside/scenespr.h"
#include "api/outside/select.h"
#include "api/outside/sides.h"
#include "api/outside/sighteff.h"
#include "api/outside/sightman.h"
#include "api/outside/statistic.h"
#include "api/outside/target.h"
#include "api/outside/unit.h"
#include "api/outside/weatherman.h"
#include "api/render/camera.h"
#include "api/render/gobjects.h"
#include "api/render/overlays.h"
#include "api/render/render.h"
#include "cockpit/description/desc_reader.h"
#include "cockpit/animation/player.h"
#include "cockpit/help/help.h"
#include "cockpit/reports/random.h"
#include "cockpit/state/stream.h"
#include "cockpit/vehicle/rebuild.h"
#include "cockpit/vehicle/setup.h"
#include "cockpit/vehicle/vehicle_ops.h"
#include "core/objman.h"

namespace cockpit {

namespace {

using base::link_flags::hold;
using base::link_flags::required;

// Each row ties an interface and object name to the member that receives the pointer. Two rows,
// deflocal and helper, lack the required flag, so their members can stay null and whatever
// receives them has to allow for that. The rows follow the order of the link members in the
// header.
const base::s_link link_table[] = {
    {"i_scenecplx", "scenecplx", base::link_to<&cocpits::scenecplx_>, required | hold},
    {"i_camera", "camera", base::link_to<&cocpits::camera_>, required},
    {"i_divisions", "divisions", base::link_to<&cocpits::divisions_>, required},
    {"i_gobjects", "gobjects", base::link_to<&cocpits::gobjects_>, required},
    {"i_sightman", "sightman", base::link_to<&cocpits::sightman_>, required},
    {"i_meshbase", "meshbase", base::link_to<&cocpits::meshbase_>, required},
    {"i_addins", "addins", base::link_to<&cocpits::addins_>, required},
    {"i_audioman", "audioman", base::link_to<&cocpits::audioman_>, required},
    {"i_defrender", "defrender", base::link_to<&cocpits::defrender_>, required},
    {"i_lights", "lights", base::link_to<&cocpits::lights_>, required},
    {"i_defglobal", "defglobal", base::link_to<&cocpits::defglobal_>, required},
    {"i_redef", "redef", base::link_to<&cocpits::redef_>, required},
    {"i_animch", "animch", base::link_to<&cocpits::animch_>, required},
    {"i_fader", "fader", base::link_to<&cocpits::fader_>, required},
    {"i_weatherman", "weatherman", base::link_to<&cocpits::weatherman_>, required},
    {"i_coldet", "coldet", base::link_to<&cocpits::coldet_>, required},
    {"i_sides", "sides", base::link_to<&cocpits::sides_>, required},
    {"i_render", "render", base::link_to<&cocpits::render_>, required},
    {"i_cursor", "cursor", base::link_to<&cocpits::cursor_>, required},
    {"i_scenespr", "scenespr", base::link_to<&cocpits::scenespr_>, required},
    {"i_landbase", "landbase", base::link_to<&cocpits::landbase_>, required},
    {"i_formation", "formation", base::link_to<&cocpits::formation_>, required},
    {"i_target", "target", base::link_to<&cocpits::target_>, required},
    {"i_gamespec", "gamespec", base::link_to<&cocpits::gamespec_>, required},
    {"i_subs", "subs", base::link_to<&cocpits::subs_>, required},
    {"i_statistic", "statistic", base::link_to<&cocpits::statistic_>, required},
    {"i_select", "select", base::link_to<&cocpits::select_>, required},
    {"i_mapeff", "mapeff", base::link_to<&cocpits::mapeff_>, required},
    {"i_landmarks", "landmarks", base::link_to<&cocpits::landmarks_>, required},
    {"i_deflocal", "deflocal", base::link_to<&cocpits::deflocal_>, 0},
    {"i_env", "env", base::link_to<&cocpits::env_>, required},
    {"i_helper", "helper", base::link_to<&cocpits::helper_>, 0},
    {"i_sighteff", "sighteff", base::link_to<&cocpits::sighteff_>, required},
};
// The constructor passes the row count as a literal 33, so a row added or removed here stops the
// build until both numbers are changed.
static_assert(std::size(link_table) == 33);

} // namespace

// Message names are bound to handlers here, and the handlers cast the message to the type that
// belongs to the name. A row that paired a name with the wrong handler would still compile and
// then read the message as the wrong type.
cocpits::cocpits(base::h_mes_objdesc* desc) : i_cocpits(desc->manager, "i_cocpits", desc->object_name)
{
    static constexpr base::s_msg_entry messages[] = {
        {"generate", &base::on<&cocpits::on_generate>}, {"ctrl_tick", &base::on<&cocpits::on_ctrl_tick>},
        {"render_z", &base::on<&cocpits::on_render_z>}, {"render_l", &base::on<&cocpits::on_render_l>},
        {"render_c", &base::on<&cocpits::on_render_c>}, {"gamemode", &base::on<&cocpits::on_gamemode>},
        {"save", &base::on<&cocpits::on_save>},         {"load", &base::on<&cocpits::on_load>},
    };
    // The 8 is the number of rows above and has to change with them. The array is static, so it
    // still exists after the constructor returns.
    set_message_table(messages, 8);
    set_link_table(link_table, 33);
    // The first argument is the distance in bytes from the start of this object to m_, worked out
    // from the two addresses. It follows by itself when a member is added before m_.
    make_state_layout(static_cast<u32>(reinterpret_cast<const char*>(&m_) - reinterpret_cast<const char*>(this)),
                      layout_);
}

cocpits::~cocpits() = default;

// The returned array is a member of this object, so the pointer is good for as long as the object
// lives. The count pointer is written unconditionally and must not be null.
const s_state_field* cocpits::get_state_layout(u32* count)
{
    *count = member_region_count;
    return layout_;
}

// --- Messages ---------------------------------------------------------------------------------

void cocpits::on_generate(base::h_message*)
{
    generate();
}

void cocpits::on_save(base::h_message* msg)
{
    write_state(static_cast<base::h_mes_save*>(msg)->out);
}

void cocpits::on_load(base::h_message* msg)
{
    read_state(static_cast<base::h_mes_load*>(msg)->in);
}

// --- Save and load ----------------------------------------------------------------------------

void cocpits::write_state(std::vector<char>* out)
{
    cockpit::write_state(out, m_, vehicles_);
}

namespace {

// The handles of the animation sounds that play in the vehicles.
std::vector<i32> playing_anim_sounds(const std::vector<cocpit_vehicle>& vehicles)
{
    // Handles are gathered in record order and -1, which marks a key with no sound, is left out. A
    // handle held by two records appears twice.
    std::vector<i32> handles;
    for (const cocpit_vehicle& v : vehicles)
        for (const anim_sound& s : v.anim_sounds)
            if (s.sound != -1)
                handles.push_back(s.sound);
    return handles;
}

} // namespace

void cocpits::read_state(base::h_state_buf* in)
{
    // This has to come before the read, which replaces the records and with them the old handles.
    const std::vector<i32> playing = playing_anim_sounds(vehicles_);
    cockpit::read_state(in, &m_, &vehicles_, descs_, manager(), mesh_nodes_);
    // Nothing of the game that played on since the save goes on sounding. The sound module loads
    // first, so a sound that the loaded records play again is one that it has just restored under
    // its number: that one plays on. The handles are the animation keys', which keep them, so the
    // sounds are stopped and not released.
    const std::vector<i32> loaded = playing_anim_sounds(vehicles_);
    // With 4 and 7 playing before the load and 7 and 9 in the loaded records, 4 is stopped, 7
    // plays on and 9 is not touched here.
    for (i32 handle : playing)
        if (std::find(loaded.begin(), loaded.end(), handle) == loaded.end())
            audioman_->stop(handle);
    // The marker set is the one the saving run made, for its own screen.
    m_.marker_screen[0] = m_.marker_screen[1] = 0;
    // The help topics come from the descriptions of the current place, which the load may have
    // changed, so this runs after the records are in.
    renew_help();
}

// --- Generator --------------------------------------------------------------------------------

float cocpits::draw()
{
    // The generator state is advanced in place, so the order of calls decides which value each
    // caller gets. The namespace has to be spelled out because this method hides the free function
    // of the same name.
    return cockpit::draw(&m_.random_state);
}

// --- Generate ---------------------------------------------------------------------------------

namespace {

// The settings of the object's own section of the environment: only "auto_subs".
void read_env_settings(i_env* env, const char* identity, u8* auto_subs)
{
    // No environment, no settings, empty settings and no section under the object's name all end
    // the same way: auto_subs keeps the value it had.
    h_ac_reader* settings = env ? env->get_settings() : nullptr;
    u32 section = 0;
    if (!settings || settings->empty() || !settings->find_node(identity, 0, &section, ""))
        return;
    static constexpr s_param_desc table[] = {{"b", "auto_subs"}};
    void* const dests[] = {auto_subs};
    settings->read_params(section, 1, table, dests);
}

// The body of the description at index, null for none.
cocpit_desc_body* body_at(desc_table* descs, i32 index)
{
    // The sign is tested before the cast, since -1 as unsigned would be a huge index. With three
    // descriptions, 2 gives a body, while 3 and -1 give null.
    return index >= 0 && static_cast<u32>(index) < descs->size() ? &(*descs)[static_cast<u32>(index)].body : nullptr;
}

} // namespace

// Rebuilds everything that depends on the player's unit list. Old descriptions stay alive next to
// the new ones until the end, so that each record can be compared and keep what did not change.
// The order is fixed: leave the seat, reload descriptions, drop surplus records, set up the rest,
// then bind the player again.
void cocpits::generate()
{
    i_objman* objman = manager();
    // Four numbers are taken from the manager's generator in this order. Swapping the lines would
    // give each seed a different number, and the last one starts the sequence behind draw().
    m_.spare_seeds[2] = objman->random();
    m_.spare_seeds[1] = objman->random();
    m_.spare_seeds[0] = objman->random();
    m_.random_state = objman->random();

    read_env_settings(env_, identity(), &m_.auto_subs);

    // A later "generate" builds the records again over those it finds: the player leaves the
    // vehicle he sits in and every animation sound stops, so that nothing refers to what the
    // rebuild gives up.
    const seat player = leave_vehicle_for_rebuild();
    for (cocpit_vehicle& v : vehicles_)
        stop_anim_sounds(&v, audioman_);

    desc_table made_from; // the descriptions that the records were built from
    // The swap leaves descs_ empty for loading and moves the old bodies into a local, where the
    // old indices in the records still find them.
    made_from.swap(descs_);
    // The loader below is handed key_sounds_, so its audio manager is set first.
    key_sounds_.set_audioman(audioman_);
    load_descriptions(&descs_, objman->get_arcman(), identity(), {animch_, &key_sounds_});

    const player_unit_list* list = divisions_->get_player_units();
    // A missing list counts as no units, which makes every existing record surplus.
    const u32 count = list ? list->count : 0;
    const rebuild_services outside = {scenecplx_, lights_, defglobal_, addins_};
    // Records past the new count are let go with a null new description before the resize destroys
    // them. With five records and a count of three, this handles 3 and 4.
    for (u32 k = count; k < vehicles_.size(); ++k)
        keep_what_is_unchanged(&vehicles_[k], body_at(&made_from, vehicles_[k].desc_index), nullptr, outside);
    resize_vehicles(&vehicles_, count);

    const float* map_rect = gamespec_->get_map_rect();
    const float margin = landbase_->get_margin();
    const play_areas areas = make_play_areas(map_rect, margin);
    std::memcpy(m_.play_area, areas.play, sizeof m_.play_area);
    std::memcpy(m_.warning_area, areas.warning, sizeof m_.warning_area);

    const setup_services services = {gobjects_, scenecplx_, meshbase_, sightman_, addins_, lights_, deflocal_};
    // The table is filled again by the loop, so notes on meshes from an earlier run must go first.
    mesh_nodes_.clear();
    for (u32 k = 0; k < count; ++k) {
        cocpit_vehicle* v = &vehicles_[k];
        // The list cannot be null here, because a null list gives a count of 0 and the loop is not
        // entered.
        const player_unit_entry& entry = list->entries[k];
        // A vehicle without a unit cannot be bound, so it gets no cockpit.
        const i32 desc_index = entry.vehicle ? find_vehicle_desc(descs_, entry.cockpit_type) : -1;
        cocpit_desc_body* desc = body_at(&descs_, desc_index);
        // At this point v->desc_index still points into the old table, so this call has to stay
        // before the line that stores the new index. Afterwards a record without a description is
        // reset, and one that now belongs to another unit forgets its targets.
        const bool addins_kept = keep_what_is_unchanged(v, body_at(&made_from, v->desc_index), desc, outside);
        if (!desc)
            *v = cocpit_vehicle{};
        else if (v->unit != entry.vehicle)
            forget_targets(v);
        // The unit is attached even without a description, so record k keeps matching list entry
        // k. Such a record holds index -1, for which desc_of returns null.
        attach_unit(v, entry.vehicle, areas);
        v->desc_index = desc_index;
        if (!desc)
            continue;
        setup_vehicle(v, desc, services);
        mesh_nodes_.note(*v, gobjects_);
        if (m_.auto_subs)
            switch_systems_on(v->unit);
        // The engine clock and the odometer start somewhere in a long service life.
        v->engine_time = draw() * 720000.0f + 180000.0f;
        // A draw of 0.5 gives 540000 for the engine clock and 115000 for the odometer. The clock
        // lies between 180000 and 900000, the odometer between 40000 and 190000.
        v->odometer = draw() * 150000.0f + 40000.0f;
        setup_ammunition(v, *desc);
        // Add-ins carried over from the old record are already set up and skip this step.
        if (!addins_kept)
            setup_addins(v, *desc, services);
        setup_animations(v);
        setup_lights(v, *desc, services);
        // This is the starting place for every vehicle set up here; the player's own vehicle may
        // get his former place back at the end.
        v->current_place = static_cast<i32>(desc->def_place);
    }

    const D3DSURFACE_DESC* back_buffer = render_->get_back_buffer_desc();
    make_marker_sprites(scenespr_, back_buffer ? back_buffer->Width : 0, back_buffer ? back_buffer->Height : 0, &m_);
    ++m_.generate_count;
    // Binding comes last, when all records are complete and vehicles_ is no longer resized.
    return_after_rebuild(player);
}

// The seat is remembered by unit and not by index, because the new list may hold the same vehicle
// at another position.
cocpits::seat cocpits::leave_vehicle_for_rebuild()
{
    seat player;
    if (const current_refs c = current()) {
        // The unit and the place are copied before the unbind, so nothing it does to the record
        // can alter them.
        player = {c.vehicle->unit, c.vehicle->current_place};
        unbind_vehicle(c.vehicle);
    }
    m_.current_vehicle = -1;
    return player;
}

// Looks for the first record with the player's unit and a description. The range test on the place
// comes before the shift, which would be undefined for -1. With a crew mask of 5 (places 0 and 2),
// a player who sat in place 2 returns there, while one from place 1 starts from the default place.
void cocpits::return_after_rebuild(const seat& player)
{
    if (!player.vehicle)
        return;
    for (u32 k = 0; k < vehicles_.size(); ++k) {
        cocpit_vehicle& v = vehicles_[k];
        if (v.unit != player.vehicle || !desc_of(v))
            continue;
        // Back in the place he left, when it is still manned; else the bind finds him one.
        if (player.place >= 0 && player.place < static_cast<i32>(crew_place_count) &&
            (v.crew_mask & (1u << player.place)))
            v.current_place = player.place;
        // The place has to be set before this call, since binding starts from current_place.
        set_current_vehicle(k);
        return;
    }
    ++m_.change_count; // the vehicle is gone, and with it the player's seat
}

// The pointer leads into descs_ and goes stale when "generate" replaces the table, so it should
// not be kept across one.
cocpit_desc_body* cocpits::desc_of(const cocpit_vehicle& v)
{
    if (v.desc_index < 0 || static_cast<u32>(v.desc_index) >= descs_.size())
        return nullptr;
    return &descs_[static_cast<u32>(v.desc_index)].body;
}

// --- Help -------------------------------------------------------------------------------------

void cocpits::refresh_help()
{
    const current_refs c = current();
    cockpit::refresh_help(helper_, m_.help_on, c.desc, c.place_desc);
}

void cocpits::set_help(u8 on)
{
    const current_refs c = current();
    cockpit::set_help(helper_, &m_.help_on, on, c.desc, c.place_desc);
}

void cocpits::renew_help()
{
    set_help(m_.help_on);
}

// --- Small getters and setters ------------------------------------------------------------------

u32 cocpits::get_vehicle_count()
{
    return static_cast<u32>(vehicles_.size());
}

// The result 0 can mean place 0 or no current vehicle; get_crew_place tells the two apart with its
// -1.
u32 cocpits::get_default_place()
{
    const cocpit_desc_body* desc = current_desc();
    return desc ? desc->def_place : 0;
}

i32 cocpits::get_crew_place()
{
    const current_refs c = current();
    return c ? c.vehicle->current_place : -1;
}

u32 cocpits::get_crew_mask()
{
    const current_refs c = current();
    return c ? c.vehicle->crew_mask : 0;
}

// This reads alive_mask, whereas get_crew_mask reads crew_mask, so the two can differ for the same
// vehicle.
u32 cocpits::get_report_crew_mask()
{
    const current_refs c = current();
    return c ? c.vehicle->alive_mask : 0;
}

unit* cocpits::get_vehicle_unit()
{
    const current_refs c = current();
    return c ? c.vehicle->unit : nullptr;
}

// current_place is used as an index without a test, so whatever sets it has to keep it within the
// crew array.
unit* cocpits::get_crew_member()
{
    const current_refs c = current();
    return c ? c.vehicle->crew[c.vehicle->current_place] : nullptr;
}

u32 cocpits::get_view_kind_mask()
{
    const current_refs c = current();
    return c ? c.place_desc->view_kind_mask : 0;
}

bool cocpits::is_optics_on()
{
    const current_refs c = current();
    return c && c.place->optics_on;
}

u32 cocpits::get_view_count()
{
    const current_refs c = current();
    return c ? view_count(*c.place) : 0;
}

i32 cocpits::get_view_sight_id()
{
    const current_refs c = current();
    return c ? view_sight_id(*c.place) : -1;
}

void cocpits::set_mission_time(float seconds)
{
    m_.mission_time = seconds;
}

u32 cocpits::get_interf_mask()
{
    const current_refs c = current();
    return c ? c.place_desc->interf_mask : 0;
}

// With gunner set the answer comes from place 1, wherever the player sits; otherwise it comes from
// his present place. The value is an index of the selected ammunition, and -1 also stands for no
// current vehicle.
i32 cocpits::get_place_state(u8 gunner)
{
    const current_refs c = current();
    if (!c)
        return -1;
    return (gunner ? c.vehicle->places[1] : *c.place).current_ammo;
}

bool cocpits::get_commander_override()
{
    const current_refs c = current();
    return c && c.vehicle->commander_override;
}

void cocpits::set_gunner_override(u8 on)
{
    if (const current_refs c = current())
        cockpit::set_gunner_override(c.vehicle, on);
}

bool cocpits::get_gunner_override()
{
    const current_refs c = current();
    return c && c.vehicle->gunner_override;
}

u32 cocpits::get_range_estimate()
{
    const current_refs c = current();
    return c ? c.vehicle->range_estimate : 0;
}

u32 cocpits::get_aim_mode()
{
    const current_refs c = current();
    return c ? c.vehicle->aim_mode : 0;
}

// The caller gets an untyped pointer to a cocpit_desc_body, or null, and has to cast it back to
// that type.
const void* cocpits::get_cocpit_desc()
{
    return current_desc();
}

void cocpits::set_game_mode(i32 mode)
{
    m_.game_mode = static_cast<u32>(mode);
}

// The stored number is signed, so a reticle of -1 comes out as 0xFFFFFFFF.
u32 cocpits::get_binocular_reticle()
{
    const current_refs c = current();
    return c ? static_cast<u32>(c.vehicle->binocular_reticle) : none_u32;
}

// The pointer leads into the description itself and not to a copy, so a later "generate" makes it
// stale.
const float* cocpits::get_binocular_zoom()
{
    const cocpit_desc_body* desc = current_desc();
    return desc ? desc->binoc_zoom : nullptr;
}

// This is the same control value that push_range_and_aim hands to the unit as the range.
float cocpits::get_range_setting()
{
    const current_refs c = current();
    return c ? c.vehicle->control_values[control_value::range_setting] : 0.0f;
}

void cocpits::input_third_axis(float value)
{
    if (const current_refs c = current())
        cockpit::input_third_axis(c.vehicle, *c.desc, value);
}

void cocpits::reset_aim()
{
    if (const current_refs c = current())
        cockpit::reset_aim(c.vehicle);
}

float cocpits::get_camera_up_w()
{
    const current_refs c = current();
    return c ? c.place_desc->camera_up[3] : 0.0f;
}

u32 cocpits::get_change_count()
{
    return m_.change_count;
}

bool cocpits::is_free_look()
{
    const current_refs c = current();
    return c && c.vehicle->free_look;
}

bool cocpits::get_set_head_azim()
{
    const current_refs c = current();
    return c && c.place_desc->set_head_azim;
}

// The two bits are independent: a mouse_ctrl of 2 makes this false and get_mouse_ctrl_bit1 true,
// and 3 makes both true.
bool cocpits::get_mouse_ctrl_bit0()
{
    const current_refs c = current();
    return c && (c.place_desc->mouse_ctrl & 1u);
}

bool cocpits::get_mouse_ctrl_bit1()
{
    const current_refs c = current();
    return c && (c.place_desc->mouse_ctrl & 2u);
}

// The options are stored as given, with no current vehicle needed, so they stay in force when the
// player changes vehicles.
void cocpits::set_command_options(u8 show_markers, u8 group_orders, u32 a, u32 b)
{
    m_.show_markers = show_markers;
    m_.group_orders = group_orders;
    m_.command_option_a = a;
    m_.command_option_b = b;
}

bool cocpits::is_damage_report_running()
{
    const current_refs c = current();
    return c && cockpit::is_damage_report_running(*c.vehicle);
}

} // namespace cockpit
