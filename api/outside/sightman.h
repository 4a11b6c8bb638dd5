#pragma once
// i_sightman: the game's sight descriptions, linked as "i_sightman":"sightman". A sight record
// stays valid while the sight manager lives.
#include <cstddef>

#include "core/object.h"

inline constexpr u32 sight_item_names = 3;

struct sight_record {
    u8 reserved_0[64];
    u32 kind; // 1: the last sight of its list is the selected one at first
    u8 reserved_68[8];
    float min_magnification;  // at zoom 0
    float max_magnification;  // at zoom 1
    float zoom_rate;          // per unit of zoom input
    float estimate_spread[2]; // range-estimate spread of a poor and of a precise observer
    u8 reserved_96[16];
    float element_min; // the turning element's travel
    float element_max;
    float element_rate; // per unit of input
    float reticle_scale;
    u8 reserved_128[16];
    const char* reticle_names[4];
    const char* item_names[sight_item_names]; // the meshes of reticle steps 1..3
    u32 item_count;
    u32 reserved_176;
    u32 colour;         // the reticle colour
    u32 second;         // the second colour
    u32 lit_colour;     // alpha 0: the sight has no lit reticle
    u32 alt_second;     // the alternate second colour
    float fov;          // radians
    u8 element_rotates; // else the element moves vertically
    u8 reserved_201;
    u8 blinks; // the sight takes the blink bit of the sight data
    u8 reserved_203;
};

#if defined(__i386__)
static_assert(offsetof(sight_record, kind) == 0x40 && offsetof(sight_record, min_magnification) == 0x4C &&
              offsetof(sight_record, zoom_rate) == 0x54 && offsetof(sight_record, element_min) == 0x70 &&
              offsetof(sight_record, reticle_scale) == 0x7C && offsetof(sight_record, reticle_names) == 0x90 &&
              offsetof(sight_record, item_names) == 0xA0 && offsetof(sight_record, item_count) == 0xAC &&
              offsetof(sight_record, colour) == 0xB4 && offsetof(sight_record, alt_second) == 0xC0 &&
              offsetof(sight_record, fov) == 0xC4 && offsetof(sight_record, element_rotates) == 0xC8 &&
              offsetof(sight_record, blinks) == 0xCA);
#endif

class i_sightman : public base::i_object {
public:
    using base::i_object::i_object;

    // Null for an id that names no sight.
    virtual const sight_record* get_sight(i32 sight_id) = 0;
    // 0..1: how far the sight's view is faded.
    virtual float get_fade(i32 sight_id) = 0;
};
