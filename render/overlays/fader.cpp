/*
 * Covers the whole screen with one colour, either from a timed fade or on a direct call to
 * draw_colour. Ticks move the fade and renders draw it, and both paths need the quad that
 * "generate" prepares.
 */
#include "api/outside/messages.h"
#include "render/overlays/overlay_objects.h"

namespace overlays {

fader::fader(base::h_mes_objdesc* desc) : i_fader(desc->manager, "i_fader", desc->object_name)
{
    static constexpr base::s_msg_entry messages[] = {
        {"render", &base::on<&fader::on_render>},
        {"tick", &base::on<&fader::on_tick>},
        {"generate", &base::on<&fader::on_generate>},
    };
    static const base::s_link links[] = {
        {"i_render", "render", base::link_to<&fader::render_>, base::link_flags::required | base::link_flags::hold},
        {"i_effman", "effman", base::link_to<&fader::effman_>, base::link_flags::required},
    };
    set_link_table(links, std::size(links));
    set_message_table(messages, std::size(messages));
}

fader::~fader() = default;

void fader::on_generate(base::h_message*)
{
    static const char* const names[] = {"forward", "forward_mod"};
    quad_.prepare(effman_, render_, "sh_fader", names, 2, plain_quad_decl);
}

void fader::on_tick(base::h_message* msg)
{
    fade_.tick(static_cast<h_mes_tick*>(msg)->seconds);
}

void fader::on_render(base::h_message*)
{
    if (!fade_.visible())
        return;
    // With 1.5 of 2 seconds left in a fade away from 0x80000000, t is 0.75 and the alpha drawn is
    // 128 x 0.75 = 96.
    draw_colour(fade_.current(), false);
    // Ticks leave the fade alone until this first draw, so a long tick cannot skip its start.
    fade_.just_started = false;
}

void fader::draw_colour(u32 argb, bool modulate)
{
    quad_.const_colour.set_colour(argb);
    quad_.view_proj.set_matrix(full_screen_matrix());
    render_->set_vertex_declaration(quad_.declaration.Get());
    run_technique(modulate ? &quad_.techniques[1] : &quad_.techniques[0], draw_plain_quad, render_, 0);
}

} // namespace overlays
