#pragma once
// Radio messages from the other units of the player's force and their target reports, spoken by
// the radio voice behind the sender's label.
#include "cockpit/reports/context.h"
#include "core/fixed_string.h"

class unit;

namespace cockpit {

inline constexpr const char* radio_voice = "acom";

// "title name:" or "name:" from the unit's division record, at most 60 characters; the generic
// combat label for a null unit or one without a record.
fixed_string speaker_label(const report_context& c, unit* u);

// A radio event 0..6 from a unit of the player's force; the first order to the own vehicle.
void radio_event(const report_context& c, unit* from, i32 event);

// Another unit of the force reports a target: its type and direction, sometimes its distance.
void radio_target_report(const report_context& c, unit* target, u32 reporter_id);

} // namespace cockpit
