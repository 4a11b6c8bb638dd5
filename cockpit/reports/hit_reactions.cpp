/*
 * Works in two stages that share after_hit_value: on_unit_hit draws the members who will react and
 * stores them as bits, and the next after_hit_pass speaks for them and clears the value. While the
 * value is not zero, further hits are ignored. The words in after_hit_mask run separately, behind
 * their own delay. Both speakers skip a member whose drawn word was already said in the same
 * round.
 */
#include "cockpit/reports/hit_reactions.h"

#include <cmath>
#include <cstdlib>

#include "api/cockpit/subs.h"
#include "api/outside/unit.h"
#include "cockpit/reports/random.h"
#include "cockpit/reports/speech.h"

namespace cockpit {

namespace {

// The chance that a place's member is the one who speaks, when the attempt picks that place.
constexpr float pick_chance[crew_place_count] = {0.1f, 0.5f, 0.4f, 0.1f, 0.15f};
constexpr u32 pick_attempts = 5;
constexpr u32 after_hit_words = 7;

// One byte of after_hit_value and the numbered phrases that belong to it. A byte has room for
// eight places.
struct reaction_group {
    u32 shift; // hit_group
    const char* phrase;
    u32 words;
};
// In the order they are handled: a member reacts in the first group that names him.
constexpr reaction_group reaction_groups[] = {
    {hit_group::first_kind, "txt_subs_set_kill_word", 4},
    {hit_group::second_kind, "txt_subs_set_kill_word", 3},
    {hit_group::plain, "txt_subs_set_hit_word", 4},
};

phrase_line member_line(const report_context& c, u32 place)
{
    return {c.services.subs, c.vehicle.unit, speaker_of(c.vehicle, c.desc, static_cast<i32>(place)),
            phrase_colour::white, subs_channel::orders};
}

void say_after_hit_words(const report_context& c)
{
    cocpit_vehicle& v = c.vehicle;
    u32 taken = 0; // words said this pass
    for (u32 p = 0; p < crew_place_count; ++p) {
        if (!(v.after_hit_mask & (1u << p)) || !unit_can_speak(v.crew[p]))
            continue;
        // A repeated word silences the member instead of being drawn again. A draw of 2 marks bit
        // 2 and says word 3, as the phrases count from 1.
        const u32 w = draw_mod(c.random_state, after_hit_words);
        if (taken & (1u << w))
            continue;
        taken |= 1u << w;
        const phrase_line line = member_line(c, p);
        say_formatted(line, "txt_subs_after_hit_word%u", w + 1);
        line.close();
    }
    // Clears every place, so a member who could not speak now does not catch up later.
    v.after_hit_mask = 0;
}

void say_hit_reactions(const report_context& c)
{
    cocpit_vehicle& v = c.vehicle;
    u32 handled = 0; // places that reacted in an earlier group of this pass
    for (const reaction_group& g : reaction_groups) {
        // Place 2 in the second_kind group is bit 10, or 0x400; shifted by 8 it becomes 4, which
        // is bit 2 again.
        const u32 bits = (v.after_hit_value >> g.shift) & 0xFFu;
        // Plain reactions that meet a running timer are dropped, not postponed, because the whole
        // value is cleared at the end.
        if (!bits || (g.shift == hit_group::plain && v.after_hit_timer > 0.0f))
            continue;
        u32 used = 0; // words of this group said
        for (u32 p = 0; p < crew_place_count; ++p) {
            const u32 bit = 1u << p;
            if (!(bits & bit) || !unit_can_speak(v.crew[p]) || (handled & bit))
                continue;
            // Marked before the word is drawn, so a member silenced by a repeated word gets no
            // second chance in a later group.
            handled |= bit;
            const u32 w = static_cast<u32>(std::rand()) % g.words;
            if (used & (1u << w))
                continue;
            used |= 1u << w;
            const phrase_line line = member_line(c, p);
            say_formatted(line, "%s%u", g.phrase, w + 1);
            line.close();
        }
    }
    v.after_hit_value = 0;
}

} // namespace

void on_unit_hit(const report_context& c, unit* shooter, unit* hit_unit, u8 first_kind, u8 second_kind)
{
    cocpit_vehicle& v = c.vehicle;
    if (!shooter || !hit_unit || !is_own_unit(v, shooter) || v.after_hit_value != 0)
        return;
    const u32 shift = first_kind ? hit_group::first_kind : second_kind ? hit_group::second_kind : hit_group::plain;
    // The draw is made only for the two special kinds; a plain hit wants one member and leaves the
    // random state alone here.
    const u32 wanted = (first_kind || second_kind) && draw(c.random_state) < 0.5f ? 2 : 1;
    u32 picked = 0;
    // wanted is an upper limit. All attempts may fail, and then the value stays 0 and nobody
    // reacts.
    for (u32 attempt = 0; attempt < pick_attempts && picked < wanted; ++attempt) {
        const u32 p = draw_mod(c.random_state, crew_place_count);
        if (!unit_can_speak(v.crew[p]))
            continue;
        float chance = pick_chance[p];
        if (first_kind)
            chance = std::fmin(std::pow(chance, 1.5f), 0.9f);
        if (draw(c.random_state) <= chance) {
            v.after_hit_value |= 1u << (p + shift);
            ++picked;
        }
    }
}

void after_hit_pass(const report_context& c, float dt)
{
    cocpit_vehicle& v = c.vehicle;
    if (v.after_hit_timer > 0.0f)
        v.after_hit_timer -= dt;
    // Must come before the mask is tested: with hard language off, waiting words are discarded
    // unsaid.
    if (!c.services.subs->get_use_hard_language())
        v.after_hit_mask = 0;
    if (v.after_hit_mask) {
        // The delay runs down only while words are waiting.
        v.after_hit_delay -= dt;
        if (v.after_hit_delay <= 0.0f)
            say_after_hit_words(c);
    }
    if (v.after_hit_value)
        say_hit_reactions(c);
}

} // namespace cockpit
