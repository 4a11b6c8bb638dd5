// The selected sight of the current place: reticles, colours, zoom and the turning element.
#include "cockpit/module/cocpits.h"

namespace cockpit {

i32* cocpits::get_view_record()
{
    return nullptr;
}
i32 cocpits::get_view_mesh()
{
    return -1;
}
void cocpits::apply_sight_value(const float*) {}
void cocpits::get_reticle_colors(u32* colour, u32* second, u8* lit)
{
    *colour = 0xff000000u;
    *second = 0x20e0e0e0u;
    *lit = 0;
}
i32 cocpits::get_device_sight_id()
{
    return -1;
}
void cocpits::set_reticle_step(u32) {}
u32 cocpits::get_view_item()
{
    return 0;
}
void cocpits::set_alt_reticle(u8) {}
void cocpits::set_illumination(u8) {}
void cocpits::change_zoom(float) {}
float cocpits::get_magnification()
{
    return 1.0f;
}
float cocpits::get_fov(float* magnification_out)
{
    *magnification_out = 1.0f;
    return 1.0471976f;
}
bool cocpits::has_illumination()
{
    return false;
}
bool cocpits::has_alt_reticle()
{
    return false;
}
bool cocpits::has_variable_zoom()
{
    return false;
}
bool cocpits::is_illumination_on()
{
    return false;
}
bool cocpits::has_lit_reticle()
{
    return false;
}
bool cocpits::is_alt_reticle_on()
{
    return false;
}
void cocpits::turn_sight_element(float) {}
float cocpits::get_view_param()
{
    return 0.0f;
}

} // namespace cockpit
