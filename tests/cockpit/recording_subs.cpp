/*
 * Stores queued phrases and closings as records in call order, and folds them into text lines when
 * a test asks. Phrases of several channels may interleave in the one list; folding sorts them out
 * again by channel. Taking the lines empties the list, which also makes the channels idle.
 */
#include "tests/cockpit/recording_subs.h"

#include <algorithm>
#include <cstdio>

namespace test {

void recording_subs::add_message(const char* key, const char* voice, u32 colour, u32 channel, u8 radio,
                                 const char* prefix)
{
    // While paused, phrases are dropped, not kept for later.
    if (!paused)
        records.push_back(
            {key ? key : "", voice ? voice : "", prefix ? prefix : "", colour, channel, radio, -1.0f, false});
}

void recording_subs::end_line(float seconds, u32 channel)
{
    if (!paused)
        records.push_back({"", "", "", 0, channel, 0, seconds, true});
}

bool recording_subs::is_busy(u32 channel)
{
    // A closed line still counts as busy until its records are taken or cleared.
    return std::any_of(records.begin(), records.end(),
                       [&](const record& r) { return channel == subs_channel::all || r.channel == channel; });
}

void recording_subs::clear_channel(u32 channel)
{
    cleared.push_back(channel);
    std::erase_if(records, [&](const record& r) {
        return channel == subs_channel::all || r.channel == channel ||
               (channel == subs_channel::all_but_orders && r.channel != subs_channel::orders);
    });
}

std::vector<std::string> recording_subs::lines() const
{
    std::vector<std::string> out;
    // Holds one unfinished line per channel, so interleaved channels do not mix.
    std::map<u32, std::string> open;
    for (const record& r : records) {
        std::string& line = open[r.channel];
        if (!r.closing) {
            if (line.empty()) {
                line = std::to_string(r.channel) + " " + r.voice + ":";
                if (!r.prefix.empty())
                    line += " " + r.prefix;
            }
            line += " " + r.key;
            continue;
        }
        // A closing without phrases still gives a line, such as "3 : /5".
        if (line.empty())
            line = std::to_string(r.channel) + " :";
        char time[16];
        // %g prints 5.0f as "5" and -1.0f as "-1".
        std::snprintf(time, sizeof time, " /%g", r.time);
        out.push_back(line + time);
        line.clear();
    }
    return out;
}

std::vector<std::string> recording_subs::take_lines()
{
    std::vector<std::string> out = lines();
    records.clear();
    return out;
}

} // namespace test
