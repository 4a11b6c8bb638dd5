#include "tests/cockpit/report_stand_ins.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace test {

void recording_subs::add_message(const char* key, const char* voice, u32 colour, u32 channel, u8 radio,
                                 const char* prefix)
{
    // Null strings become empty ones, and -1 fills the time that a phrase does not have.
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
    // Closing records count too, so a channel stays busy until its records are removed.
    return std::any_of(records.begin(), records.end(),
                       [&](const record& r) { return channel == subs_channel::all || r.channel == channel; });
}

void recording_subs::clear_channel(u32 channel)
{
    cleared.push_back(channel);
    // The request is kept in cleared even if no record matches it here.
    std::erase_if(records, [&](const record& r) {
        return channel == subs_channel::all || r.channel == channel ||
               (channel == subs_channel::all_but_orders && r.channel != subs_channel::orders);
    });
}

std::vector<std::string> recording_subs::lines() const
{
    std::vector<std::string> out;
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
        // Without a phrase there is no voice to name, so the line holds just the channel and the
        // time.
        if (line.empty())
            line = std::to_string(r.channel) + " :";
        char time[16];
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

// An unknown observer gets an empty list, not null. The list is shared by all observers and
// refilled on each call, and its entries point into seen, so a later see() for the same observer
// may invalidate them.
const base::h_array<const target_visibility*>* test_target::get_visible(u32 observer_id)
{
    list_.clear();
    auto it = seen.find(observer_id);
    if (it != seen.end())
        for (const target_visibility& v : it->second)
            list_.push_back(&v);
    return &list_;
}

void test_target::assign(const unit_group*, const base::h_array<unit*>* targets, u32)
{
    // Copies the unit pointers, so the record does not depend on the caller's list.
    assigned.emplace_back(targets->begin(), targets->end());
}

void test_target::see(u32 observer_id, unit* u, float visibility)
{
    target_visibility v{};
    v.visibility = visibility;
    v.target = u;
    seen[observer_id].push_back(v);
}

const unit_group* test_divisions::get_group(u32 unit_id, u32 whole, u32)
{
    // The same group is returned for any id; the arguments are just recorded.
    group_calls.push_back({unit_id, whole});
    group_.units = group_units.data();
    group_.count = static_cast<u32>(group_units.size());
    return &group_;
}

const division_unit_record* test_divisions::get_unit_record(u32 unit_id)
{
    auto it = records.find(unit_id);
    return it == records.end() ? nullptr : &it->second;
}

division_unit_record& test_divisions::record(u32 unit_id, const char* name, const char* title, unit* first,
                                             unit* second)
{
    // The record keeps a bare pointer to the name. A deque does not move its elements when it
    // grows at the end, so earlier names stay valid.
    names.push_back(name);
    division_unit_record& r = records[unit_id];
    r = {};
    r.name = names.back().c_str();
    std::snprintf(r.title, sizeof r.title, "%s", title);
    r.units[0] = first;
    r.units[1] = second;
    return r;
}

void test_formation::order_move(const move_point_block* where, const unit_group* group, const move_order* order, u32)
{
    // The point and the order are copied, but the group is kept as a pointer.
    orders.push_back({*where, group, *order});
}

bool test_coldet::ray_test(const coldet_segment* segment, coldet_hit* out, unit* ignore, u32, u32, u32, u32)
{
    last_segment = *segment;
    last_ignored = ignore;
    // On a miss the caller's hit is left untouched.
    if (hits)
        *out = hit;
    return hits;
}

} // namespace test
