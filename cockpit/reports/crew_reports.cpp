/*
 * Puts distances, directions, target types and damage into words for the crew to say. A report
 * opens a phrase_line, adds words in speaking order and closes it; a target report can leave its
 * line open for more. Directions share the last spoken value through the context, so a repeated
 * one is not said again. The damage report is spread over many calls: start_damage_report resets
 * the step in the vehicle, and damage_report_step moves on by one whenever the damage channel is
 * free.
 */
#include "cockpit/reports/crew_reports.h"

#include <cmath>

#include "api/cockpit/subs.h"
#include "api/outside/unit.h"
#include "cockpit/reports/speech.h"
#include "cockpit/reports/words.h"
#include "cockpit/vehicle/view_rules.h"
#include "core/maths.h"

namespace cockpit {

namespace {

constexpr const char* distance_word = "txt_subs_dist";
constexpr const char* beyond_3000 = "txt_subs_dist_3000p";
constexpr const char* hundreds_words[9] = {
    "txt_subs_dist_100", "txt_subs_dist_200", "txt_subs_dist_300", "txt_subs_dist_400", "txt_subs_dist_500",
    "txt_subs_dist_600", "txt_subs_dist_700", "txt_subs_dist_800", "txt_subs_dist_900",
};

struct thousands_word {
    u32 from; // metres
    const char* word;
};
// Checked from the top; up to 3050 m still counts as 3000.
constexpr thousands_word thousands_words[] = {
    {3000, "txt_subs_dist_3000"},
    {2000, "txt_subs_dist_2000"},
    {1000, "txt_subs_dist_1000"},
};
constexpr u32 last_thousands = 3050;

constexpr u32 left_flag = 0x80000000u;
constexpr u32 max_direction = 30; // hundreds of mils: straight behind

constexpr const char* closing_words[] = {"txt_subs_hit_kill", "txt_subs_hit_contus", "txt_subs_hit_wound"};

phrase_line line_of(const report_context& c, const char* speaker, u32 colour, u32 channel, u8 radio, const char* prefix)
{
    return {c.services.subs, c.vehicle.unit, speaker, colour, channel, radio, prefix};
}

// The condition word of a hurt crew member; null for a healthy one.
const char* condition_word(float condition)
{
    if (condition >= 0.95f)
        return nullptr;
    // A condition of 0.05 takes the first word, 0.2 the second and 0.7 the third. The lowest limit
    // must be tested first.
    return condition < 0.1f ? closing_words[0] : condition < 0.4f ? closing_words[1] : closing_words[2];
}

float crew_condition(unit* member)
{
    const unit_type* type = member->get_type();
    // A member without a type counts as fully healthy and so is left out of the report.
    return type ? type->crew_values[2] : 1.0f;
}

void say_place_damage(const report_context& c, u32 place)
{
    const phrase_line line = line_of(c, speaker_of(c.vehicle, c.desc, static_cast<i32>(place)), phrase_colour::white,
                                     subs_channel::damage, 0, nullptr);
    line.say(role_words[place]);
    // Only the event bits that belong to this place's areas count; if none is set, one phrase says
    // there is no damage.
    const u32 damaged = c.vehicle.event_mask & place_damage_areas[place];
    if (!damaged) {
        line.say("txt_subs_no_dams");
        line.close();
        return;
    }
    bool first = true;
    for (const damage_part& part : damage_parts) {
        if (!(damaged & part.event_bit))
            continue;
        // The first damaged part found also ends the opening line, adding its level word if it has
        // one. Each part is then spoken in a line of its own, so the order of damage_parts decides
        // which level is heard.
        if (first) {
            if (part.level >= 0)
                line.say(damage_level_words[part.level]);
            line.close();
            first = false;
        }
        line.say(part.word);
        line.close();
    }
}

void say_hurt_crew(const report_context& c)
{
    const cocpit_vehicle& v = c.vehicle;
    const phrase_line line =
        line_of(c, speaker_of(v, c.desc, current_place), phrase_colour::white, subs_channel::damage, 0, nullptr);
    for (u32 p = 0; p < crew_place_count; ++p) {
        // A place needs both its bit in the mask and a crew member: place 2 is bit value 4.
        if (!(v.crew_mask & (1u << p)) || !v.crew[p])
            continue;
        const char* word = condition_word(crew_condition(v.crew[p]));
        if (!word)
            continue;
        line.say(role_words[p]);
        line.say(word);
        line.close();
    }
}

} // namespace

void say_distance(const report_context& c, u32 metres, const char* speaker, u8 radio, const char* prefix)
{
    const phrase_line line = line_of(c, speaker_or_current(c.vehicle, c.desc, speaker), phrase_colour::grey,
                                     subs_channel::reports, radio, prefix);
    bool said = false;
    // Must come before the table below, which would otherwise speak 3100 as 3000 and 100.
    if (metres > last_thousands) {
        line.say(distance_word);
        line.say(beyond_3000);
        line.close(distance_line_time);
        return;
    }
    u32 base = 0;
    // The first match wins, hence the falling order. 2450 m takes 2000 as its base, leaves 450 and
    // is spoken as 2000 and 400; the rest is cut off, not rounded. Below 100 m no word is said and
    // the line is only closed.
    for (const thousands_word& t : thousands_words) {
        if (metres >= t.from) {
            line.say(distance_word);
            line.say(t.word);
            base = t.from;
            said = true;
            break;
        }
    }
    const u32 hundreds = ((metres - base) / 100) % 10;
    if (hundreds) {
        if (!said)
            line.say(distance_word);
        line.say(hundreds_words[hundreds - 1]);
    }
    line.close(distance_line_time);
}

void say_direction(const report_context& c, u32 mils, u8 left, const char* speaker, u8 radio, const char* prefix,
                   u32 channel)
{
    // A number out of range is dropped without touching the last direction.
    if (mils > max_direction)
        return;
    const phrase_line line =
        line_of(c, speaker_or_current(c.vehicle, c.desc, speaker), phrase_colour::grey, channel, radio, prefix);
    const u32 even = mils & 0xFFFEu;
    // A repeat needs the same even number on the same side. An odd number is never a repeat: 17
    // left is spoken as 16 even if 16 left was said just before.
    const bool repeated =
        even == mils && (*c.last_direction & 0xFFFEu) == mils && ((*c.last_direction & left_flag) != 0) == (left != 0);
    if (!repeated) {
        // Ahead (0 and 1) and behind (29 and 30) are tested before the side, so the left flag has
        // no effect on the word there.
        const char* word = mils < 2                   ? "txt_subs_fwd"
                           : mils > max_direction - 2 ? "txt_subs_rew"
                           : left                     ? "txt_subs_left"
                                                      : "txt_subs_right";
        line.say(word);
        // The number is padded to two digits to form the phrase name: 6 gives txt_subs_mil_06.
        say_formatted(line, "txt_subs_mil_%02u", even);
    }
    *c.last_direction = even | (left ? left_flag : 0u);
    line.close();
}

void say_direction_to(const report_context& c, const float* point, const char* speaker, u8 radio, const char* prefix)
{
    const float* from = c.vehicle.unit->get_position();
    float d[3] = {point[0] - from[0], point[1] - from[1], point[2] - from[2]};
    // The lower bound avoids a division by zero when the point is at the vehicle itself.
    const float inv = 1.0f / std::sqrt(std::fmax(base::dot3(d, d), 0.000001f));
    for (float& x : d)
        x *= inv;
    float turn = std::fabs(bearing_to(c.vehicle.unit, d) / base::two_pi);
    u8 left = 0;
    // More than half a turn is measured the other way round and counts as left: 0.75 becomes 0.25
    // left, that is 15 hundreds of mils, which say_direction speaks as 14.
    if (turn > 0.5f) {
        turn = 1.0f - turn;
        left = 1;
    }
    // 60 hundreds of mils make a full turn; round half away from zero.
    const float n = std::floor(turn * 60.0f + 0.5f);
    // Zero and values that are not a number become 0 before the conversion, and the upper limit
    // keeps the result within what say_direction accepts.
    const u32 mils = n > 0.0f ? static_cast<u32>(std::fmin(n, static_cast<float>(max_direction))) : 0;
    say_direction(c, mils, left, speaker, radio, prefix, subs_channel::reports);
}

const char* target_type_word(unit* target)
{
    // A known type code decides first. Without a type or a match, the word falls back to infantry
    // for a unit that is not a vehicle, then to aircraft or truck.
    const unit_type* type = target->get_type();
    if (type)
        for (const target_word& t : target_words)
            if (t.code == type->type_code)
                return t.word;
    if (!target->is_vehicle())
        return "txt_subs_inf";
    return target->is_aircraft() ? "txt_subs_air" : "txt_subs_truck";
}

void say_target_type(const report_context& c, unit* target, const char* speaker, u8 radio, const char* prefix,
                     bool close)
{
    if (!target)
        return;
    const phrase_line line = line_of(c, speaker_or_current(c.vehicle, c.desc, speaker), phrase_colour::grey,
                                     subs_channel::reports, radio, prefix);
    line.say("txt_subs_target");
    line.say(target_type_word(target));
    if (close)
        line.close();
}

void start_damage_report(const report_context& c, u8 start)
{
    cocpit_vehicle& v = c.vehicle;
    unit* member = v.crew[v.current_place];
    // Starting needs a living vehicle and a living member at the current place. If either is
    // missing, a start acts as a stop and sets the step to idle.
    const bool can_start = start && member && is_alive(v.unit) && is_alive(member);
    v.damage_report_step = can_start ? 0 : damage_report_idle;
    // The channel is cleared on a start as well as on a stop, so a new report does not wait behind
    // the lines of an earlier one.
    c.services.subs->clear_channel(subs_channel::damage);
}

void damage_report_step(const report_context& c)
{
    cocpit_vehicle& v = c.vehicle;
    // A new step waits until the lines of the one before are done; a busy channel leaves the step
    // number as it is.
    if (c.services.subs->is_busy(subs_channel::damage))
        return;
    unit* member = v.crew[v.current_place];
    // The condition for starting is checked again at each step, because the member may die or the
    // place change during the report.
    if (!member || !is_alive(v.unit) || !is_alive(member)) {
        start_damage_report(c, 0);
        return;
    }
    // Raised before use, so a report started at 0 begins with step 1. A step whose speaker cannot
    // speak is passed over in silence, and steps after 6 say nothing.
    const u32 step = ++v.damage_report_step;
    if (step == 1) {
        if (unit_can_speak(v.crew[places::commander])) {
            const phrase_line line = line_of(c, speaker_of(v, c.desc, places::commander), phrase_colour::white,
                                             subs_channel::damage, 0, nullptr);
            line.say("txt_subs_report");
            line.close();
        }
    } else if (step == 2) {
        if (unit_can_speak(member))
            say_hurt_crew(c);
    } else if (step >= 3 && step <= 6) {
        // Steps 3 to 6 stand for places 0 to 3, each reported by its own crew member: step 5 is
        // place 2.
        const u32 place = step - 3;
        if (unit_can_speak(v.crew[place]))
            say_place_damage(c, place);
    }
}

} // namespace cockpit
