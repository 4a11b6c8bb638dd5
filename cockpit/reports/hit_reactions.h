#pragma once
// What the crew shouts after their tank is hit and after their own shot hits.
#include "cockpit/reports/context.h"

class unit;

namespace cockpit {

// Hit groups of cocpit_vehicle::after_hit_value: bit p of a group = place p reacts.
namespace hit_group {
inline constexpr u32 plain = 0, second_kind = 8, first_kind = 16;
}

// Picks the crew members who react to a hit by the vehicle or one of its crew. Nothing while an
// earlier reaction is still pending.
void on_unit_hit(const report_context& c, unit* shooter, unit* hit_unit, u8 first_kind, u8 second_kind);

// Each tick: the after-hit words once their delay has run out, then the hit reactions.
void after_hit_pass(const report_context& c, float dt);

} // namespace cockpit
