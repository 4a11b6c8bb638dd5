#pragma once
// The commander's advice to the gunner: how far to lead a moving target, and where the last shot
// fell.
#include "cockpit/reports/context.h"

namespace base {
class i_object;
}
class unit;

namespace cockpit {

// The speed of the gunner's loaded shell (weapon speed / first ammunition value x second); 0 when
// the gunner has no loaded weapon or ammunition entry.
float shell_speed(const cocpit_vehicle& v);

// The lead code -4..4 (left negative) for a lead of lead target lengths; out of -6..6 and not a
// number: none (false). Codes between two words take one draw.
bool lead_code(float lead, u32* random_state, i32* code);

// The lead word for a target at the estimated range, said without closing its line: it opens the
// distance line of the same tick.
void say_lead_advice(const report_context& c, unit* target, float estimate, const char* speaker);

// The commander's call after the gunner's shot: code 0..11.
void fire_correction(const report_context& c, base::i_object* shot, u32 code);

} // namespace cockpit
