/*
 * Keeps images by file name with a reference count and draws them at a pixel placement. An id is
 * an index into records_; active_ lists the ids in use and free_ those to hand out again, so each
 * id is in exactly one of the two. Drawing needs the quad that "generate" prepares.
 */
#include <d3dx9.h>

#include <cstring>

#include "render/overlays/overlay_objects.h"

namespace overlays {

image_store::image_store(base::h_mes_objdesc* desc) : i_imgstore(desc->manager, "i_imgstore", desc->object_name)
{
    static constexpr base::s_msg_entry messages[] = {{"generate", &base::on<&image_store::on_generate>}};
    static const base::s_link links[] = {
        {"i_render", "render", base::link_to<&image_store::render_>,
         base::link_flags::required | base::link_flags::hold},
        {"i_effman", "effman", base::link_to<&image_store::effman_>, base::link_flags::required},
    };
    set_link_table(links, std::size(links));
    set_message_table(messages, std::size(messages));
}

image_store::~image_store()
{
    // Ids on the free list lost their texture in release_image, so the active ones are enough
    // here.
    for (u32 id : active_)
        if (records_[id].texture)
            records_[id].texture->Release();
}

void image_store::on_generate(base::h_message*)
{
    static const char* const names[] = {"forward"};
    quad_.prepare(effman_, render_, "sh_image", names, 1, textured_quad_decl);
}

bool image_store::is_active(u32 id) const
{
    for (u32 a : active_)
        if (a == id)
            return true;
    return false;
}

u32 image_store::acquire_image(const char* file, const float m[16])
{
    const char* name = file ? file : "";
    // A name already held gains a reference and m is ignored, so the first caller's placement
    // stays until set_image_transform.
    for (u32 id : active_) {
        if (records_[id].name == name) {
            ++records_[id].references;
            return id;
        }
    }
    s_image image;
    image.name = name;
    std::memcpy(image.matrix, m, sizeof image.matrix);
    u32 id;
    if (free_.size()) {
        // The id freed last is reused first: with ids 0 and 1 held, releasing 0 gives 0 to the
        // next new name. A caller must therefore drop an id after its last release.
        id = free_[free_.size() - 1];
        free_.pop_back();
        records_[id] = image;
    } else {
        id = u32(records_.size());
        records_.push_back(image);
    }
    ++live_count_;
    active_.push_back(id);
    if (IDirect3DDevice9* device = render_->get_device())
        if (FAILED(D3DXCreateTextureFromFileA(device, name, &records_[id].texture)))
            records_[id].texture = nullptr;
    ++records_[id].references;
    return id;
}

void image_store::release_image(u32 id)
{
    if (id >= records_.size())
        return;
    s_image& image = records_[id];
    if (image.references)
        --image.references;
    if (image.references)
        return;
    if (image.texture)
        image.texture->Release();
    image.texture = nullptr;
    // An id released before is no longer in active_, so releasing it again cannot put it on free_
    // twice.
    for (u32 i = 0; i < active_.size(); ++i) {
        if (active_[i] == id) {
            image.name.clear();
            --live_count_;
            free_.push_back(id);
            active_.erase_ordered(i);
            return;
        }
    }
}

void image_store::set_image_transform(u32 id, const float m[16])
{
    if (id < records_.size())
        std::memcpy(records_[id].matrix, m, sizeof records_[id].matrix);
}

void image_store::draw_image(u32 id, u32 argb)
{
    if (!is_active(id))
        return;
    const s_image& image = records_[id];
    quad_.const_colour.set_colour(argb);
    const D3DSURFACE_DESC* bb = render_->get_back_buffer_desc();
    base::mat4 place;
    std::memcpy(&place, image.matrix, sizeof place);
    // On an 800 x 600 back buffer, a placement that puts the quad's first corner at pixel (100,
    // 50) gives x = (100 - 400) / 400 = -0.75 and y = (300 - 50) / 300 = 0.83.
    quad_.view_proj.set_matrix(pixel_matrix(place, float(bb->Width), float(bb->Height)));
    render_->set_texture(0, image.texture, 0, 0.0f);
    render_->set_vertex_declaration(quad_.declaration.Get());
    run_technique(&quad_.techniques[0], draw_textured_quad, render_, 0);
}

} // namespace overlays
