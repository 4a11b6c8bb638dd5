// Animations, the per-tick view update, the render passes, the markers and the instruments.
// First bodies that do nothing; cockpit-scene fills them.
#include "cockpit/module/cocpits.h"

namespace cockpit {

bool cocpits::play_anim(const char*, i32, u8, const float*)
{
    return false;
}

void cocpits::setup_animations(cocpit_vehicle*) {}
void cocpits::tick_animations(cocpit_vehicle*, float, bool) {}
void cocpits::apply_node_links(cocpit_vehicle*) {}
void cocpits::set_lamps_from_state(cocpit_vehicle*) {}
void cocpits::push_range_and_aim(cocpit_vehicle*) {}
void cocpits::update_view() {}
void cocpits::update_markers(float) {}
void cocpits::cockpit_pass(u32) {}
void cocpits::camera_pass() {}

void cocpits::on_render_z(base::h_message*)
{
    cockpit_pass(1);
}

void cocpits::on_render_l(base::h_message*)
{
    cockpit_pass(0);
}

void cocpits::on_render_c(base::h_message*)
{
    camera_pass();
}

} // namespace cockpit
