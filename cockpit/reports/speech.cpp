/*
 * Resolves whose voice a line carries and hands its phrases to the subtitles; saying a phrase and
 * closing its line pass the same radio condition.
 */
#include "cockpit/reports/speech.h"

#include "api/cockpit/subs.h"
#include "api/outside/unit.h"

namespace cockpit {

const char* speaker_of(const cocpit_vehicle& v, const cocpit_desc_body& desc, i32 place)
{
    const i32 p = place == current_place ? v.current_place : place;
    // A vehicle whose current place is unset holds -1 there too, so p can still be negative after
    // the lookup and gives the empty voice.
    if (p < 0 || static_cast<u32>(p) >= crew_place_count || !unit_can_speak(v.crew[p]))
        return "";
    return desc.places[p].crew_sub_mask;
}

const char* speaker_or_current(const cocpit_vehicle& v, const cocpit_desc_body& desc, const char* speaker)
{
    return speaker && *speaker ? speaker : speaker_of(v, desc, current_place);
}

bool is_own_unit(const cocpit_vehicle& v, const unit* u)
{
    if (!u)
        return false;
    if (u == v.unit)
        return true;
    // Empty crew slots cannot match, since u is known to be non-null by now.
    for (const unit* member : v.crew)
        if (member == u)
            return true;
    return false;
}

bool phrase_line::allowed() const
{
    return !radio || (vehicle_unit && vehicle_unit->is_player_controlled());
}

void phrase_line::say(const char* text_key) const
{
    if (allowed())
        subs->add_message(text_key, speaker, colour, channel, radio, prefix);
}

void phrase_line::close(float seconds) const
{
    if (allowed())
        subs->end_line(seconds, channel);
}

} // namespace cockpit
