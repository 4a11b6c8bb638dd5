#pragma once
// Stand-ins of the game's modules that the crew reports, designations and the control tick call:
// a subtitle queue that records every phrase, and the targets, divisions, sides, terrain,
// formations, collisions and cursor of a small battle (sights, statistics and weather are the
// test tank's).
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "api/cockpit/subs.h"
#include "api/outside/coldet.h"
#include "api/outside/cursor.h"
#include "api/outside/divisions.h"
#include "api/outside/formation.h"
#include "api/outside/landbase.h"
#include "api/outside/target.h"

namespace test {

// Keeps every record as it was queued; nothing is shown. A line is the phrases of one channel up
// to its closing record.
class recording_subs : public i_subs {
public:
    explicit recording_subs(i_objman* manager) : i_subs(manager, "i_subs", "subs") {}

    struct record {
        std::string key, voice, prefix;
        u32 colour, channel;
        u8 radio;
        float time; // the closing time as passed
        bool closing;
    };

    void add_message(const char* key, const char* voice, u32 colour, u32 channel, u8 radio,
                     const char* prefix) override;
    void end_line(float seconds, u32 channel) override;
    bool is_busy(u32 channel) override;
    void clear_channel(u32 channel) override;
    void set_display_flags(u8, u8) override {}
    void set_language(const char* id) override { language = id ? id : ""; }
    bool get_use_hard_language() override { return hard_language; }
    void set_paused(u8 on) override { paused = on; }

    // The closed lines, oldest first, as "channel voice: prefix key key ... /time" (no prefix part
    // when it is empty); records still open are left out. take_lines also forgets them all.
    std::vector<std::string> lines() const;
    std::vector<std::string> take_lines();

    std::vector<record> records;
    std::vector<u32> cleared;
    std::string language;
    bool hard_language = true;
    u8 paused = 0;
};

// What each observer sees.
class test_target : public i_target {
public:
    explicit test_target(i_objman* manager) : i_target(manager, "i_target", "target") {}
    const base::h_array<const target_visibility*>* get_visible(u32 observer_id) override;
    void assign(const unit_group* group, const base::h_array<unit*>* targets, u32) override;

    // observer sees u with that visibility.
    void see(u32 observer_id, unit* u, float visibility = 1.0f);

    std::map<u32, std::vector<target_visibility>> seen;
    std::vector<std::vector<unit*>> assigned;

private:
    base::h_array<const target_visibility*> list_;
};

class test_divisions : public i_divisions {
public:
    explicit test_divisions(i_objman* manager) : i_divisions(manager, "i_divisions", "divisions") {}
    const player_unit_list* get_player_units() override { return &players; }
    const unit_group* get_group(u32 unit_id, u32 whole, u32) override;
    const division_unit_record* get_unit_record(u32 unit_id) override;
    void set_viewed_unit(u32 unit_id) override { viewed = unit_id; }

    // The record of a unit id: its name, title and units.
    division_unit_record& record(u32 unit_id, const char* name, const char* title, unit* first, unit* second = nullptr);

    player_unit_list players{};
    std::map<u32, division_unit_record> records;
    std::deque<std::string> names; // kept alive for the records
    std::vector<unit*> group_units;
    std::vector<std::pair<u32, u32>> group_calls; // unit id, whole
    u32 viewed = 0;

private:
    unit_group group_{};
};

// Flat ground at height.
class test_landbase : public i_landbase {
public:
    explicit test_landbase(i_objman* manager) : i_landbase(manager, "i_landbase", "landbase") {}
    float get_margin() override { return margin; }
    float get_height(const float*) override { return height; }

    float margin = 40.0f, height = 2.0f;
};

class test_formation : public i_formation {
public:
    explicit test_formation(i_objman* manager) : i_formation(manager, "i_formation", "formation") {}
    void order_move(const move_point_block* where, const unit_group* group, const move_order* order, u32) override;

    struct order_call {
        move_point_block where;
        const unit_group* group;
        move_order order;
    };
    std::vector<order_call> orders;
};

// Hits what the test puts under the ray, if anything.
class test_coldet : public i_coldet {
public:
    explicit test_coldet(i_objman* manager) : i_coldet(manager, "i_coldet", "coldet") {}
    bool ray_test(const coldet_segment* segment, coldet_hit* hit, unit* ignore, u32, u32, u32, u32) override;

    bool hits = false;
    coldet_hit hit{};
    coldet_segment last_segment{};
    unit* last_ignored = nullptr;
};

// A collision object of a unit.
class test_coldet_object : public coldet_object {
public:
    explicit test_coldet_object(unit* u) : owner(u) {}
    unit* get_unit() override { return owner; }
    unit* owner;
};

class test_cursor : public i_cursor {
public:
    explicit test_cursor(i_objman* manager) : i_cursor(manager, "i_cursor", "cursor") {}
    void show(bool) override {}
    void get_position(float* xy) override
    {
        xy[0] = position[0];
        xy[1] = position[1];
    }

    float position[2] = {};
};

} // namespace test
