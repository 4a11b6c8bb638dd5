/*
 * Two independent countdowns drive two passes over what the crew can see. The spotting pass keeps
 * one observation per unit: its value is a positive priority until it is dealt with and -1
 * afterwards, and its word is the place that is to report it. Members add entries or raise them,
 * then one winner is spoken. The list pass empties both lists and fills them again from the
 * vehicle's and the members' sight. Neither countdown runs while the vehicle's unit is not alive.
 */
#include "cockpit/reports/spotting.h"

#include <cmath>

#include "api/cockpit/subs.h"
#include "api/outside/target.h"
#include "api/outside/unit.h"
#include "cockpit/reports/crew_reports.h"
#include "cockpit/reports/random.h"
#include "cockpit/reports/speech.h"
#include "cockpit/vehicle/target_list.h"
#include "core/maths.h"

namespace cockpit {

namespace {

constexpr float seen_visibility = 1.0f;
constexpr u32 no_observer = none_u32;
constexpr float reported = -1.0f;

// The units that an observer sees clearly and that are alive, each as the object that stands for
// it (a conscious unit's linked object).
template <class Visit> void for_each_seen(const report_context& c, unit* observer, Visit visit)
{
    const u32 id = observer->get_observer_id();
    if (id == no_observer)
        return;
    const base::h_array<const target_visibility*>* seen = c.services.target->get_visible(id);
    if (!seen)
        return;
    for (const target_visibility* record : *seen) {
        // The negated comparison also turns away a visibility that is not a number.
        if (!record || !(record->visibility >= seen_visibility) || !is_alive(record->target))
            continue;
        unit* u = record->target;
        if (u->is_conscious())
            if (unit* linked = u->get_linked(nullptr))
                u = linked;
        visit(u);
    }
}

// The first sighting's priority: healthier and nearer units first.
float sighting_priority(unit* u, unit* vehicle)
{
    const float r = base::distance3(u->get_position(), vehicle->get_position());
    // With health 100 and r = 25 this gives 100 / 5 = 20. The inner floor prevents a division by
    // zero at no distance; the outer one keeps a new entry above 0, which marks it as still to be
    // reported.
    return std::fmax(u->get_health() / std::fmax(std::sqrt(r), 1.0f), 1.0f);
}

bool observe(const report_context& c, unit* member, u32 place)
{
    cocpit_vehicle& v = c.vehicle;
    bool news = false;
    unit* current_target = v.unit->get_target();
    for_each_seen(c, member, [&](unit* u) {
        if (u == current_target)
            return;
        const u32 id = u->get_id();
        const i32 at = find_target(v.observations, id);
        if (at < 0) {
            const float priority = sighting_priority(u, v.unit);
            *find_or_insert_target(&v.observations, id) = {id, u, priority, place};
            news = true;
            return;
        }
        target_entry& e = v.observations[static_cast<u32>(at)];
        // An entry at -1 has had its turn and is never raised again.
        if (!(e.value > 0.0f))
            return;
        // The commander keeps what he holds and the gunner takes over from the others; between the
        // rest, chance decides.
        if (e.word != places::commander) {
            if (place == places::gunner)
                e.word = places::gunner;
            else if (e.word != places::gunner && draw(c.random_state) < 0.5f)
                e.word = place;
        }
        // Each further look adds a quarter: 20 becomes 25, then 31.25.
        e.value *= 1.25f;
        news = true;
    });
    return news;
}

// Drops the sightings that nobody can report any more, then reports the most important one.
void report_best_sighting(const report_context& c)
{
    cocpit_vehicle& v = c.vehicle;
    target_entry* best = nullptr;
    for (target_entry& e : v.observations) {
        unit* member = e.word < crew_place_count ? v.crew[e.word] : nullptr;
        if (!member || !is_alive(e.target) || !unit_can_speak(member)) {
            // A sighting whose reporter is lost is dropped, not handed to another member.
            e.value = reported;
            continue;
        }
        if (!best || e.value > best->value)
            best = &e;
    }
    // When no entry is left to report, best still points at one holding -1, so its value is tested
    // too.
    if (!best || !(best->value > 0.0f))
        return;
    const char* speaker = speaker_of(v, c.desc, static_cast<i32>(best->word));
    say_target_type(c, best->target, speaker, 0, nullptr, false);
    say_direction_to(c, best->target->get_position(), speaker, 0, nullptr);
    best->value = reported;
}

void collect(const report_context& c, unit* observer, u32 place)
{
    cocpit_vehicle& v = c.vehicle;
    for_each_seen(c, observer, [&](unit* u) {
        const u32 id = u->get_id();
        // The first observer keeps the unit, and a group keeps its first unit: ids 0x1203 and
        // 0x1207 share the key 0x1200.
        if (find_target(v.spotted_list, id) >= 0)
            return;
        *find_or_insert_target(&v.spotted_list, id) = {id, u, 0.0f, place};
        const u32 key = group_key(id);
        if (find_target(v.group_list, key) < 0)
            *find_or_insert_target(&v.group_list, key) = {key, u, 0.0f, place};
    });
}

} // namespace

void spotting_pass(const report_context& c, float dt)
{
    cocpit_vehicle& v = c.vehicle;
    if (!is_alive(v.unit))
        return;
    v.report_interval -= dt * (c.services.subs->is_busy(subs_channel::all) ? 0.5f : 1.0f);
    if (v.report_interval > 0.0f)
        return;
    bool found = false;
    // Every member who can speak looks, even after news was found, because each may raise a
    // priority or take an entry over.
    for (u32 p = 0; p < crew_place_count; ++p)
        if (unit_can_speak(v.crew[p]) && observe(c, v.crew[p], p))
            found = true;
    if (found)
        report_best_sighting(c);
    // A draw of 0.5 gives 14.5 s after news, but 3.625 s without.
    v.report_interval = (draw(c.random_state) * 15.0f + 7.0f) * (found ? 1.0f : 0.25f);
}

void rebuild_spotted_lists(const report_context& c, float dt)
{
    cocpit_vehicle& v = c.vehicle;
    if (!is_alive(v.unit))
        return;
    v.chatter_interval -= dt;
    if (v.chatter_interval > 0.0f)
        return;
    v.spotted_list.clear();
    v.group_list.clear();
    if (unit_can_speak(v.crew[places::commander]))
        collect(c, v.unit, places::commander);
    for (u32 p = 0; p < crew_place_count; ++p)
        if (unit_can_speak(v.crew[p]))
            collect(c, v.crew[p], p);
    // Added, not assigned, so the time by which this tick overshot is taken off the next interval.
    v.chatter_interval += draw(c.random_state) * 3.0f + 1.5f;
}

} // namespace cockpit
