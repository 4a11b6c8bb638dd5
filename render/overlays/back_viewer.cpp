/*
 * Draws one named texture as a quad, through a matrix built from the back buffer's size. set_image
 * swaps the texture handle that the object holds, the generate message prepares the quad and its
 * technique, and each render message draws with both. The links must be resolved before set_image
 * gets a name, since it uses texman_ and env_ untested.
 */
#include "render/overlays/overlay_objects.h"

namespace overlays {

back_viewer::back_viewer(base::h_mes_objdesc* desc) : i_backviewer(desc->manager, "i_backviewer", desc->object_name)
{
    static constexpr base::s_msg_entry messages[] = {
        {"generate", &base::on<&back_viewer::on_generate>},
        {"render", &base::on<&back_viewer::on_render>},
    };
    static const base::s_link links[] = {
        {"i_render", "render", base::link_to<&back_viewer::render_>,
         base::link_flags::required | base::link_flags::hold},
        {"i_texman", "texman", base::link_to<&back_viewer::texman_>,
         base::link_flags::required | base::link_flags::hold},
        {"i_effman", "effman", base::link_to<&back_viewer::effman_>, base::link_flags::required},
        {"i_env", "env", base::link_to<&back_viewer::env_>, base::link_flags::required},
    };
    set_link_table(links, std::size(links));
    set_message_table(messages, std::size(messages));
}

// A held handle is given back whether or not its texture is there: the field is empty while the
// texture failed to load or is dropped with a lost device, and the reference counts all the same.
back_viewer::~back_viewer()
{
    if (texman_ && !texture_.is_null())
        texman_->release_texture(&texture_);
}

void back_viewer::set_image(const char* texture_name)
{
    if (!texture_.is_null())
        texman_->release_texture(&texture_);
    // With a null or empty name the handle stays reset, so on_render draws nothing.
    texture_ = s_tex_handle{};
    if (texture_name && *texture_name)
        texman_->acquire_texture(&texture_, texture_name, env_->get_texture_variant(), 0xFFFFFFFF);
}

void back_viewer::on_generate(base::h_message*)
{
    static const char* const names[] = {"forward"};
    quad_.prepare(effman_, render_, "sh_image", names, 1, textured_quad_decl);
}

void back_viewer::on_render(base::h_message*)
{
    // A held handle can lack its texture for a while; such frames are skipped, and drawing resumes
    // once get() gives one.
    if (!visible_ || !texture_.get())
        return;
    quad_.const_colour.set_colour(colour_);
    // Read anew for each draw, so the matrix follows a back buffer whose size has changed.
    const D3DSURFACE_DESC* bb = render_->get_back_buffer_desc();
    quad_.view_proj.set_matrix(background_matrix(float(bb->Width), float(bb->Height)));
    texman_->bind_texture(&texture_, 0);
    render_->set_vertex_declaration(quad_.declaration.Get());
    run_technique(&quad_.techniques[0], draw_textured_quad, render_, 0);
}

} // namespace overlays
