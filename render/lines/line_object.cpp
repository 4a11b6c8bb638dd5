/*
 * Turns recorded line commands into draws on a Direct3D 9 device and answers the messages that
 * follow the device's life. Script commands and the i_lines calls append to the recorder; commit
 * builds two batches from it and draws them at once, while take_batches hands them to the caller
 * for a later draw_batches. Device objects come with "generate" and go with "dispose"; after
 * "reninv" the vertex buffer is gone until "renres", and the draw passes return without drawing.
 * Segments and triangles share that one buffer, locked anew for each run.
 */
#include "render/lines/line_object.h"

#include <d3dx9.h>

#include <cstring>

#include "api/shell/ac_reader.h"

namespace lines {

namespace {

// Mirrors s_line_vertex: four floats of position at byte 0, the colour at byte 16. The last 12
// bytes are not declared but still count in the stride, so a change to the struct has to be made
// here too.
constexpr D3DVERTEXELEMENT9 vertex_decl[] = {
    {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    D3DDECL_END(),
};

constexpr float identity_matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// static_cast makes no run-time test: this relies on register_commands passing a line_object as
// the object of its commands.
line_object* lines_of(base::i_object* self)
{
    return static_cast<line_object*>(self);
}

} // namespace

line_object::line_object(base::h_mes_objdesc* desc) : i_lines(desc->manager, "i_lines", desc->object_name)
{
    static constexpr base::s_msg_entry messages[] = {
        {"generate", &base::on<&line_object::on_generate>},
        {"renres", &base::on<&line_object::on_renres>},
        {"reninv", &base::on<&line_object::on_reninv>},
        {"dispose", &base::on<&line_object::on_dispose>},
    };
    static const base::s_link links[] = {
        {"i_render", "render", base::link_to<&line_object::render_>,
         base::link_flags::required | base::link_flags::hold},
        {"i_effman", "effman", base::link_to<&line_object::effman_>,
         base::link_flags::required | base::link_flags::hold},
    };
    u32 node = none_u32;
    if (desc->config && desc->config->find_node(identity(), 0, &node, nullptr)) {
        static constexpr s_param_desc table[] = {{"u", "rops"}};
        void* const dests[] = {&rops_};
        desc->config->read_params(node, 1, table, dests);
    }
    // rops_ counts commands and stays 0 without a config node. A plain line makes two segment
    // ends, so 2 * rops_ elements hold that many lines.
    rec_.reserve(rops_);
    segments_.reserve_exact(2 * rops_);
    triangles_.reserve_exact(2 * rops_);
    set_link_table(links, std::size(links));
    set_message_table(messages, std::size(messages));
}

line_object::~line_object()
{
    release_resources();
}

// Works with any subset of the objects present, and twice in a row, because the pointers are
// tested first and cleared afterwards. The effect goes back through effman_, which handed it out,
// and not by Release.
void line_object::release_resources()
{
    if (d3dx_line_)
        d3dx_line_->Release();
    if (declaration_)
        declaration_->Release();
    if (vertices_)
        vertices_->Release();
    if (indices_)
        indices_->Release();
    if (effect_ && effman_)
        effman_->release_effect(effect_);
    d3dx_line_ = nullptr;
    declaration_ = nullptr;
    vertices_ = nullptr;
    indices_ = nullptr;
    effect_ = nullptr;
    // The techniques and handles belong to the effect just given back.
    for (s_technique_ref& t : techniques_)
        t = s_technique_ref{};
    local_trans_ = nullptr;
    limits_ = nullptr;
    clip_lines_ = nullptr;
}

void line_object::create_vertex_buffer()
{
    // While the device is lost a default-pool buffer would make its reset fail: "renres" makes it.
    if (!vertices_ && !device_lost_)
        vertices_ =
            render_->create_vertex_buffer(vertex_buffer_bytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT);
}

void line_object::on_generate(base::h_message*)
{
    // A second "generate" makes nothing twice.
    release_resources();
    // Non-zero from here on, which lets the device messages and "dispose" act on the objects.
    ++generation_;
    state_.aspect = render_->get_aspect();
    if (IDirect3DDevice9* device = render_->get_device())
        if (FAILED(D3DXCreateLine(device, &d3dx_line_)))
            d3dx_line_ = nullptr;
    effect_ = effman_->get_effect("sh_lines", false);
    static const char* const names[] = {"forward", "forward_lim", "forward_clip", "forward_clip_lim"};
    s_technique_ref* const out[] = {&techniques_[0], &techniques_[1], &techniques_[2], &techniques_[3]};
    select_techniques(effect_, names, out, 4);
    // get_effect gives a pointer to an effect pointer. A null at either level leaves the parameter
    // handles null, and draw_batches then draws nothing.
    ID3DXEffect* effect = effect_ ? *effect_ : nullptr;
    local_trans_ = effect ? effect->GetParameterByName(nullptr, "_m_local_trans") : nullptr;
    limits_ = effect ? effect->GetParameterByName(nullptr, "_v_limits") : nullptr;
    clip_lines_ = effect ? effect->GetParameterByName(nullptr, "_v_clip_lines") : nullptr;
    declaration_ = render_->create_vertex_declaration(vertex_decl);
    create_vertex_buffer();
    // Six 16-bit indices a quad are 12 bytes, 24576 in total. Direct3D restores the managed pool
    // after a reset, so "reninv" leaves this buffer alone.
    indices_ = render_->create_index_buffer(index_quads * 12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED);
    u16* idx = nullptr;
    if (indices_ && SUCCEEDED(indices_->Lock(0, 0, reinterpret_cast<void**>(&idx), 0))) {
        for (u32 q = 0; q < index_quads; ++q) {
            // Quad 1 gets 4, 6, 5 and 6, 7, 5: two triangles sharing the edge between corners 1
            // and 2. The highest index is 4 * 2047 + 3 = 8191, which fits 16 bits.
            const u16 v = u16(4 * q);
            const u16 quad[6] = {v, u16(v + 2), u16(v + 1), u16(v + 2), u16(v + 3), u16(v + 1)};
            std::memcpy(idx + 6 * q, quad, sizeof quad);
        }
        indices_->Unlock();
    }
}

void line_object::on_renres(base::h_message*)
{
    // Cleared before the test of generation_, so that a first "generate" after this can create the
    // vertex buffer.
    device_lost_ = false;
    if (!generation_)
        return;
    state_.aspect = render_->get_aspect();
    create_vertex_buffer();
    if (d3dx_line_)
        d3dx_line_->OnResetDevice();
}

void line_object::on_reninv(base::h_message*)
{
    // Set even before the first "generate": one that arrives while the device is lost must not
    // create the default-pool buffer.
    device_lost_ = true;
    if (!generation_)
        return;
    if (vertices_)
        vertices_->Release();
    vertices_ = nullptr;
    // ID3DXLine keeps device resources of its own, which it has to let go before the reset;
    // OnResetDevice in "renres" takes them up again.
    if (d3dx_line_)
        d3dx_line_->OnLostDevice();
}

void line_object::on_dispose(base::h_message*)
{
    if (!generation_)
        return;
    release_resources();
    // Restores the defaults, aspect 1.0 included; the next "generate" reads the aspect from the
    // renderer again. Commands still in the recorder are kept.
    state_ = s_build_state{};
}

void line_object::build()
{
    build_batches(rec_.commands().data(), rec_.commands().size(), &state_, &segments_, &triangles_);
}

// Comes after the drawing in commit, since the draw passes read state_.depth_test. Fill colour and
// depth test are reset here; the rest of state_ carries over to the next build.
void line_object::after_commit()
{
    rec_.clear();
    state_.fill_colour = 0;
    state_.depth_test = false;
}

// Triangles are drawn first, so with depth testing off the segments lie on top. Without an effect
// the figures are dropped, as the recorder and the batches are emptied all the same.
void line_object::commit(const float m[16])
{
    if (rec_.empty())
        return;
    build();
    // draw_batches needs a matrix, so a null m means identity here.
    draw_batches(segments_, triangles_, m ? m : identity_matrix, nullptr, nullptr, true);
    segments_.clear();
    triangles_.clear();
    after_commit();
}

// With nothing recorded the caller's batches stay as they are, old contents included. Otherwise
// the caller's cleared arrays are swapped in as build targets and swapped back after, so the
// elements land in the caller's arrays without a copy and the object gets its own arrays back.
void line_object::take_batches(line_batch& segments, line_batch& triangles)
{
    if (rec_.empty())
        return;
    segments.clear();
    triangles.clear();
    std::swap(segments, segments_);
    std::swap(triangles, triangles_);
    build();
    std::swap(segments, segments_);
    std::swap(triangles, triangles_);
    after_commit();
}

void line_object::draw_batches(const line_batch& segments, const line_batch& triangles, const float m[16],
                               const float limits[4], const float clip_lines[2][4], bool triangles_first)
{
    // Nothing to draw with before the first "generate" or after "dispose".
    ID3DXEffect* effect = effect_ ? *effect_ : nullptr;
    if (!effect || (segments.size() == 0 && triangles.size() == 0))
        return;
    render_->set_indices(indices_);
    render_->set_stream_source(0, vertices_, 0, sizeof(s_line_vertex));
    render_->set_vertex_declaration(declaration_);
    // Bit 0 stands for limits and bit 1 for clip lines, matching the order of techniques_: with
    // both, segments use number 3, forward_clip_lim. A bit is set only when the effect has the
    // parameter, so no technique is chosen whose values could not be set.
    u32 index = 0;
    if (limits && limits_) {
        effect->SetVector(limits_, reinterpret_cast<const D3DXVECTOR4*>(limits));
        index |= 1;
    }
    if (clip_lines && clip_lines_) {
        effect->SetVectorArray(clip_lines_, reinterpret_cast<const D3DXVECTOR4*>(clip_lines), 2);
        index |= 2;
    }
    if (local_trans_)
        effect->SetMatrix(local_trans_, reinterpret_cast<const D3DXMATRIX*>(m));
    // The pass callbacks get pointers to these locals, so the passes have to run before
    // draw_batches returns.
    s_draw lines_draw{this, &segments}, triangles_draw{this, &triangles};
    auto draw_lines = [&] {
        if (segments.size())
            run_technique(&techniques_[index], draw_segments_pass, &lines_draw, 0);
    };
    auto draw_triangles = [&] {
        // Clip lines do not apply to triangles: the mask turns 3 into 1, forward_lim, and 2 into
        // 0, forward.
        if (triangles.size())
            run_technique(&techniques_[index & 1], draw_triangles_pass, &triangles_draw, 0);
    };
    if (triangles_first) {
        draw_triangles();
        draw_lines();
    } else {
        draw_lines();
        draw_triangles();
    }
}

void line_object::draw_segments_pass(void* draw, u32, s_technique_ref*, u32)
{
    const s_draw& d = *static_cast<s_draw*>(draw);
    d.self->draw_segments(*d.batch);
}

void line_object::draw_triangles_pass(void* draw, u32, s_technique_ref*, u32)
{
    const s_draw& d = *static_cast<s_draw*>(draw);
    d.self->draw_triangles(*d.batch);
}

// Widens segments on the CPU and draws them in runs of up to 2047 quads: 5000 segments, all with
// length, take runs of 2047, 2047 and 906.
void line_object::draw_segments(const line_batch& segments)
{
    if (!vertices_)
        return;
    render_->set_render_state(D3DRS_ZENABLE, state_.depth_test);
    const u32 count = segments.size() / 2;
    u32 next = 0;
    while (next < count) {
        s_line_vertex* out = nullptr;
        // Discarding gives fresh memory while the GPU may still read the run before. A failed lock
        // ends the loop, yet the depth state below is still put back.
        if (FAILED(vertices_->Lock(0, max_segments_per_run * 4 * sizeof(s_line_vertex), reinterpret_cast<void**>(&out),
                                   D3DLOCK_DISCARD)))
            break;
        u32 written = 0;
        // A segment without length leaves its slot to the next one, so the quads stay dense, as
        // the index pattern needs. A run may thus consume more segments than it draws, or draw
        // none.
        for (; next < count && written < max_segments_per_run; ++next)
            if (segment_quad(segments[2 * next], segments[2 * next + 1], state_.aspect, out + 4 * written))
                ++written;
        vertices_->Unlock();
        if (written)
            render_->draw_indexed_primitive(D3DPT_TRIANGLELIST, 0, 0, 4 * written, 0, 2 * written);
    }
    if (state_.depth_test)
        render_->set_render_state(D3DRS_ZENABLE, FALSE);
}

// Corners go out as a plain list without indices, directly through the device. A full run is 2048
// * 3 * 32 = 196608 bytes, within the vertex buffer.
void line_object::draw_triangles(const line_batch& triangles)
{
    IDirect3DDevice9* device = render_->get_device();
    if (!vertices_ || !device)
        return;
    render_->set_render_state(D3DRS_ZENABLE, state_.depth_test);
    const u32 count = triangles.size() / 3;
    for (u32 first = 0; first < count; first += max_triangles_per_run) {
        // The last run takes the remainder: 3000 triangles make runs of 2048 and 952.
        const u32 n = count - first < max_triangles_per_run ? count - first : max_triangles_per_run;
        s_line_vertex* out = nullptr;
        if (FAILED(vertices_->Lock(0, n * 3 * sizeof(s_line_vertex), reinterpret_cast<void**>(&out), D3DLOCK_DISCARD)))
            break;
        for (u32 i = 0; i < 3 * n; ++i) {
            const s_line_element& e = triangles[3 * first + i];
            out[i] = s_line_vertex{{e.position[0], e.position[1], e.position[2], e.position[3]}, e.colour1, {}};
        }
        vertices_->Unlock();
        device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, n);
    }
    if (state_.depth_test)
        render_->set_render_state(D3DRS_ZENABLE, FALSE);
}

void line_object::register_commands(h_script_registry* registry)
{
    if (!registry)
        return;
    registry->register_command("commit_lines", this, [](base::i_object* self, s_script_context*, u32, const void*) {
        lines_of(self)->commit(nullptr);
    });
    registry->register_command("pen", this, [](base::i_object* self, s_script_context*, u32, const void* args) {
        u32 words[3];
        float width;
        std::memcpy(words, args, sizeof words);
        // The width is the fourth 32-bit word of the arguments, at byte 12; copying bytes avoids
        // relying on their alignment.
        std::memcpy(&width, static_cast<const u8*>(args) + 12, 4);
        lines_of(self)->recorder().script_pen(words[0], words[1], width);
    });
    // Point arrays arrive as a pointer to the floats followed by their count.
    registry->register_command("line", this, [](base::i_object* self, s_script_context*, u32, const void* args) {
        const float* xy;
        u32 count;
        std::memcpy(&xy, args, sizeof xy);
        // The count starts right after the pointer, so its offset follows the pointer size. It
        // counts floats, two to a point.
        std::memcpy(&count, static_cast<const u8*>(args) + sizeof xy, 4);
        lines_of(self)->recorder().script_line(xy, count);
    });
    registry->register_command("polygon", this, [](base::i_object* self, s_script_context*, u32, const void* args) {
        const float* xy;
        u32 count;
        std::memcpy(&xy, args, sizeof xy);
        std::memcpy(&count, static_cast<const u8*>(args) + sizeof xy, 4);
        lines_of(self)->recorder().script_polygon(xy, count);
    });
    registry->register_command("line_scale", this, [](base::i_object* self, s_script_context*, u32, const void* args) {
        float a[5];
        std::memcpy(a, args, sizeof a);
        lines_of(self)->recorder().script_line_scale(a);
    });
}

} // namespace lines
