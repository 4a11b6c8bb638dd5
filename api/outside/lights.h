#pragma once
// i_lights: the game's lights, linked as "i_lights":"lights".
#include <cstddef>

#include "core/object.h"

namespace light_kinds {
inline constexpr u32 point = 0, spot = 1, interior = 3; // first kind word
inline constexpr u32 second_plain = 0, second_4 = 4;    // second kind word
} // namespace light_kinds

// A light as it is created and as the light manager keeps it (200 bytes, no pointers).
struct light_desc {
    float reserved_0[4] = {};
    float reserved_16[4] = {};
    float direction[4] = {};
    float reserved_48[8] = {};
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    u32 kind = light_kinds::point;
    u32 kind2 = light_kinds::second_plain;
    u32 reserved_152 = 0;
    u32 colours[4] = {}; // ARGB; the first is a lamp's colour
    float range = 0.0f;
    float value_176 = -1.0f; // the f32 after the range; an own light sets it
    float reserved_180 = 1.0f;
    float reserved_184 = 0.0f;
    float reserved_188 = 0.0f;
    float reserved_192 = -1.0f;
    float reserved_196 = 0.0f;
};
static_assert(sizeof(light_desc) == 200 && offsetof(light_desc, matrix) == 80 && offsetof(light_desc, kind) == 144 &&
              offsetof(light_desc, colours) == 156 && offsetof(light_desc, range) == 172);

class i_lights : public base::i_object {
public:
    using base::i_object::i_object;

    // The light id; the manager copies desc.
    virtual i32 create_light(const light_desc* desc, float a, u32 b, u32 c) = 0;
    // directions: count f32[4] vectors.
    virtual void set_directions(i32 light, const float (*directions)[4], u32 count) = 0;
    virtual void set_enabled(i32 light, u8 on) = 0;
    // The position and direction of a light (four floats each, w ignored).
    virtual void set_light_direction(i32 light, const float* direction) = 0;
    virtual void set_light_position(i32 light, const float* position) = 0;
    virtual void set_color(i32 light, u32 argb) = 0;
    virtual void set_light_matrix(i32 light, const float* matrix) = 0;
    virtual void set_range(i32 light, float range) = 0;
    // A spot light's cone: the tangent of its angle and the angle in radians.
    virtual void set_light_cone(i32 light, float tangent, float angle) = 0;
    // The light as the manager keeps it, writable; null for an id that names no light.
    virtual light_desc* get_light(i32 light) = 0;
    // The light that travels with the camera, in a mode (2 = the cockpit view), and back.
    virtual void set_camera_light(u32 mode) = 0;
    virtual void reset_camera_light(u32 mode) = 0;
};
