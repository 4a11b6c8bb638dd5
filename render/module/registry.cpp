// Every class of the renderer module registers its creator here, in one file and in the order
// below: the static initialisers of separate files run in no fixed order. Each class adds its one
// line in its place.
#include "core/factory.h"
#include "render/camera/camera.h"
#include "render/device/render_device.h"
#include "render/effects/effect_manager.h"
#include "render/materials/material_library.h"
#include "render/meshes/mesh_manager.h"

namespace {

// Elements of an initialiser list are evaluated in order.
const bool registered[] = {
    base::register_class<render::effect_manager>("i_effman"),
    base::register_class<render::mesh_manager>("i_gobjects"),
    // i_lines
    base::register_class<render::material_library>("i_matlib"),
    // i_simplefont
    // i_texman
    // i_backviewer
    // i_begineff
    // i_fader
    // i_imgstore
    // i_reninfo
    // i_scrshoteff
    base::register_class<render::camera>("i_camera"),
    base::register_class<render::render_device>("i_render"),
};

} // namespace
