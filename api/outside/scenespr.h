#pragma once
// i_scenespr: the game's scene sprites, linked as "i_scenespr":"scenespr".
#include "core/object.h"

// How a sprite is made.
struct sprite_desc {
    float a[4] = {};
    float b[4] = {};
    i32 c = -1;
    float d = 0.0f, e = 1.0f, f = 1.0f;
    u32 g = 0;
};

class i_scenespr : public base::i_object {
public:
    using base::i_object::i_object;

    // The id of a sprite set loaded from a sprite bank, -1 when it cannot be loaded.
    virtual i32 load_bank(const char* path, u32 flags) = 0;
    virtual void set_set_params(i32 set, const float* matrix, i32 a, float b, float c) = 0;
    virtual void set_set_matrix(i32 set, const float* matrix) = 0;
    // The id of a sprite of that name in the set, -1 when there is none.
    virtual i32 create_sprite(i32 set, const char* name, const sprite_desc* desc, u32 flags) = 0;
    // Brings the set's sprites up to date, then draws them.
    virtual void update_set(i32 set) = 0;
    virtual void draw_set(i32 set) = 0;
    virtual void show_sprite(i32 set, i32 sprite, u8 shown) = 0;
    // rect: x, y (pixels from the screen centre), depth and a fourth value.
    virtual void set_sprite_rect(i32 set, i32 sprite, const float* rect) = 0;
    virtual void set_sprite_alpha(i32 set, i32 sprite, u32 argb) = 0;
    virtual void set_sprite_param(i32 set, i32 sprite, float size) = 0;
};
