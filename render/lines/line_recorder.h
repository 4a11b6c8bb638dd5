#pragma once
// The command list of a line object: what each recording operation and script command appends.
// Kept apart from the device so that the rules of recording are testable on their own.
#include "render/lines/line_builder.h"

namespace lines {

class h_line_recorder {
public:
    void set_color(u32 argb);
    void set_pen_color(u32 argb);
    void set_width(float width);
    void set_angle_step(float radians);
    void set_transform(const float m[16], bool projective);
    void set_pointed_end();
    void set_depth_test(bool on);
    void add_line(const float a[4], const float b[4], bool clip);
    void add_polyline(const float* points, u32 count, bool closed, bool clip);
    void add_rectangle(const float a[4], const float b[4]);
    void add_sector(const float centre[4], const float b[4], const float c[4], bool xy_plane);
    void add_circle(const float centre[4], float radius);
    void add_filled_triangle(const float a[4], const float b[4], const float c[4]);

    // Script commands; points are pairs of floats mapped through the scale vectors A and B.
    void script_pen(u32 colour, u32 fill, float width);
    void script_line(const float* xy, u32 float_count);
    void script_polygon(const float* xy, u32 float_count);
    void script_line_scale(const float a[5]);

    const base::h_array<s_line_cmd>& commands() const { return cmds_; }
    bool empty() const { return cmds_.size() == 0; }
    void reserve(u32 count) { cmds_.reserve_exact(count); }
    // After a commit: the list, the remembered pen colour.
    void clear();
    u32 last_pen_colour() const { return last_pen_; }

private:
    s_line_cmd& append(cmd_kind kind);
    void script_point(const float* xy, float out[4]) const;

    base::h_array<s_line_cmd> cmds_;
    u32 last_pen_ = 0;
    float scale_a_[4] = {};
    float scale_b_[4] = {};
    bool skip_ = false;
};

// The colour with which the script command "pen" switches the figures after it off.
inline constexpr u32 script_skip_colour = 0xFFFF00FF;

} // namespace lines
