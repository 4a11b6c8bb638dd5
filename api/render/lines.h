#pragma once
// i_lines: wide lines, outlines and filled triangles, made by the module's factory as "i_lines".
// Callers record colours, widths, a transform and figures; commit builds two batches (segment ends
// and triangle corners) and draws them with the effect "sh_lines". take_batches hands the built
// batches to the caller, who can draw them again with draw_batches. Points are four floats (the
// fourth is not read); matrices are row-major with row vectors. A pen colour and a pointed end
// apply to the next figure only.
#include <d3dx9core.h>

#include "core/array.h"
#include "core/object.h"

class h_script_registry;

// One end of a segment or one corner of a triangle, after the transform.
struct s_line_element {
    float position[4];
    u32 colour1;
    u32 colour2;
    float half_width;
    bool pointed; // segment ends only: the line narrows to a point here
};

using line_batch = base::h_array<s_line_element>;

class i_lines : public base::i_object {
public:
    using base::i_object::i_object;

    ~i_lines() override = default;

    virtual void set_color(u32 argb) = 0;
    // The colour of the next figure's start (lines), centre (sectors) or outer edge (outlines).
    virtual void set_pen_color(u32 argb) = 0;
    // Full width in the transformed space.
    virtual void set_width(float width) = 0;
    // Radians per segment of circles and arcs; must be positive.
    virtual void set_angle_step(float radians) = 0;
    // projective: divide by w after the transform, and clip lines at z = 0 where asked.
    virtual void set_transform(const float m[16], bool projective) = 0;
    // The next line narrows to a point at its end.
    virtual void set_pointed_end() = 0;
    virtual void add_line(const float a[4], const float b[4], bool clip) = 0;
    // points holds count points of four floats; closed joins the last to the first.
    virtual void add_polyline(const float* points, u32 count, bool closed, bool clip) = 0;
    // Corners a and b in x and y, not transformed.
    virtual void add_rectangle(const float a[4], const float b[4]) = 0;
    // The arc from arm end b to arm end c around centre, with both radii; about the y axis, or in
    // the x-y plane when xy_plane.
    virtual void add_sector(const float centre[4], const float b[4], const float c[4], bool xy_plane) = 0;
    // In the x-z plane.
    virtual void add_circle(const float centre[4], float radius) = 0;
    virtual void add_filled_triangle(const float a[4], const float b[4], const float c[4]) = 0;
    virtual void set_depth_test(bool on) = 0;
    // Builds, draws (with m, or the identity for null) and forgets the recorded commands.
    virtual void commit(const float m[16]) = 0;
    // Builds and swaps the batches with the caller's arrays, which come back emptied next time.
    virtual void take_batches(line_batch& lines, line_batch& triangles) = 0;
    // limits and clip_lines (two lines of four floats) are passed to the effect when given.
    virtual void draw_batches(const line_batch& lines, const line_batch& triangles, const float m[16],
                              const float limits[4], const float clip_lines[2][4], bool triangles_first) = 0;
    // Null before "generate".
    virtual ID3DXLine* get_d3dx_line() = 0;
    // "commit_lines", "pen", "line", "polygon" and "line_scale".
    virtual void register_commands(h_script_registry* registry) = 0;
};
