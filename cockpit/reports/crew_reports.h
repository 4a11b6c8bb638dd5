#pragma once
// The crew's spoken reports: distances, directions, target types and the commander's damage report.
// Every routine speaks through the context's subtitles; a null or empty speaker is the current
// place's voice.
#include "cockpit/reports/context.h"

class unit;

namespace cockpit {

// Distance words in metres on channel 3, closed for 5 seconds.
void say_distance(const report_context& c, u32 metres, const char* speaker, u8 radio, const char* prefix);

// Direction words for n hundreds of mils (0..30; more: nothing), closed. The same direction as the
// last one said adds only the closing record.
void say_direction(const report_context& c, u32 mils, u8 left, const char* speaker, u8 radio, const char* prefix,
                   u32 channel);

// The direction from the vehicle to a world point, on channel 3.
void say_direction_to(const report_context& c, const float* point, const char* speaker, u8 radio, const char* prefix);

// "txt_subs_target" and the word of the target's type on channel 3, closed when close is set.
void say_target_type(const report_context& c, unit* target, const char* speaker, u8 radio, const char* prefix,
                     bool close);

// The type word of a unit: by its type code, else infantry, aircraft or truck.
const char* target_type_word(unit* target);

// Starts the damage report when start is set and the current member and the vehicle are alive;
// otherwise stops it. Either way the report's pending phrases are dropped.
void start_damage_report(const report_context& c, u8 start);

// One step of a running damage report, each tick while it runs.
void damage_report_step(const report_context& c);

} // namespace cockpit
