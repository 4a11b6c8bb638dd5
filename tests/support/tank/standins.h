#pragma once
// Stand-ins of the game's modules that the cockpit object links besides those of the scene
// (scene_objects.h), each an engine object of its interface that records what the cockpit asks of
// it. The test tank's world: one side speaking "eng", a map from (100, 50) to (-100, -50) with a
// margin of 40, and two sights (ids 11 and 12).
#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "api/cockpit/subs.h"
#include "api/outside/coldet.h"
#include "api/outside/cursor.h"
#include "api/outside/deflocal.h"
#include "api/outside/formation.h"
#include "api/outside/gamespec.h"
#include "api/outside/landbase.h"
#include "api/outside/meshbase.h"
#include "api/outside/redef.h"
#include "api/outside/sides.h"
#include "api/outside/sightman.h"
#include "api/outside/statistic.h"
#include "api/outside/target.h"
#include "pack/mesh.h"

namespace test {

class tank_meshbase : public i_meshbase {
public:
    explicit tank_meshbase(i_objman* manager) : i_meshbase(manager, "i_meshbase", "meshbase") {}
    i32 load_mesh(const char* name, u32, const char*) override;
    i32 get_mesh(i32 id) override;

    std::vector<std::string> loaded;
    std::map<i32, i32> instances;
};

class tank_redef : public i_redef {
public:
    explicit tank_redef(i_objman* manager) : i_redef(manager, "i_redef", "redef") {}
    void add(const char* const* names, u32 count) override;
    void remove(const char* const* names, u32 count) override;

    std::multiset<std::string> active;
};

// Hits what the test puts under the ray, if anything; keeps the last ray asked for.
class tank_coldet : public i_coldet {
public:
    explicit tank_coldet(i_objman* manager) : i_coldet(manager, "i_coldet", "coldet") {}
    bool ray_test(const coldet_segment* segment, coldet_hit* out, unit* ignore, u32, u32, u32, u32) override;

    bool hits = false;
    coldet_hit hit{};
    coldet_segment last_segment{};
    unit* last_ignored = nullptr;
};

// A collision object of a unit.
class tank_coldet_object : public coldet_object {
public:
    explicit tank_coldet_object(unit* u) : owner(u) {}
    unit* get_unit() override { return owner; }

    unit* owner;
};

class tank_sides : public i_sides {
public:
    explicit tank_sides(i_objman* manager) : i_sides(manager, "i_sides", "sides") {}
    const side_record* get_side(u32 side_id) override { return side_id < 2 ? &side_ : nullptr; }
    bool is_enemy(u32 own, u32 other) override { return own != other; }

private:
    side_record side_{"eng"};
};

class tank_cursor : public i_cursor {
public:
    explicit tank_cursor(i_objman* manager) : i_cursor(manager, "i_cursor", "cursor") {}
    void show(bool) override {}
    void get_position(float* xy) override
    {
        xy[0] = position[0];
        xy[1] = position[1];
    }

    float position[2] = {};
};

class tank_landbase : public i_landbase {
public:
    explicit tank_landbase(i_objman* manager) : i_landbase(manager, "i_landbase", "landbase") {}
    float get_margin() override { return margin; }
    float get_height(const float*) override { return height; } // flat ground

    float margin = 40.0f, height = 0.0f;
};

class tank_formation : public i_formation {
public:
    explicit tank_formation(i_objman* manager) : i_formation(manager, "i_formation", "formation") {}
    void order_move(const move_point_block* where, const unit_group* group, const move_order* order, u32) override
    {
        ++orders;
        calls.push_back({*where, group, *order});
    }

    struct order_call {
        move_point_block where;
        const unit_group* group;
        move_order order;
    };
    u32 orders = 0;
    std::vector<order_call> calls;
};

// What each observer sees: the records given with see, else the list visible.
class tank_target : public i_target {
public:
    explicit tank_target(i_objman* manager) : i_target(manager, "i_target", "target") {}
    const base::h_array<const target_visibility*>* get_visible(u32 observer_id) override;
    void assign(const unit_group*, const base::h_array<unit*>* targets, u32) override;

    // The observer sees u with that visibility.
    void see(u32 observer_id, unit* u, float visibility = 1.0f);

    base::h_array<const target_visibility*> visible;
    std::map<u32, std::vector<target_visibility>> seen;
    u32 assignments = 0;
    std::vector<std::vector<unit*>> assigned;

private:
    base::h_array<const target_visibility*> seen_list_;
};

class tank_gamespec : public i_gamespec {
public:
    explicit tank_gamespec(i_objman* manager) : i_gamespec(manager, "i_gamespec", "gamespec") {}
    const float* get_map_rect() override { return rect; }

    float rect[4] = {100, 50, -100, -50};
};

class tank_statistic : public i_statistic {
public:
    explicit tank_statistic(i_objman* manager) : i_statistic(manager, "i_statistic", "statistic") {}
    const unit_stats* get_unit_stats(u32) override { return &stats; }

    unit_stats stats{};
};

class tank_deflocal : public i_deflocal {
public:
    explicit tank_deflocal(i_objman* manager) : i_deflocal(manager, "i_deflocal", "deflocal") {}
    bool lights_allowed() override { return allowed; }

    bool allowed = true;
};

// Records the phrases and the calls that manage them.
class tank_subs : public i_subs {
public:
    explicit tank_subs(i_objman* manager) : i_subs(manager, "i_subs", "subs") {}
    void add_message(const char* text_key, const char*, u32, u32 channel, u8, const char*) override;
    void end_line(float, u32) override { ++lines; }
    bool is_busy(u32) override { return false; }
    void clear_channel(u32 channel) override { cleared.push_back(channel); }
    void set_display_flags(u8, u8) override {}
    void set_language(const char* id) override { language = id ? id : ""; }
    bool get_use_hard_language() override { return false; }
    void set_paused(u8 paused_) override { paused = paused_; }

    std::vector<std::pair<std::string, u32>> phrases; // text key, channel
    std::vector<u32> cleared;
    std::string language;
    u32 lines = 0;
    u8 paused = 0;
};

// A mesh node: its name, its parent (by name, "" for the root's children) and its base matrix.
struct cab_node {
    std::string name;
    std::string parent;
    std::array<float, 16> base{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

inline std::array<float, 16> translation(float x, float y, float z)
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

// A root with the nodes below it; a node's children follow it (one level of nesting).
pack::mesh_source cab_mesh(const std::vector<cab_node>& nodes);

// The tank's meshes in folder's "go" folder (folder ends with a backslash): the cockpit's
// "tank_cab" and "tank_gun" with every node that the description names but "odo03", so that the
// odometer has two wheels, and the hull "tank_hull" with the nodes that cockpit nodes follow and
// the hatch lid that is hidden inside. In the cockpit meshes the lamps and the bases of the
// pointers and levers sit apart from the origin, and the level bubble lies in a frame tilted
// 0.3 radians about x.
void write_tank_meshes(const std::string& folder);

// The test tank's two sights: the gunner's (11, key 5) with two reticle steps, a lit reticle
// and a zoom from 2x to 8x; the commander's cupola (12, key 7) with a fixed 1x.
void add_tank_sights(std::map<i32, sight_record>* records);

} // namespace test
