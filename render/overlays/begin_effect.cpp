/*
 * Clears the frame on the render message, then hands the linked camera's projection and view
 * matrices to the Direct3D 9 device as its fixed-function transforms. The clear colour is read
 * once, in the constructor, from the object's config node.
 */
#include "api/shell/ac_reader.h"
#include "render/overlays/overlay_objects.h"

namespace overlays {

begin_effect::begin_effect(base::h_mes_objdesc* desc) : i_begineff(desc->manager, "i_begineff", desc->object_name)
{
    static constexpr base::s_msg_entry messages[] = {{"render", &base::on<&begin_effect::on_render>}};
    static const base::s_link links[] = {
        {"i_render", "render", base::link_to<&begin_effect::render_>, base::link_flags::required},
        {"i_camera", "camera", base::link_to<&begin_effect::camera_>, 0},
    };
    u32 node = none_u32;
    // Without a config or a matching node, clear_colour_ keeps the value it already had.
    if (desc->config && desc->config->find_node(identity(), 0, &node, nullptr)) {
        static constexpr s_param_desc table[] = {{"u", "clr_color"}};
        void* const dests[] = {&clear_colour_};
        desc->config->read_params(node, 1, table, dests);
    }
    set_link_table(links, std::size(links));
    set_message_table(messages, std::size(messages));
}

void begin_effect::on_render(base::h_message*)
{
    render_->clear(7, clear_colour_, 1.0f, 0);
    IDirect3DDevice9* device = render_->get_device();
    // The camera link is optional; the clear above has happened either way.
    if (!camera_ || !device)
        return;
    device->SetTransform(D3DTS_PROJECTION, reinterpret_cast<const D3DMATRIX*>(camera_->get_projection_matrix()));
    device->SetTransform(D3DTS_VIEW, reinterpret_cast<const D3DMATRIX*>(camera_->get_view_matrix()));
}

} // namespace overlays
