/*
 * Turns the motion of a target or the result of a shot into a short phrase for the gunner. For a
 * lead, the flight time of the loaded shell and the target's speed across the line of sight give a
 * distance in target lengths, which lead_code maps to a word. For a correction, the caller
 * supplies the code and the table gives the word. Both speak through a phrase_line, on different
 * channels, and only the correction closes its line. The shared random state moves only when a
 * lead lies between two words.
 */
#include "cockpit/reports/corrections.h"

#include <cmath>

#include "api/cockpit/subs.h"
#include "api/outside/shot.h"
#include "api/outside/unit.h"
#include "cockpit/reports/random.h"
#include "cockpit/reports/speech.h"

namespace cockpit {

namespace {

constexpr float slowest_shell = 10.0f; // no advice for slower shells
constexpr float weakest_shot = 0.02f;  // no correction after a weaker shot
constexpr i32 widest_lead = 6;         // target lengths

// Lead words by code -4..4.
constexpr const char* lead_words[9] = {
    "txt_subs_corr_full3_left",
    "txt_subs_corr_full2_left",
    "txt_subs_corr_full_left",
    "txt_subs_corr_half_left",
    nullptr,
    "txt_subs_corr_half_right",
    "txt_subs_corr_full_right",
    "txt_subs_corr_full2_right",
    "txt_subs_corr_full3_right",
};

struct lead_choice {
    i32 code;
    i32 other; // with a draw of 0.5 or more; code when there is no choice
};
// By whole target lengths -6..6.
constexpr lead_choice lead_choices[13] = {
    {-4, -4}, {-4, -3}, {-3, -3}, {-3, -2}, {-2, -2}, {-1, -1}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {3, 3}, {4, 3}, {4, 4},
};

constexpr const char* correction_words[12] = {
    "txt_subs_corr_over",       "txt_subs_corr_under",      "txt_subs_corr_ok",          "txt_subs_corr_leave",
    "txt_subs_corr_half_left",  "txt_subs_corr_full_left",  "txt_subs_corr_full2_left",  "txt_subs_corr_full3_left",
    "txt_subs_corr_half_right", "txt_subs_corr_full_right", "txt_subs_corr_full2_right", "txt_subs_corr_full3_right",
};
// Codes 0 to 3 name no side, 4 to 7 are left and 8 to 11 right. The comparisons in fire_correction
// depend on this order of the table.
constexpr u32 first_left_correction = 4, first_right_correction = 8;

float largest_extent(unit* u)
{
    // A unit without bounds gives 0, which makes the lead infinite or not a number, and lead_code
    // refuses both.
    const unit_bounds* b = u->get_bounds(0);
    return b ? std::fmax(std::fmax(b->extents[0], b->extents[1]), b->extents[2]) : 0.0f;
}

} // namespace

float shell_speed(const cocpit_vehicle& v)
{
    const cocpit_place& gunner = v.places[places::gunner];
    const u32 entry = static_cast<u32>(gunner.current_ammo);
    const u32 weapon = static_cast<u32>(place_ammo_weapon(gunner, entry));
    const u32 ammo = static_cast<u32>(place_ammo(gunner, entry));
    if (v.crew_ids[places::gunner] < 0)
        return 0.0f;
    const base::h_array<const unit_weapon*>* weapons =
        v.unit->get_crew_weapons(static_cast<u32>(v.crew_ids[places::gunner]));
    const base::h_array<unit_ammo_type>* types = v.unit->get_ammo_types();
    // The indices were cast to unsigned, so a negative one is huge and fails the size test as
    // well.
    if (!weapons || !types || weapon >= weapons->size() || ammo >= types->size() || !(*weapons)[weapon])
        return 0.0f;
    const unit_ammo_type& type = (*types)[ammo];
    return (*weapons)[weapon]->speed / type.values[0] * type.values[1];
}

bool lead_code(float lead, u32* random_state, i32* code)
{
    // Written as a negated comparison so that a lead that is not a number is refused too. The
    // fraction is cut off afterwards, so 6.9 still counts as 6.
    if (!(std::fabs(lead) < static_cast<float>(widest_lead + 1)))
        return false;
    const i32 n = static_cast<i32>(std::trunc(lead));
    // The offset of 6 moves -6..6 to 0..12. A lead of 3.4 reads entry 9, {3, 2}: a draw below 0.5
    // gives 3, otherwise 2.
    const lead_choice& choice = lead_choices[n + widest_lead];
    *code = choice.code == choice.other || draw(random_state) < 0.5f ? choice.code : choice.other;
    return true;
}

void say_lead_advice(const report_context& c, unit* target, float estimate, const char* speaker)
{
    if (target->is_conscious())
        return;
    const float* at = target->get_position();
    const float* from = c.vehicle.unit->get_position();
    const float sight[3] = {at[0] - from[0], at[1] - from[1], at[2] - from[2]};
    float velocity[4] = {};
    target->get_velocity(at, velocity);
    // Across the line of sight, to the right.
    const float inv = 1.0f / std::sqrt(std::fmax(sight[2] * sight[2] + sight[0] * sight[0], 0.000001f));
    // A horizontal unit vector at right angles to the line of sight: looking along +z it is (1, 0,
    // 0). The floor under the root avoids a division by zero when the target is straight above or
    // at the same point.
    const float across[3] = {sight[2] * inv, 0.0f, -sight[0] * inv};
    const float size = largest_extent(target);
    const float speed = shell_speed(c.vehicle);
    if (!(speed >= slowest_shell))
        return;
    // Flight time times crossing speed, in target lengths: 800 m at 800 m/s is 1 s, and a target 5
    // m in size crossing at 12 m/s needs 2.4 lengths. That becomes code 2, the full lead to the
    // right.
    const float lead =
        estimate / speed / size * (velocity[0] * across[0] + velocity[1] * across[1] + velocity[2] * across[2]);
    i32 code = 0;
    // Code 0 has no word in the table, so it must return before the lookup.
    if (!lead_code(lead, c.random_state, &code) || code == 0)
        return;
    const phrase_line line{c.services.subs, c.vehicle.unit, speaker_or_current(c.vehicle, c.desc, speaker),
                           phrase_colour::white, subs_channel::designation};
    line.say(lead_words[code + 4]);
}

void fire_correction(const report_context& c, base::i_object* shot, u32 code)
{
    cocpit_vehicle& v = c.vehicle;
    unit* target = v.unit->get_target();
    // The commander stays silent when his is the current place. The limit on the code keeps the
    // table lookup below in range.
    if (!shot || !(shot_value(shot) >= weakest_shot) || !is_alive(v.unit) || !is_alive(target) ||
        !unit_can_speak(v.crew[places::commander]) || v.current_place == static_cast<i32>(places::commander) ||
        code >= 12)
        return;
    const char* word = correction_words[code];
    // Such a target gets only the side, without an amount: code 5 becomes a plain left and code 9
    // a plain right, while codes 0 to 3 keep their words.
    if (target->is_conscious() && code >= first_left_correction)
        word = code < first_right_correction ? "txt_subs_left" : "txt_subs_right";
    const phrase_line line{c.services.subs, v.unit, speaker_of(v, c.desc, places::commander), phrase_colour::white,
                           subs_channel::orders};
    line.say(word);
    line.close();
}

} // namespace cockpit
