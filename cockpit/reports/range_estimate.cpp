/*
 * Simulates a commander who judges the range to the target by eye and gets better the longer he
 * looks. Each call advances two timers: range_timer_a drives the accuracy, range_timer_b the
 * pauses between announcements. The best usable sight limits the final accuracy, while movement
 * and the commander's values set how fast it is reached. The result goes to the spoken reports
 * and, unrounded, to the range setting.
 */
#include "cockpit/reports/range_estimate.h"

#include <cmath>

#include "api/outside/sightman.h"
#include "api/outside/unit.h"
#include "cockpit/reports/corrections.h"
#include "cockpit/reports/crew_reports.h"
#include "cockpit/reports/random.h"
#include "cockpit/reports/speech.h"
#include "core/maths.h"

namespace cockpit {

namespace {

constexpr u32 rangefinder_lost = 0x10000000;                     // unit_state_block::flags
// Must stay in ascending order, because announced_range takes the first step that is large enough.
constexpr float range_steps[] = {1, 2, 5, 10, 20, 50, 100, 250}; // metres
constexpr float blinding_fade = 0.75f;                           // sights faded further do not count
constexpr float useless_sight = 0.5f;                            // sights with a larger spread do not count

float clamp01(float x)
{
    // A value that is not a number comes out as 1, since fmin returns its other argument.
    return std::fmax(0.0f, std::fmin(1.0f, x));
}

float round_away(float x)
{
    return x < 0.0f ? std::ceil(x - 0.5f) : std::floor(x + 0.5f);
}

void reset_estimate(cocpit_vehicle& v)
{
    v.range_timer_a = v.range_timer_b = 0.0f;
    // Zero means nothing announced yet, so the next due estimate is spoken.
    v.range_value = 0;
    v.range_estimate = 0;
}

// The commander's best sight: the smallest spread of the sights that are not faded out; false when
// none is good enough.
bool best_sight_spread(const report_context& c, float precision, float* best)
{
    cocpit_vehicle& v = c.vehicle;
    const u32 crew_id = static_cast<u32>(v.crew_ids[places::commander]);
    bool found = false;
    for (i32 k = 0;; ++k) {
        const i32 id = v.unit->find_sight(crew_id, k);
        if (id == -1)
            break;
        const float fade = c.services.sightman->get_fade(id);
        if (fade > blinding_fade)
            continue;
        const sight_record* sight = c.services.sightman->get_sight(id);
        if (!sight)
            continue;
        // Precision 0 gives the first spread, precision 1 the second, and values between blend
        // them.
        const float s = clamp01(sight->estimate_spread[0] * (1.0f - precision) + sight->estimate_spread[1] * precision);
        // Fading multiplies the spread: 0.1 at a fade of 0.5 becomes 0.6, which is over the limit,
        // so that sight is passed over.
        const float g = s * (10.0f * fade + 1.0f);
        if (g <= useless_sight && (!found || g < *best)) {
            *best = g;
            found = true;
        }
    }
    return found;
}

} // namespace

u32 announced_range(float estimate, float spread)
{
    // Used when the spread is above the last step. For an estimate of 837 with a spread of 30 the
    // step is 50, and 16.74 steps round to 17, giving 850.
    float step = range_steps[std::size(range_steps) - 1];
    for (float s : range_steps) {
        if (s >= spread) {
            step = s;
            break;
        }
    }
    const float m = round_away(round_away(estimate / step) * step);
    return m > 0.0f && m < 4294967040.0f ? static_cast<u32>(m) : 0;
}

void commander_range_estimate(const report_context& c, const unit_state_block& block, float dt)
{
    cocpit_vehicle& v = c.vehicle;
    // Done before the early returns, so the loss counts even without a living target.
    if (block.flags & rangefinder_lost)
        v.has_arf = 0;
    unit* target = v.unit->get_target();
    if (!v.gunner_override || !is_alive(target))
        return;
    unit* commander = v.crew[places::commander];
    const unit_type* type = commander ? commander->get_type() : nullptr;
    if (!is_alive(commander) || v.current_place == static_cast<i32>(places::commander) || !type) {
        reset_estimate(v);
        return;
    }
    const float q1 = type->crew_values[0], precision = type->crew_values[1], condition = type->crew_values[2],
                q4 = type->crew_values[3];
    v.range_timer_a += dt;
    v.range_timer_b += dt;

    const float* position = v.unit->get_position();
    float velocity[4] = {};
    v.unit->get_velocity(position, velocity);
    const float motion = std::pow(base::length3(velocity), 0.75f) + 0.9f;
    // Each divisor is at most 1, so a weak value can only lengthen the time, and a divisor of 0
    // makes it infinite, which is caught below. At a standstill with all divisors at 1 the effort
    // is 0.9; a precision of 0.5 then gives a settle time of about 11.5 seconds and an interval of
    // about 7.7.
    const float effort = motion / clamp01(q4 + 0.5f) / clamp01(condition + 0.1f) / clamp01(q1 + 0.5f);
    // Seconds until the estimate is as good as the sight allows.
    const float settle = clamp01(1.1f - precision * precision) * effort * 15.0f;
    if (!std::isfinite(settle)) {
        // A commander out of his wits (or values that are not numbers) cannot estimate at all.
        reset_estimate(v);
        return;
    }
    const float interval = std::fmax(settle * 2.0f / 3.0f, 1.0f);
    // A settle time of 0 counts as finished, which avoids dividing by it.
    const float progress = settle > 0.0f ? clamp01(v.range_timer_a / settle) : 1.0f;

    const float* at = target->get_position();
    const float line[3] = {at[0] - position[0], at[1] - position[1], at[2] - position[2]};
    const float range = base::length3(line);
    float best = 0.0f;
    if (!best_sight_spread(c, precision, &best)) {
        reset_estimate(v);
        return;
    }
    // The spread starts at three times the best, at most 1, and shrinks evenly: a best of 0.1 goes
    // from 0.3 over 0.2 at half time to 0.1.
    const float coarse = clamp01(3.0f * best);
    const float spread = coarse * (1.0f - progress) + best * progress;
    // Drawn on every call that gets this far, announced or not, so the shared random state
    // advances each time. The error is at most half the spread: 1000 m with 0.2 gives 900 to 1100.
    const float u = draw(c.random_state);
    const float raw = range * (1.0f + (u - 0.5f) * spread);
    const float estimate = raw > 1.0f ? raw : 1.0f; // a range that is not a number counts as 1 m

    if (v.range_timer_b > interval) {
        // Rounds by the final spread, not the current one, so the step does not depend on
        // progress.
        const u32 m = announced_range(estimate, range * best);
        v.range_estimate = m;
        v.range_timer_b = 0.0f;
        // Speaks only when the hundreds change: after 850 an estimate of 820 stays silent and 910
        // is said. Below 100 m the stored value stays 0, so each due estimate is spoken.
        if (v.range_value == 0 || v.range_value != m / 100) {
            const char* speaker = speaker_of(v, c.desc, places::commander);
            say_distance(c, m, speaker, 0, nullptr);
            say_lead_advice(c, target, estimate, speaker);
            v.range_value = m / 100;
        }
        v.control_values[control_value::range_setting] = estimate;
    } else if (v.has_arf) {
        v.control_values[control_value::range_setting] = estimate;
    }
}

} // namespace cockpit
