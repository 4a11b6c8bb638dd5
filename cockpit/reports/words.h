#pragma once
// The words of the crew's reports: text keys of the subtitles, by what they say.
#include "api/cockpit/desc.h"

namespace cockpit {

// Role words by crew place (driver, gunner, commander, loader, radioman).
extern const char* const role_words[5];

// One damaged part of the vehicle, in report order.
struct damage_part {
    u32 event_bit; // of cocpit_vehicle::event_mask
    const char* word;
    i32 level; // 0..2 into damage_level_words, -1 none
};
extern const damage_part damage_parts[17];
extern const char* const damage_level_words[3];
// The damage bits that each place's crew member reports.
extern const u32 place_damage_areas[5];

struct target_word {
    u32 code; // tag_word of the type code
    const char* word;
};
extern const target_word target_words[24];

} // namespace cockpit
