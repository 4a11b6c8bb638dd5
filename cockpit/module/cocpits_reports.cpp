// The control tick, crew reports, radio messages, designations and fire corrections.
// First bodies that do nothing and give neutral results; reports fills them.
#include "cockpit/module/cocpits.h"

namespace cockpit {

void cocpits::control_tick(float) {}

void cocpits::on_ctrl_tick(base::h_message*) {}
void cocpits::on_gamemode(base::h_message*) {}

void cocpits::start_damage_report(u8) {}
void cocpits::say_distance(u32, const char*, u8, const char*) {}
void cocpits::say_direction(u32, const char*, u8, u8, const char*) {}
void cocpits::say_target_type(unit*, const char*, u8, const char*) {}
void cocpits::on_unit_hit(unit*, unit*, u8, u8) {}
void cocpits::radio_event(unit*, i32) {}
void cocpits::radio_target_report(unit*, u32) {}
void cocpits::fire_correction(base::i_object*, u32, u32) {}

bool cocpits::designate_point()
{
    return false;
}

bool cocpits::designate_target()
{
    return false;
}

} // namespace cockpit
