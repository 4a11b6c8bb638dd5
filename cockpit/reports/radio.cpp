/*
 * Filters events and target sightings from other units and speaks them in the radio voice on the
 * subtitles. Both entry points first reject senders that may not be heard, then build a label with
 * speaker_label and pass it with each phrase. An event becomes one closed phrase; a target report
 * is put together from the shared crew report routines. Events of the own vehicle do not go out by
 * radio, but its knocked_out event can trigger the commander's first order.
 */
#include "cockpit/reports/radio.h"

#include <cmath>
#include <cstdio>

#include "api/cockpit/subs.h"
#include "api/outside/divisions.h"
#include "api/outside/unit.h"
#include "api/shell/text.h"
#include "cockpit/reports/crew_reports.h"
#include "cockpit/reports/random.h"
#include "cockpit/reports/speech.h"
#include "core/maths.h"

namespace cockpit {

namespace {

constexpr u32 label_chars = 60;

enum radio_events : i32 { knocked_out = 0, enemy_seen = 1, under_fire = 3, defence = 5, repair = 6 };

// The phrase of an event; events 0, 1 and 3 choose between two by one draw.
const char* event_phrase(i32 event, u32* random_state)
{
    // Events 2 and 4 have no name in the enum and are matched by number. repair falls to the
    // default, which relies on radio_event having checked the range.
    switch (event) {
    case knocked_out:
        return draw(random_state) > 0.25f ? "txt_subs_rad_knocked" : "txt_subs_rad_fired";
    case enemy_seen:
        return draw(random_state) > 0.5f ? "txt_subs_rad_see_enemy" : "txt_subs_rad_see_trg";
    case 2:
        return "txt_subs_rad_attack";
    case under_fire:
        return draw(random_state) > 0.5f ? "txt_subs_rad_take_hits" : "txt_subs_rad_under_fire";
    case 4:
        return "txt_subs_rad_retreat";
    case defence:
        return "txt_subs_rad_defence";
    default:
        return "txt_subs_rad_repair";
    }
}

bool same_side(unit* a, unit* b)
{
    // A unit without a type counts as being on no side, so two such units do not match.
    const unit_type* ta = a->get_type();
    const unit_type* tb = b->get_type();
    return ta && tb && ta->side_id == tb->side_id;
}

phrase_line radio_line(const report_context& c, const fixed_string& label)
{
    // The line gets a pointer into the label, so the label should outlive the line, as the local
    // one in radio_event does.
    return {c.services.subs, c.vehicle.unit, radio_voice, phrase_colour::white, subs_channel::reports, 1,
            label.c_str()};
}

void say_first_order(const report_context& c)
{
    cocpit_vehicle& v = c.vehicle;
    // order_said is set only after the order was spoken, so a commander who cannot speak now
    // leaves it open for a later event.
    if (!unit_can_speak(v.crew[places::commander]) || v.order_said)
        return;
    const phrase_line line{c.services.subs, v.unit, speaker_of(v, c.desc, places::commander), phrase_colour::white,
                           subs_channel::orders};
    line.say("txt_subs_ord_2veh");
    line.close();
    v.order_said = 1;
}

} // namespace

fixed_string speaker_label(const report_context& c, unit* u)
{
    const division_unit_record* record = u ? c.services.divisions->get_unit_record(u->get_id()) : nullptr;
    if (!record) {
        h_text* text = c.services.text;
        return fixed_string(text ? text->get_text("txt_subsni_combat", nullptr) : "");
    }
    const char* name = record->name ? record->name : "";
    char label[label_chars + 1];
    if (record->title[0])
        std::snprintf(label, sizeof label, "%.*s %s:", static_cast<int>(sizeof record->title), record->title, name);
    else
        std::snprintf(label, sizeof label, "%s:", name);
    return fixed_string(label);
}

void radio_event(const report_context& c, unit* from, i32 event)
{
    cocpit_vehicle& v = c.vehicle;
    if (!from || !from->is_player_controlled() || event < 0 || event > repair)
        return;
    if (is_own_unit(v, from)) {
        if (event == knocked_out)
            say_first_order(c);
        return;
    }
    // Only these two events need the sender to be on the vehicle's side; the others pass from any
    // player-controlled unit.
    if ((event == defence || event == repair) && !same_side(from, v.unit))
        return;
    const fixed_string label = speaker_label(c, from);
    const char* phrase = event_phrase(event, c.random_state);
    const phrase_line line = radio_line(c, label);
    line.say(phrase);
    line.close();
}

void radio_target_report(const report_context& c, unit* target, u32 reporter_id)
{
    cocpit_vehicle& v = c.vehicle;
    if (!v.unit->is_player_controlled() || !target || !reporter_id)
        return;
    const division_unit_record* record = c.services.divisions->get_unit_record(reporter_id);
    // The record's first unit reports, or its second when the first is null.
    unit* reporter = record ? (record->units[0] ? record->units[0] : record->units[1]) : nullptr;
    if (!reporter || !is_alive(reporter) || is_own_unit(v, reporter) || !reporter->is_player_controlled() ||
        !is_alive(v.unit))
        return;
    const fixed_string label = speaker_label(c, reporter);
    *c.last_direction = none_u32; // so that the direction is always said
    // Left open so that type and direction form one message, which say_direction_to closes.
    say_target_type(c, target, radio_voice, 1, label.c_str(), false);
    say_direction_to(c, target->get_position(), radio_voice, 1, label.c_str());
    // About one report in four adds the distance.
    if (draw(c.random_state) > 0.75f) {
        const float d = std::floor(base::distance3(v.unit->get_position(), target->get_position()) + 0.5f);
        // The limits keep the conversion to u32 defined: 4294967040 is the largest float below 2
        // to the power of 32. Anything outside them, or not a number, is said as 0.
        say_distance(c, d > 0.0f && d < 4294967040.0f ? static_cast<u32>(d) : 0, radio_voice, 1, label.c_str());
    }
}

} // namespace cockpit
