// Every class of the renderer module registers its creator here, in one file and in the order
// below: the static initialisers of separate files run in no fixed order. Each class adds its one
// line in its place.
#include "core/factory.h"
#include "render/camera/camera.h"
#include "render/device/render_device.h"
#include "render/effects/effect_manager.h"
#include "render/font/simple_font.h"
#include "render/lines/line_object.h"
#include "render/materials/material_library.h"
#include "render/meshes/mesh_manager.h"
#include "render/overlays/overlay_objects.h"
#include "render/textures/texture_manager.h"

namespace {

// Elements of an initialiser list are evaluated in order.
const bool registered[] = {
    base::register_class<render::effect_manager>("i_effman"),
    base::register_class<render::mesh_manager>("i_gobjects"),
    base::register_class<lines::line_object>("i_lines"),
    base::register_class<render::material_library>("i_matlib"),
    base::register_class<font::simple_font>("i_simplefont"),
    base::register_class<render::texture_manager>("i_texman"),
    base::register_class<overlays::back_viewer>("i_backviewer"),
    base::register_class<overlays::begin_effect>("i_begineff"),
    base::register_class<overlays::fader>("i_fader"),
    base::register_class<overlays::image_store>("i_imgstore"),
    base::register_class<overlays::render_info>("i_reninfo"),
    base::register_class<overlays::screenshots>("i_scrshoteff"),
    base::register_class<render::camera>("i_camera"),
    base::register_class<render::render_device>("i_render"),
};

} // namespace
