// Vehicle switching, crew places, the ammunition entries of a place and the reactions to hits.
#include "cockpit/module/cocpits.h"

namespace cockpit {

void cocpits::set_current_vehicle(u32) {}
void cocpits::set_crew_place(i32) {}
i32 cocpits::get_crew_id(u32)
{
    return -1;
}
bool cocpits::is_crew_out()
{
    return false;
}
i32 cocpits::get_place_state_value(u32, u8)
{
    return -1;
}
i32 cocpits::get_place_state_condition(u32, u8)
{
    return -1;
}
i32 cocpits::get_place_value(u32, u8)
{
    return -1;
}
void cocpits::set_place_state_bit(u32, u8, u8) {}
bool cocpits::test_place_state_bit(u32, u8)
{
    return false;
}
i32 cocpits::get_place_current_value(u8)
{
    return -1;
}
void cocpits::set_place_state(u32, u8) {}
i32 cocpits::take_place_event(u8)
{
    return -1;
}
void cocpits::set_commander_override(u8) {}
void cocpits::on_vehicle_hit(const float*, u32) {}
void cocpits::on_crew_hit(unit*) {}
bool cocpits::can_act()
{
    return false;
}
bool cocpits::has_linked_crew()
{
    return false;
}
const char* cocpits::get_speaker(i32)
{
    return "";
}
bool cocpits::is_in_spotted_list(unit*)
{
    return true;
}
bool cocpits::is_in_group_list(u32)
{
    return true;
}

} // namespace cockpit
