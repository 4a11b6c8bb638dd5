#pragma once
// Turning recorded line commands into batches of segment ends and triangle corners, and segments
// into screen-facing quads: plain functions, no device.
#include "api/render/lines.h"
#include "core/maths.h"

namespace lines {

enum class cmd_kind : u32 {
    colour = 0,
    pen_colour = 1,
    width = 2, // value = half width
    angle_step = 3,
    transform = 4, // flag_a = projective
    pointed = 5,
    depth_test = 6, // flag_a
    line = 7,       // p1 -> p2, flag_c = clip
    rectangle = 8,  // corners p1, p2
    sector = 9,     // centre p0, arm ends p1, p2, flag_b = in the x-y plane
    circle = 10,    // centre p0, value = radius
    triangle = 11,  // p1, p2, p0
    fill_colour = 12,
};

struct s_line_cmd {
    float matrix[16];
    float p0[4], p1[4], p2[4];
    u32 colour;
    float value;
    cmd_kind kind;
    bool flag_a, flag_b, flag_c;
};

inline constexpr float default_half_width = 0.005f;
inline constexpr float default_angle_step = 0.08726646f; // 5 degrees
// Circles and arcs never take more segments than this, whatever the angle step.
inline constexpr u32 max_arc_segments = 8192;

struct s_build_state {
    u32 line_colour = 0;
    u32 pen_colour = 0; // 0: none, the figure takes the line colour
    u32 fill_colour = 0;
    float half_width = default_half_width;
    float angle_step = default_angle_step;
    base::mat4 transform = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    bool projective = false;
    bool pointed = false;
    bool depth_test = false;
    float aspect = 1.0f;
};

// Segments of an arc of angle radians at step radians a segment: the step rounded half away from
// zero, within max_arc_segments; a step that is not positive takes the default.
u32 arc_segments(float angle, float step);

// Replays cmds into the two batches, changing state as the state commands say.
void build_batches(const s_line_cmd* cmds, u32 count, s_build_state* state, line_batch* segments,
                   line_batch* triangles);

// What the effect reads of a vertex; 32 bytes, the last 12 unused.
struct s_line_vertex {
    float position[4];
    u32 colour;
    u32 unused[3];
};
static_assert(sizeof(s_line_vertex) == 32);

// The quad of segment s -> e, widened across its direction in x and y (y scaled by aspect).
// False for a segment without length (below 1e-05 in space, or in x and y).
bool segment_quad(const s_line_element& s, const s_line_element& e, float aspect, s_line_vertex out[4]);

} // namespace lines
