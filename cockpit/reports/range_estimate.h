#pragma once
// The commander's range estimate for the gunner: it tightens while he keeps the target in his
// sights, is announced every few seconds with lead advice, and feeds the range setting.
#include "cockpit/reports/context.h"

struct unit_state_block;

namespace cockpit {

// The announced range: the estimate rounded to the step that fits the commander's precision.
u32 announced_range(float estimate, float spread);

// Each tick while the current member and the vehicle are alive (after the damage report step).
void commander_range_estimate(const report_context& c, const unit_state_block& block, float dt);

} // namespace cockpit
