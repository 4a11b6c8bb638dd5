#pragma once
// unit: a vehicle or a crew member of the game's unit modules, as the cockpit calls it. Units are
// engine objects handed out by i_divisions and by other units; saved games name them by their
// creation index. The records below are owned by the unit and stay valid while it lives.
#include <cstddef>

#include "core/array.h"
#include "core/object.h"

// The unit's bounding record; the extents are half sizes along the unit's own axes.
struct unit_bounds {
    float centre[4];
    float extents[3];
    float reserved;
};
static_assert(offsetof(unit_bounds, extents) == 16 && sizeof(unit_bounds) == 32);

// The unit's type record.
struct unit_type {
    u8 reserved_0[56];
    u32 type_code;
    u32 side_id;
    u8 reserved_64[12];
    float crew_values[4]; // a crew member's skills; the third is his condition (1 fit .. 0 dead)
    i32 own_mesh;         // the vehicle's own mesh instance in the mesh manager
};
static_assert(offsetof(unit_type, type_code) == 56 && offsetof(unit_type, side_id) == 60 &&
              offsetof(unit_type, own_mesh) == 92);

namespace crew_flags {
inline constexpr u32 commands_hatch = 0x20; // the member may leave through a hatch of his own
}

// Crew roles as the unit reports them; the cockpit maps them to its five places.
namespace crew_roles {
inline constexpr u32 driver = 0, loader = 1, gunner = 2, commander = 4, radioman = 6;
}

// One crew record of a vehicle, by crew record index.
struct unit_crew_record {
    u8 reserved_0[32];
    u32 flags; // crew_flags
    u32 role;  // crew_roles
    u8 reserved_40[52];
    i32 hatch;          // -1 = the member has no hatch
    float out_progress; // 0 inside .. 1 out of the hatch
    u8 reserved_100[16];
    u8 moving_out; // the hatch movement goes out
    u8 reserved_117[11];
};
static_assert(offsetof(unit_crew_record, flags) == 32 && offsetof(unit_crew_record, role) == 36 &&
              offsetof(unit_crew_record, hatch) == 92 && offsetof(unit_crew_record, out_progress) == 96 &&
              offsetof(unit_crew_record, moving_out) == 116);

// One weapon of a crew member.
struct unit_weapon {
    char name[64];
    char ammo_name[64]; // the ammunition type it fires
    float speed;        // muzzle speed
    u8 reserved_132[20];
    i32 value;
    u8 reserved_156[8];
    i32 state; // -1 = none loaded
};
static_assert(offsetof(unit_weapon, value) == 152 && offsetof(unit_weapon, state) == 164);

// One ammunition type of a vehicle.
struct unit_ammo_type {
    char name[64];
    char paired_name[64]; // the ammunition name that the firing weapon names
    float values[2];
};

// The vehicle's running state, read once per control tick.
struct unit_state_block {
    u32 reserved_0[7];
    u32 gear;
    float temperature_a;
    float temperature_b;
    u32 reserved_10[2];
    float head_base[4];
    float head_extra;
    float voltage;
    u32 reserved_18;
    float heading; // radians
    float fuel;
    u32 switches; // 0x01 fire control, 0x02 and 0x04 stabiliser, 0x40 engine, 0x80 lights
    u32 flags;    // 0x8000 engine danger, 0x10000000 rangefinder lost
    float heater_temperature;
    u8 power; // lamps may light
    u8 lamp_rip;
    u8 lamp_rad;
    u8 reserved_99;
};
static_assert(offsetof(unit_state_block, gear) == 7 * 4 && offsetof(unit_state_block, head_base) == 12 * 4 &&
              offsetof(unit_state_block, heading) == 19 * 4 && offsetof(unit_state_block, switches) == 21 * 4 &&
              offsetof(unit_state_block, heater_temperature) == 23 * 4 && offsetof(unit_state_block, power) == 96 &&
              offsetof(unit_state_block, lamp_rad) == 98);

namespace unit_switches {
inline constexpr u32 engine = 0, lights = 1, fire_control = 7, stabiliser = 8, aim_mode = 20;
}

class unit : public base::i_object {
public:
    using base::i_object::i_object;

    virtual const unit_bounds* get_bounds(u32 index) = 0;
    virtual const float* get_right_axis() = 0;
    virtual const float* get_forward_axis() = 0;
    virtual const float* get_orientation() = 0;
    virtual const float* get_position() = 0;
    // out = the velocity of the unit's body at point.
    virtual void get_velocity(const float* point, float* out) = 0;
    virtual bool is_designatable() = 0;
    virtual bool is_conscious() = 0;
    virtual bool is_vehicle() = 0;
    virtual bool is_aircraft() = 0;
    virtual const unit_type* get_type() = 0;
    // Null past the last crew record.
    virtual const unit_crew_record* get_crew_record(u32 index) = 0;
    virtual unit* get_crew_member(u32 index) = 0;
    // Alive above 0.0001.
    virtual float get_health() = 0;
    virtual u32 get_observer_id() = 0;
    virtual u32 get_id() = 0;
    virtual bool get_aimed_target(float* point, u8* flag, unit** aimed) = 0;
    virtual void get_body_matrix(float* out) = 0;
    virtual void set_player_bound(u8 bound) = 0;
    virtual void set_switch(u32 which, i32 value) = 0; // unit_switches
    virtual void set_control_mode(u32 mode) = 0;
    virtual void set_target(unit* target) = 0;
    virtual unit* get_target() = 0;
    virtual bool is_player_controlled() = 0;
    // The linked unit or null; its id goes to *id when id is given.
    virtual unit* get_linked(u32* id) = 0;
    virtual bool wants_hit_reaction() = 0;
    virtual const base::h_array<const unit_weapon*>* get_crew_weapons(u32 index) = 0;
    virtual const base::h_array<unit_ammo_type>* get_ammo_types() = 0;
    virtual void get_part_matrix(u32 part, float* out, u32 world, u32 a, u32 b) = 0;
    // The player takes that crew member; out starts its hatch movement.
    virtual void bind_crew_control(u32 index, u8 out) = 0;
    virtual void set_bind_factor(float factor) = 0;
    virtual void reset_crew_member(u32 a, u32 b) = 0;
    virtual void set_device_param(u32 value) = 0;
    virtual u32 get_device_param() = 0;
    virtual u32 get_anim_channel() = 0;
    virtual void release_crew_member(u8 value) = 0;
    virtual void set_crew_auto(u8 on) = 0;
    virtual void get_state_block(unit_state_block* out) = 0;
    virtual void set_sight_data(u32 index, i32 sight_key, const float* matrix, u32 value) = 0;
    // The sight id of the crew member's sight of that key, -1 when he has none.
    virtual i32 find_sight(u32 index, i32 sight_key) = 0;
    virtual void set_cockpit_index(i32 index) = 0; // -1 = none
    virtual float get_named_value(const char* name) = 0;
    virtual void set_range_input(float value) = 0; // -1 = none
    virtual void set_aim_input(float a, float b) = 0;
    virtual float get_turret_angle(u32 index) = 0; // radians
    // Head movement in the high 16 bits, gun movement in the low, each in 1/65535.
    virtual u32 get_rotation_fractions(u32 index) = 0;
    virtual bool can_leave_hatch(u32 index) = 0;
    virtual void set_area_limits(float min_x, float max_x, float min_z, float max_z) = 0;
    virtual void relink_crew(u32 id, u32 index) = 0;
};

// A unit counts as alive above this health.
inline constexpr float unit_alive_health = 0.0001f;
inline bool is_alive(unit* u)
{
    return u && u->get_health() > unit_alive_health;
}
