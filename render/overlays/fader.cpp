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

fader::~fader()
{
    if (declaration_)
        declaration_->Release();
}

void fader::on_generate(base::h_message*)
{
    if (!effect_) // a later "generate" keeps the reference taken by the first
        effect_ = effman_->get_effect("sh_fader", false);
    static const char* const names[] = {"forward", "forward_mod"};
    s_technique_ref* const out[] = {&forward_, &forward_mod_};
    select_techniques(effect_, names, out, 2);
    view_proj_.find(effect_, "_m_view_proj");
    const_colour_.find(effect_, "_v_const_color");
    if (!declaration_)
        declaration_ = render_->create_vertex_declaration(plain_quad_decl);
}

void fader::on_tick(base::h_message* msg)
{
    fade_.tick(static_cast<h_mes_tick*>(msg)->seconds);
}

void fader::on_render(base::h_message*)
{
    if (!fade_.visible())
        return;
    draw_colour(fade_.current(), false);
    fade_.just_started = false;
}

void fader::draw_colour(u32 argb, bool modulate)
{
    const_colour_.set_colour(argb);
    view_proj_.set_matrix(full_screen_matrix());
    render_->set_vertex_declaration(declaration_);
    run_technique(modulate ? &forward_mod_ : &forward_, draw_plain_quad, render_, 0);
}

} // namespace overlays
