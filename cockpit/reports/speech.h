#pragma once
// How the crew's phrases reach the subtitles: the speaker of a place, the radio condition and one
// line of phrases on one channel.
#include <cstdio>

#include "api/cockpit/desc.h"
#include "cockpit/vehicle/places.h"
#include "cockpit/vehicle/vehicle.h"

class i_subs;
class unit;

namespace cockpit {

namespace phrase_colour {
inline constexpr u32 grey = 0xFFC0C0C0;   // distance, direction, target type, spotting
inline constexpr u32 white = 0xFFFFFFFF;  // damage, after-hit, radio, designation, advice, corrections
inline constexpr u32 orange = 0xFFFF6000; // boundary warnings
} // namespace phrase_colour

// A closing time that i_subs shows for its default 6 seconds.
inline constexpr float default_line_time = -1.0f;
inline constexpr float distance_line_time = 5.0f;

inline constexpr i32 current_place = -1;

// The voice id of a place (current_place = the current one): its "crew_sub_mask", or "" when the
// place has no member or its member cannot speak. Null when the description names none.
const char* speaker_of(const cocpit_vehicle& v, const cocpit_desc_body& desc, i32 place);

// The current place's voice id in place of a null or empty speaker.
const char* speaker_or_current(const cocpit_vehicle& v, const cocpit_desc_body& desc, const char* speaker);

// The unit of the vehicle or one of its crew.
bool is_own_unit(const cocpit_vehicle& v, const unit* u);

// One subtitle line in the making: phrases of one speaker on one channel. A radio line is queued
// only while the player controls the vehicle, asked again for every record.
struct phrase_line {
    i_subs* subs;
    unit* vehicle_unit;
    const char* speaker;
    u32 colour;
    u32 channel;
    u8 radio = 0;
    const char* prefix = nullptr;

    bool allowed() const;
    void say(const char* text_key) const;
    // Closes the line; default_line_time shows it for 6 seconds.
    void close(float seconds = default_line_time) const;
};

// Says the text key that format makes of the arguments ("txt_subs_mil_%02u", "%s%u").
template <class... Args> void say_formatted(const phrase_line& line, const char* format, Args... args)
{
    char key[64];
    std::snprintf(key, sizeof key, format, args...);
    line.say(key);
}

} // namespace cockpit
