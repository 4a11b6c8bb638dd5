#pragma once
// i_cocpits: the inside view of the player's tanks, object "i_cocpits":"cocpits". For each player
// vehicle it keeps the cockpit meshes, the five crew places with their views, sights and
// periscopes, the devices, instruments, lamps and animations, and saves all of it with the game.
// "Current" below means the current vehicle, its current crew place and that place's description.
// Operations that need a current vehicle do nothing and give a neutral result without one.
// Inputs take (value, step): step 0 sets a rate that the control tick integrates, any other step
// applies one increment at once.
#include "api/cockpit/desc.h"
#include "core/object.h"

class unit;

class i_cocpits : public base::i_object {
public:
    using base::i_object::i_object;

    // Vehicles and crew places.
    virtual u32 get_vehicle_count() = 0;
    virtual void set_current_vehicle(u32 index) = 0;
    virtual u32 get_default_place() = 0;
    virtual void set_crew_place(i32 place) = 0;
    virtual i32 get_crew_place() = 0;
    virtual u32 get_crew_mask() = 0;        // bit p: place p is manned
    virtual u32 get_report_crew_mask() = 0; // bit p: place p's crew member is alive
    virtual unit* get_vehicle_unit() = 0;
    virtual unit* get_crew_member() = 0;
    virtual i32 get_crew_id(u32 place) = 0; // place > 4: the current place
    virtual u32 get_view_kind_mask() = 0;
    virtual u32 get_current_device() = 0;
    virtual bool is_crew_out() = 0;
    virtual bool is_optic_view() = 0;
    virtual bool is_turret_off_axis() = 0;
    virtual void set_crew_out(i32 out) = 0;
    virtual bool is_optics_on() = 0;
    virtual void set_optics_on(u8 on) = 0;

    // Head and views.
    virtual void update_eye_matrix() = 0;
    virtual float get_device_param() = 0;
    virtual i32 get_device_param_id() = 0;
    virtual void set_head_look(const float* xy, u8 relative) = 0;
    virtual float get_bearing(const float* direction) = 0; // relative to the vehicle
    virtual void next_view() = 0;
    virtual void prev_view() = 0;
    virtual u32 get_view_count() = 0;
    virtual i32 get_view_sight_id() = 0;

    // Sights and reticles.
    virtual i32* get_view_record() = 0; // reticle and item meshes; null without a sight
    virtual i32 get_view_mesh() = 0;
    virtual void apply_sight_value(const float* matrix) = 0;
    virtual void get_reticle_colors(u32* colour, u32* second, u8* lit) = 0;
    virtual i32 get_device_sight_id() = 0;
    virtual void set_reticle_step(u32 step) = 0;
    virtual u32 get_view_item() = 0;
    virtual void set_alt_reticle(u8 on) = 0;
    virtual void set_illumination(u8 on) = 0;
    virtual void change_zoom(float delta) = 0; // zoom within 0..1
    virtual float get_magnification() = 0;
    virtual float get_fov(float* magnification_out) = 0;
    virtual bool has_illumination() = 0;
    virtual bool has_alt_reticle() = 0;
    virtual bool has_variable_zoom() = 0;
    virtual bool is_illumination_on() = 0;
    virtual bool has_lit_reticle() = 0;
    virtual bool is_alt_reticle_on() = 0;
    virtual void turn_sight_element(float input) = 0;
    virtual float get_view_param() = 0;
    virtual void set_mission_time(float seconds) = 0;
    virtual u32 get_interf_mask() = 0;

    // Ammunition and weapons of a place: gunner set = the gunner's place, else the current one.
    virtual i32 get_place_state_value(u32 i, u8 gunner) = 0; // alternate entry when its bit is set
    virtual i32 get_place_state_condition(u32 i, u8 gunner) = 0;
    virtual i32 get_place_value(u32 i, u8 gunner) = 0;
    virtual void set_place_state_bit(u32 i, u8 gunner, u8 on) = 0;
    virtual bool test_place_state_bit(u32 i, u8 gunner) = 0;
    virtual i32 get_place_current_value(u8 gunner) = 0;
    virtual void set_place_state(u32 i, u8 gunner) = 0;
    virtual i32 get_place_state(u8 gunner) = 0;  // -1 = none selected
    virtual i32 take_place_event(u8 gunner) = 0; // the pending value, then -1
    virtual void set_commander_override(u8 on) = 0;
    virtual bool get_commander_override() = 0;
    virtual void set_gunner_override(u8 on) = 0; // also clears the range estimate
    virtual bool get_gunner_override() = 0;
    virtual u32 get_range_estimate() = 0;    // metres
    virtual void set_aim_mode(i32 mode) = 0; // 0..2
    virtual u32 get_aim_mode() = 0;
    virtual const void* get_cocpit_desc() = 0; // the current cocpit_desc_body
    virtual void input_pitch(float value, u8 step) = 0;
    // vehicle -1 = the current one; point must not be null.
    virtual bool play_anim(const char* name, i32 vehicle, u8 stop, const float* point) = 0;
    virtual void set_game_mode(i32 mode) = 0;
    virtual void on_vehicle_hit(const float* point, u32 kind) = 0;
    virtual void on_crew_hit(unit* crew_member) = 0;
    virtual u32 get_binocular_reticle() = 0;
    virtual const float* get_binocular_zoom() = 0;
    virtual void center_head() = 0;
    virtual void input_yaw(float value, u8 step) = 0;
    virtual void input_range(float value, u8 step) = 0;
    virtual float get_range_setting() = 0;
    virtual void input_aim(float value, u8 step) = 0;
    virtual void input_third_axis(float value) = 0;
    virtual void reset_aim() = 0;
    virtual cocpit_device* get_view_device(u32 slot) = 0; // slot 5 or more: the current one
    virtual u32 get_view_index() = 0;
    virtual void select_view(i32 slot, u8 operate) = 0;
    virtual void enter_view(u8 enter) = 0;
    virtual float get_camera_up_w() = 0;
    virtual bool can_act() = 0;
    virtual bool has_linked_crew() = 0;
    // Grows with every switch of vehicle, crew place, hatch or alternate ammunition, and when the
    // current crew member becomes able or unable to act; view, sight and optics changes do not count.
    virtual u32 get_change_count() = 0;
    virtual void set_free_look(u8 on) = 0;
    virtual bool is_free_look() = 0;
    virtual bool get_set_head_azim() = 0;
    virtual bool get_mouse_ctrl_bit0() = 0;
    virtual bool get_mouse_ctrl_bit1() = 0;

    // Orders, reports and radio.
    virtual bool designate_point() = 0;
    virtual bool designate_target() = 0;
    virtual void set_command_options(u8 show_markers, u8 group_orders, u32 a, u32 b) = 0;
    virtual void start_damage_report(u8 start) = 0;
    virtual bool is_damage_report_running() = 0;
    virtual void say_distance(u32 metres, const char* speaker, u8 radio, const char* prefix) = 0;
    virtual void say_direction(u32 mils, const char* speaker, u8 left, u8 radio, const char* prefix) = 0;
    virtual void say_target_type(unit* target, const char* speaker, u8 radio, const char* prefix) = 0;
    virtual const char* get_speaker(i32 place) = 0; // -1 = current; "" when it cannot speak
    virtual void on_unit_hit(unit* shooter, unit* hit_unit, u8 first_kind, u8 second_kind) = 0;
    virtual void radio_event(unit* from, i32 event) = 0; // 0..6
    virtual void radio_target_report(unit* target, u32 reporter_id) = 0;
    virtual void fire_correction(base::i_object* shot, u32 extra, u32 code) = 0; // code 0..11
    virtual bool is_in_spotted_list(unit* u) = 0;
    virtual bool is_in_group_list(u32 unit_id) = 0;
    virtual void set_help(u8 on) = 0;
};
