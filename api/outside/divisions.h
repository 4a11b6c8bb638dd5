#pragma once
// i_divisions: the game's divisions and units, linked as "i_divisions":"divisions". The lists it
// hands out stay valid until its next call.
#include <cstddef>

#include "core/object.h"

class unit;

// One vehicle of the player.
struct player_unit_entry {
    u32 reserved[2];
    unit* vehicle;
    const char* cockpit_type; // may be null or empty: the vehicle has no cockpit
};

struct player_unit_list {
    u32 reserved;
    const player_unit_entry* entries;
    u32 count;
};

// The units of one group.
struct unit_group {
    u32 reserved;
    unit* const* units;
    u32 count;
};

// A unit's record in its division.
struct division_unit_record {
    u8 reserved_0[368];
    const char* name;
    u8 reserved_372[88];
    unit* units[2]; // the unit's vehicle or itself, and a second unit
    u8 reserved_468[48];
    char title[32]; // a rank, or empty
};

#if defined(__i386__)
static_assert(offsetof(division_unit_record, name) == 368 && offsetof(division_unit_record, units) == 460 &&
              offsetof(division_unit_record, title) == 516);
static_assert(sizeof(player_unit_entry) == 16 && offsetof(player_unit_entry, vehicle) == 8 &&
              offsetof(player_unit_entry, cockpit_type) == 12);
static_assert(offsetof(player_unit_list, count) == 8 && offsetof(unit_group, count) == 8);
#endif

class i_divisions : public base::i_object {
public:
    using base::i_object::i_object;

    virtual const player_unit_list* get_player_units() = 0;
    // The group of the unit; whole set: the whole group rather than the unit's own part.
    virtual const unit_group* get_group(u32 unit_id, u32 whole, u32 reserved) = 0;
    // Null for an id that names no unit.
    virtual const division_unit_record* get_unit_record(u32 unit_id) = 0;
    virtual void set_viewed_unit(u32 unit_id) = 0;
};
