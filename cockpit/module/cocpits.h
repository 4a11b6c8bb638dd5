#pragma once
// The cockpit object behind i_cocpits: links, messages and members, and a thin front over the
// rules of the other cockpit folders. Its operation bodies live in several files, by area:
//   cocpits.cpp          creation, messages, generate, save and load, help, the small getters
//   cocpits_places.cpp   vehicle switching, crew places, ammunition entries, hits
//   cocpits_views.cpp    views, devices, head look, eye matrix, inputs, aim mode
//   cocpits_sights.cpp   the selected sight: reticles, colours, zoom, turning element
//   cocpits_scene.cpp    animations, the view update, the render passes and markers, instruments
//   cocpits_reports.cpp  the control tick, crew reports, radio, designations, fire corrections
#include <vector>

#include "api/cockpit/cocpits.h"
#include "cockpit/animation/key_sounds.h"
#include "cockpit/description/desc_table.h"
#include "cockpit/state/mesh_node_table.h"
#include "cockpit/vehicle/members.h"
#include "cockpit/vehicle/current.h"
#include "cockpit/vehicle/vehicle.h"

class i_addins;
class i_animch;
class i_audioman;
class i_camera;
class i_coldet;
class i_cursor;
class i_defglobal;
class i_deflocal;
class i_defrender;
class i_divisions;
class i_env;
class i_fader;
class i_formation;
class i_gamespec;
class i_gobjects;
class i_helper;
class i_landbase;
class i_landmarks;
class i_lights;
class i_mapeff;
class i_meshbase;
class i_redef;
class i_render;
class i_scenecplx;
class i_scenespr;
class i_select;
class i_sides;
class i_sighteff;
class i_sightman;
class i_statistic;
class i_subs;
class i_target;
class i_weatherman;
struct sight_record;

namespace cockpit {

class cocpits final : public i_cocpits {
public:
    explicit cocpits(base::h_mes_objdesc* desc);
    ~cocpits() override;

    const s_state_field* get_state_layout(u32* count) override;

    // Vehicles and crew places (cocpits.cpp, cocpits_places.cpp).
    u32 get_vehicle_count() override;
    void set_current_vehicle(u32 index) override;
    u32 get_default_place() override;
    void set_crew_place(i32 place) override;
    i32 get_crew_place() override;
    u32 get_crew_mask() override;
    u32 get_report_crew_mask() override;
    unit* get_vehicle_unit() override;
    unit* get_crew_member() override;
    i32 get_crew_id(u32 place) override;
    u32 get_view_kind_mask() override;
    u32 get_current_device() override;
    bool is_crew_out() override;
    bool is_optic_view() override;
    bool is_turret_off_axis() override;
    void set_crew_out(i32 out) override;
    bool is_optics_on() override;
    void set_optics_on(u8 on) override;

    // Head and views (cocpits_views.cpp).
    void update_eye_matrix() override;
    float get_device_param() override;
    i32 get_device_param_id() override;
    void set_head_look(const float* xy, u8 relative) override;
    float get_bearing(const float* direction) override;
    void next_view() override;
    void prev_view() override;
    u32 get_view_count() override;
    i32 get_view_sight_id() override;

    // The selected sight (cocpits_sights.cpp).
    i32* get_view_record() override;
    i32 get_view_mesh() override;
    void apply_sight_value(const float* matrix) override;
    void get_reticle_colors(u32* colour, u32* second, u8* lit) override;
    i32 get_device_sight_id() override;
    void set_reticle_step(u32 step) override;
    u32 get_view_item() override;
    void set_alt_reticle(u8 on) override;
    void set_illumination(u8 on) override;
    void change_zoom(float delta) override;
    float get_magnification() override;
    float get_fov(float* magnification_out) override;
    bool has_illumination() override;
    bool has_alt_reticle() override;
    bool has_variable_zoom() override;
    bool is_illumination_on() override;
    bool has_lit_reticle() override;
    bool is_alt_reticle_on() override;
    void turn_sight_element(float input) override;
    float get_view_param() override;
    void set_mission_time(float seconds) override;
    u32 get_interf_mask() override;

    // Ammunition, overrides and hits (cocpits_places.cpp).
    i32 get_place_state_value(u32 i, u8 gunner) override;
    i32 get_place_state_condition(u32 i, u8 gunner) override;
    i32 get_place_value(u32 i, u8 gunner) override;
    void set_place_state_bit(u32 i, u8 gunner, u8 on) override;
    bool test_place_state_bit(u32 i, u8 gunner) override;
    i32 get_place_current_value(u8 gunner) override;
    void set_place_state(u32 i, u8 gunner) override;
    i32 get_place_state(u8 gunner) override;
    i32 take_place_event(u8 gunner) override;
    void set_commander_override(u8 on) override;
    bool get_commander_override() override;
    void set_gunner_override(u8 on) override;
    bool get_gunner_override() override;
    u32 get_range_estimate() override;
    void set_aim_mode(i32 mode) override;
    u32 get_aim_mode() override;
    const void* get_cocpit_desc() override;
    void input_pitch(float value, u8 step) override;
    bool play_anim(const char* name, i32 vehicle, u8 stop, const float* point) override; // scene
    void set_game_mode(i32 mode) override;
    void on_vehicle_hit(const float* point, u32 kind) override;
    void on_crew_hit(unit* crew_member) override;
    u32 get_binocular_reticle() override;
    const float* get_binocular_zoom() override;
    void center_head() override;
    void input_yaw(float value, u8 step) override;
    void input_range(float value, u8 step) override;
    float get_range_setting() override;
    void input_aim(float value, u8 step) override;
    void input_third_axis(float value) override;
    void reset_aim() override;
    cocpit_device* get_view_device(u32 slot) override;
    u32 get_view_index() override;
    void select_view(i32 slot, u8 operate) override;
    void enter_view(u8 enter) override;
    float get_camera_up_w() override;
    bool can_act() override;
    bool has_linked_crew() override;
    u32 get_change_count() override;
    void set_free_look(u8 on) override;
    bool is_free_look() override;
    bool get_set_head_azim() override;
    bool get_mouse_ctrl_bit0() override;
    bool get_mouse_ctrl_bit1() override;

    // Orders, reports and radio (cocpits_reports.cpp, apart from the getters).
    bool designate_point() override;
    bool designate_target() override;
    void set_command_options(u8 show_markers, u8 group_orders, u32 a, u32 b) override;
    void start_damage_report(u8 start) override;
    bool is_damage_report_running() override;
    void say_distance(u32 metres, const char* speaker, u8 radio, const char* prefix) override;
    void say_direction(u32 mils, const char* speaker, u8 left, u8 radio, const char* prefix) override;
    void say_target_type(unit* target, const char* speaker, u8 radio, const char* prefix) override;
    const char* get_speaker(i32 place) override;
    void on_unit_hit(unit* shooter, unit* hit_unit, u8 first_kind, u8 second_kind) override;
    void radio_event(unit* from, i32 event) override;
    void radio_target_report(unit* target, u32 reporter_id) override;
    void fire_correction(base::i_object* shot, u32 extra, u32 code) override;
    bool is_in_spotted_list(unit* u) override;
    bool is_in_group_list(u32 unit_id) override;
    void set_help(u8 on) override;

    // Steps shared between the files.

    // "generate", "save" and "load" (cocpits.cpp).
    void generate();
    void write_state(std::vector<char>* out);
    void read_state(base::h_state_buf* in);
    // The current vehicle, its place and their descriptions; all null without a current vehicle.
    current_refs current() { return find_current(&vehicles_, &descs_, m_.current_vehicle); }
    // The description body of v, null without one.
    cocpit_desc_body* desc_of(const cocpit_vehicle& v);
    // The description body of the current vehicle, null without one.
    cocpit_desc_body* current_desc() { return current().desc; }
    // The next value in [0, 1) of the cockpit's own generator.
    float draw();
    void refresh_help();
    // Clears every announced topic and announces those of the present place again, after the
    // vehicle or the whole state changed under the help.
    void renew_help();
    // Gun controls of an aim mode: 1 the normal set, 2 the full set, others none (views file).
    void add_gun_controls(u32 aim_mode);
    void remove_gun_controls(u32 aim_mode);
    // The fade from black of every change of view, sight, optics or free look.
    void fade_for_change();
    // The current view's device, null without one.
    cocpit_device* current_device_record();

    // Places (places file).
    // Unbinds the current vehicle, fades and binds the vehicle of index; any other index leaves none.
    void switch_vehicle(u32 index);
    void bind_vehicle(cocpit_vehicle* v);
    void unbind_vehicle(cocpit_vehicle* v);
    void bind_group(cocpit_vehicle* v, bool bind);
    // The gunner's place with gunner set, else the current place; null without a current vehicle.
    cocpit_place* place_or_gunner(u8 gunner);

    // Views (views file).
    void operate_view_device(u32 slot);
    void step_view(i32 step);
    void switch_controls(const char* const* names, u32 count, bool on);

    // The selected sight of the current place (sights file): view null when the selection lies
    // outside its list, record null when the view has no sight.
    struct selected_sight {
        current_refs current;
        cocpit_view* view = nullptr;
        const sight_record* record = nullptr;
    };
    selected_sight sight();

    // Animations, scene and instruments (cocpits_scene.cpp).
    void setup_animations(cocpit_vehicle* v);
    void tick_animations(cocpit_vehicle* v, float dt, bool current);
    // The bind steps that set the cockpit from the vehicle: node links once, lamps from the unit's
    // state block, the range and aim inputs handed to the unit.
    void apply_node_links(cocpit_vehicle* v);
    void set_lamps_from_state(cocpit_vehicle* v);
    void push_range_and_aim(cocpit_vehicle* v);
    void update_view();
    void update_markers(float dt);
    void cockpit_pass(u32 pass);
    void camera_pass();

    // The control tick (cocpits_reports.cpp).
    void control_tick(float dt);

    // Links, in the order of the link table.
    i_scenecplx* scenecplx_ = nullptr;
    i_camera* camera_ = nullptr;
    i_divisions* divisions_ = nullptr;
    i_gobjects* gobjects_ = nullptr;
    i_sightman* sightman_ = nullptr;
    i_meshbase* meshbase_ = nullptr;
    i_addins* addins_ = nullptr;
    i_audioman* audioman_ = nullptr;
    i_defrender* defrender_ = nullptr;
    i_lights* lights_ = nullptr;
    i_defglobal* defglobal_ = nullptr;
    i_redef* redef_ = nullptr;
    i_animch* animch_ = nullptr;
    i_fader* fader_ = nullptr;
    i_weatherman* weatherman_ = nullptr;
    i_coldet* coldet_ = nullptr;
    i_sides* sides_ = nullptr;
    i_render* render_ = nullptr;
    i_cursor* cursor_ = nullptr;
    i_scenespr* scenespr_ = nullptr;
    i_landbase* landbase_ = nullptr;
    i_formation* formation_ = nullptr;
    i_target* target_ = nullptr;
    i_gamespec* gamespec_ = nullptr;
    i_subs* subs_ = nullptr;
    i_statistic* statistic_ = nullptr;
    i_select* select_ = nullptr;
    i_mapeff* mapeff_ = nullptr;
    i_landmarks* landmarks_ = nullptr;
    i_deflocal* deflocal_ = nullptr; // optional
    i_env* env_ = nullptr;
    i_helper* helper_ = nullptr; // optional
    i_sighteff* sighteff_ = nullptr;

    cockpit_members m_;
    desc_table descs_;                     // sorted by name
    std::vector<cocpit_vehicle> vehicles_; // one per player vehicle
    key_sounds key_sounds_;                // the sounds that the descriptions' animation keys name
    mesh_node_table mesh_nodes_;           // of the meshes made at "generate", for loading

private:
    // Where the player sat when a "generate" began: the vehicle's unit and his place.
    struct seat {
        unit* vehicle = nullptr;
        i32 place = -1;
    };
    // Unbinds the current vehicle, which leaves none current.
    seat leave_vehicle_for_rebuild();
    // Binds the rebuilt record of the player's vehicle again, at his place when it is still
    // manned; without one no vehicle stays current.
    void return_after_rebuild(const seat& player);

    void on_generate(base::h_message* msg);
    void on_ctrl_tick(base::h_message* msg); // reports
    void on_render_z(base::h_message* msg);  // scene
    void on_render_l(base::h_message* msg);  // scene
    void on_render_c(base::h_message* msg);  // scene
    void on_gamemode(base::h_message* msg);  // reports
    void on_save(base::h_message* msg);
    void on_load(base::h_message* msg);

    s_state_field layout_[member_region_count];
};

} // namespace cockpit
