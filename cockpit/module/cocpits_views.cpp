// Views, devices, the head look and the eye matrix, the inputs and the aim mode.
#include "cockpit/module/cocpits.h"

namespace cockpit {

u32 cocpits::get_current_device()
{
    return none_u32;
}
bool cocpits::is_optic_view()
{
    return false;
}
bool cocpits::is_turret_off_axis()
{
    return false;
}
void cocpits::set_crew_out(i32) {}
void cocpits::set_optics_on(u8) {}
void cocpits::update_eye_matrix() {}
float cocpits::get_device_param()
{
    return 0.0f;
}
i32 cocpits::get_device_param_id()
{
    return 0;
}
void cocpits::set_head_look(const float*, u8) {}
float cocpits::get_bearing(const float*)
{
    return 0.0f;
}
void cocpits::next_view() {}
void cocpits::prev_view() {}
void cocpits::set_aim_mode(i32) {}
void cocpits::input_pitch(float, u8) {}
void cocpits::center_head() {}
void cocpits::input_yaw(float, u8) {}
void cocpits::input_range(float, u8) {}
void cocpits::input_aim(float, u8) {}
cocpit_device* cocpits::get_view_device(u32)
{
    return nullptr;
}
u32 cocpits::get_view_index()
{
    return 0;
}
void cocpits::select_view(i32, u8) {}
void cocpits::enter_view(u8) {}
void cocpits::set_free_look(u8) {}
void cocpits::add_gun_controls(u32) {}
void cocpits::remove_gun_controls(u32) {}

} // namespace cockpit
