/*
 * Declares the object that records line figures, builds them into batches and draws them through
 * an effect. The recording calls pass straight to rec_ and touch neither the device nor state_;
 * the work starts in commit or take_batches, which replay the commands against state_. Device
 * objects are created and dropped by the message handlers, so a draw may find them null. The
 * constants tie the buffer sizes to the run lengths and have to change together.
 */
#pragma once
// The line object behind i_lines: a recorder of commands, the builder of its batches, and the
// device side that widens segments into a dynamic buffer and draws them with "sh_lines".
#include "api/outside/commands.h"
#include "api/render/effman.h"
#include "api/render/lines.h"
#include "api/render/render.h"
#include "core/message.h"
#include "render/lines/line_recorder.h"

namespace lines {

// Room for 8192 vertices of 32 bytes, shared by both draw passes.
inline constexpr u32 vertex_buffer_bytes = 262144;
// Quads that the index buffer describes; max_segments_per_run must not exceed it.
inline constexpr u32 index_quads = 2048;
// At 4 vertices of 32 bytes a quad, a full run takes 262016 bytes and fits vertex_buffer_bytes.
inline constexpr u32 max_segments_per_run = 2047;
inline constexpr u32 max_triangles_per_run = 2048;

class line_object final : public i_lines {
public:
    explicit line_object(base::h_mes_objdesc* desc);
    ~line_object() override;

    void set_color(u32 argb) override { rec_.set_color(argb); }
    void set_pen_color(u32 argb) override { rec_.set_pen_color(argb); }
    void set_width(float width) override { rec_.set_width(width); }
    void set_angle_step(float radians) override { rec_.set_angle_step(radians); }
    void set_transform(const float m[16], bool projective) override { rec_.set_transform(m, projective); }
    void set_pointed_end() override { rec_.set_pointed_end(); }
    void add_line(const float a[4], const float b[4], bool clip) override { rec_.add_line(a, b, clip); }
    void add_polyline(const float* points, u32 count, bool closed, bool clip) override
    {
        rec_.add_polyline(points, count, closed, clip);
    }
    void add_rectangle(const float a[4], const float b[4]) override { rec_.add_rectangle(a, b); }
    void add_sector(const float centre[4], const float b[4], const float c[4], bool xy_plane) override
    {
        rec_.add_sector(centre, b, c, xy_plane);
    }
    void add_circle(const float centre[4], float radius) override { rec_.add_circle(centre, radius); }
    void add_filled_triangle(const float a[4], const float b[4], const float c[4]) override
    {
        rec_.add_filled_triangle(a, b, c);
    }
    void set_depth_test(bool on) override { rec_.set_depth_test(on); }
    void commit(const float m[16]) override;
    void take_batches(line_batch& segments, line_batch& triangles) override;
    void draw_batches(const line_batch& segments, const line_batch& triangles, const float m[16], const float limits[4],
                      const float clip_lines[2][4], bool triangles_first) override;
    // Borrowed: no reference is added, and the object releases its own on "dispose", on a further
    // "generate" and on destruction. Null before the first "generate".
    ID3DXLine* get_d3dx_line() override { return d3dx_line_; }
    void register_commands(h_script_registry* registry) override;

    // Lets the script command callbacks reach the script_ operations of the recorder.
    h_line_recorder& recorder() { return rec_; }

private:
    void on_generate(base::h_message*);
    void on_renres(base::h_message*);
    void on_reninv(base::h_message*);
    void on_dispose(base::h_message*);
    void release_resources();
    void build();
    void after_commit();
    void create_vertex_buffer();
    void draw_segments(const line_batch& segments);
    void draw_triangles(const line_batch& triangles);

    // Carries the object and one batch through the void pointer of a pass callback; it owns
    // neither.
    struct s_draw {
        line_object* self;
        const line_batch* batch;
    };
    static void draw_segments_pass(void* draw, u32 pass, s_technique_ref* ref, u32 argument);
    static void draw_triangles_pass(void* draw, u32 pass, s_technique_ref* ref, u32 argument);

    h_line_recorder rec_;
    // Carries settings such as line colour and width from one commit to the next.
    s_build_state state_;
    line_batch segments_;
    line_batch triangles_;
    u32 rops_ = 0;
    // Counts "generate" messages; while it is zero, the other message handlers leave the device
    // objects alone.
    u32 generation_ = 0;
    bool device_lost_ = false; // between "reninv" and "renres"

    i_render* render_ = nullptr;
    i_effman* effman_ = nullptr;
    ID3DXLine* d3dx_line_ = nullptr;
    // Belongs to effman_ and goes back through release_effect; the inner pointer is tested for
    // null as well.
    ID3DXEffect** effect_ = nullptr;
    s_technique_ref techniques_[4]; // forward, forward_lim, forward_clip, forward_clip_lim
    // This handle and the two below belong to the effect and must not outlive it; null where the
    // effect lacks the parameter.
    D3DXHANDLE local_trans_ = nullptr;
    D3DXHANDLE limits_ = nullptr;
    D3DXHANDLE clip_lines_ = nullptr;
    IDirect3DVertexDeclaration9* declaration_ = nullptr;
    // In the default pool, so it has to be released before a device reset and made again after it.
    IDirect3DVertexBuffer9* vertices_ = nullptr;
    IDirect3DIndexBuffer9* indices_ = nullptr;
};

} // namespace lines
