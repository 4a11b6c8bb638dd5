/*
 * Replaces engine modules with objects that write down the calls made on them and answer from
 * public fields. Setters store into maps keyed by id or handle, where the last value wins, or
 * append to vectors, where the order of calls survives. Getters hand back fields that a test fills
 * beforehand, so control runs from the test into a field, through the cockpit's call, and back to
 * a field that the test compares. The constructors register nothing themselves; they pass the
 * manager and two names to the interface's base class.
 */
#pragma once
// Stand-ins of the game's scene, light, sprite and render-parameter modules that the cockpit's
// view, passes, markers and lamps talk to. Each keeps what it was told, for the tests to read.
#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "api/outside/addins.h"
#include "api/outside/defglobal.h"
#include "api/outside/defrender.h"
#include "api/outside/divisions.h"
#include "api/outside/landmarks.h"
#include "api/outside/lights.h"
#include "api/outside/mapeff.h"
#include "api/outside/scenecplx.h"
#include "api/outside/scenespr.h"
#include "api/outside/select.h"
#include "api/outside/sighteff.h"
#include "api/outside/sightman.h"
#include "api/outside/weatherman.h"

namespace test {

// Lights numbered from 1 in the order they are made; each keeps its record and what it was set.
class test_lights : public i_lights {
public:
    explicit test_lights(i_objman* manager) : i_lights(manager, "i_lights", "lights") {}

    // The zero defaults let a test tell a light that was only created from one that was later
    // enabled, coloured or ranged.
    struct light {
        light_desc record;
        u8 enabled = 0;
        u32 colour = 0;
        float direction[4] = {}, position[4] = {}, matrix[16] = {};
        float range = 0.0f, cone_tangent = 0.0f, cone_angle = 0.0f;
        u32 cone_calls = 0;
    };

    i32 create_light(const light_desc* desc, float, u32, u32) override;
    // The directions given here are dropped, so a test can't read them back; the single-light
    // setters below are the ones with fields to fill.
    void set_directions(i32, const float (*)[4], u32) override {}
    // operator[] adds an entry for an unknown id instead of failing, here and in the other setters
    // of this form. A stray id therefore shows up as an extra element in lights.
    void set_enabled(i32 id, u8 on) override { lights[id].enabled = on; }
    void set_light_direction(i32 id, const float* d) override;
    void set_light_position(i32 id, const float* p) override;
    void set_color(i32 id, u32 argb) override { lights[id].colour = argb; }
    void set_light_matrix(i32 id, const float* m) override;
    void set_range(i32 id, float range) override { lights[id].range = range; }
    void set_light_cone(i32 id, float tangent, float angle) override;
    light_desc* get_light(i32 id) override;
    // The mode becomes signed so that -1 stays free for the reset state; a mode of 0xFFFFFFFF
    // would look the same as a reset.
    void set_camera_light(u32 mode) override { camera_light = static_cast<i32>(mode); }
    void reset_camera_light(u32) override { camera_light = -1; }

    // A map entry keeps its address while others are inserted, so a pointer to a record in it
    // survives the making of more lights.
    std::map<i32, light> lights;
    i32 camera_light = -1; // the mode, -1 after a reset
};

class test_defglobal : public i_defglobal {
public:
    explicit test_defglobal(i_objman* manager) : i_defglobal(manager, "i_defglobal", "defglobal") {}
    // Turning a light off stores 0 and keeps the entry, so a light present with 0 was registered
    // once, and an absent one was not.
    void set_light(i32 light, u32 on) override { registered[light] = on; }
    i32 get_ambient(u32) override { return ambient; }

    i32 ambient = -1;
    std::map<i32, u32> registered;
};

class test_addins : public i_addins {
public:
    explicit test_addins(i_objman* manager) : i_addins(manager, "i_addins", "addins") {}

    // The matrix is an array inside the record, so a stored draw doesn't depend on the caller's
    // buffer staying alive.
    struct drawn {
        i32 id;
        float matrix[16];
        u32 pass;
    };

    i32 create_addin(const char* name, const float*) override;
    // Only the last mode of an id is kept, and the float is dropped.
    void set_mode(i32 id, u32 mode, float) override { modes[id] = mode; }
    void set_matrix(i32 id, const float* m) override;
    void draw(i32 id, const float* m, u32, u32 pass) override;

    std::vector<std::string> names; // made, numbered from 1
    std::map<i32, u32> modes;
    std::map<i32, std::vector<float>> matrices;
    std::vector<drawn> draws;
};

class test_scenespr : public i_scenespr {
public:
    explicit test_scenespr(i_objman* manager) : i_scenespr(manager, "i_scenespr", "scenespr") {}

    struct sprite {
        u8 shown = 0;
        float rect[4] = {};
        u32 alpha = 0;
        float size = 0.0f;
    };

    // Whatever bank is asked for, the answer is 1. The counter is what tells a repeated load from
    // a single one.
    i32 load_bank(const char*, u32) override
    {
        ++banks_loaded;
        return 1;
    }
    void set_set_params(i32, const float*, i32, float, float) override {}
    // Reads exactly 16 floats from m. The set id is ignored, so with several sets the field holds
    // the matrix given last.
    void set_set_matrix(i32, const float* m) override { std::copy(m, m + 16, matrix); }
    i32 create_sprite(i32, const char*, const sprite_desc*, u32) override;
    // Updates and draws go into one list as text, such as "update 1" then "draw 1", so a test can
    // check their order against each other and not just their number.
    void update_set(i32 set) override { calls.push_back("update " + std::to_string(set)); }
    void draw_set(i32 set) override { calls.push_back("draw " + std::to_string(set)); }
    // Sprites are keyed by their own id alone. The set id is dropped, so equal sprite ids in two
    // sets would share one entry.
    void show_sprite(i32, i32 id, u8 shown) override { sprites[id].shown = shown; }
    void set_sprite_rect(i32, i32 id, const float* rect) override;
    void set_sprite_alpha(i32, i32 id, u32 argb) override { sprites[id].alpha = argb; }
    void set_sprite_param(i32, i32 id, float size) override { sprites[id].size = size; }

    i32 next_sprite = 1;
    u32 banks_loaded = 0;
    float matrix[16] = {}; // of the set
    std::map<i32, sprite> sprites;
    std::vector<std::string> calls;
};

class test_defrender : public i_defrender {
public:
    explicit test_defrender(i_objman* manager) : i_defrender(manager, "i_defrender", "defrender") {}
    // The name is copied into a string key, and a later value for the same name replaces the
    // earlier one.
    void set_bool_param(const char* name, u8 value) override { params[name] = value; }
    bool is_pass_enabled() override { return pass_enabled; }

    std::map<std::string, u8> params;
    // True by default, so code that asks first goes ahead unless a test switches the pass off.
    bool pass_enabled = true;
};

// Records "sight" at every render.
class test_sighteff : public i_sighteff {
public:
    explicit test_sighteff(i_objman* manager) : i_sighteff(manager, "i_sighteff", "sighteff") {}
    void render() override { calls.push_back("sight"); }

    std::vector<std::string> calls;
};

class test_mapeff : public i_mapeff {
public:
    explicit test_mapeff(i_objman* manager) : i_mapeff(manager, "i_mapeff", "mapeff") {}
    bool is_shown() override { return shown; }
    bool is_active() override { return active; }

    bool shown = false, active = false;
};

class test_landmarks : public i_landmarks {
public:
    explicit test_landmarks(i_objman* manager) : i_landmarks(manager, "i_landmarks", "landmarks") {}
    // emplace_back builds a new vector from the range m to m + 16, so each call adds its own copy
    // and the whole history stays readable.
    void set_view_matrix(const float* m) override { matrices.emplace_back(m, m + 16); }

    std::vector<std::vector<float>> matrices;
};

class test_select : public i_select {
public:
    explicit test_select(i_objman* manager) : i_select(manager, "i_select", "select") {}
    void set_view_matrix(const float* m, u32) override { matrices.emplace_back(m, m + 16); }

    std::vector<std::vector<float>> matrices;
};

class clear_weather : public i_weatherman {
public:
    explicit clear_weather(i_objman* manager) : i_weatherman(manager, "i_weatherman", "weatherman") {}
    float get_visibility() override { return visibility; }
    void set_optics_factor(float factor) override { optics_factor = factor; }

    float visibility = 1000.0f;
    // Negative until set_optics_factor is called, which lets a test see that no factor came, as
    // long as real factors are not negative.
    float optics_factor = -1.0f;
};

class fading_sightman : public i_sightman {
public:
    explicit fading_sightman(i_objman* manager) : i_sightman(manager, "i_sightman", "sightman") {}
    const sight_record* get_sight(i32 id) override;
    float get_fade(i32 id) override;

    std::map<i32, sight_record> records;
    std::map<i32, float> fades;
};

// Every unit of the player forms one group; the scene shows or hides entries by handle.
class test_scene : public i_scenecplx {
public:
    explicit test_scene(i_objman* manager) : i_scenecplx(manager, "i_scenecplx", "scenecplx") {}
    // Handles run 1, 2, 3 in call order and the arguments are dropped, so adding the same object
    // twice yields two handles.
    i32 add_object(i32, u32, u32, float, u32, u32) override { return next_handle++; }
    // Hiding stores 0 and does not erase, so a handle without an entry was never given a
    // visibility.
    void set_visible(i32 handle, u32 visible) override { visible_by_handle[handle] = visible; }
    void set_mode(i32 handle, u32 mode) override { modes[handle] = mode; }

    i32 next_handle = 1;
    std::map<i32, u32> visible_by_handle, modes;
};

class group_divisions : public i_divisions {
public:
    explicit group_divisions(i_objman* manager) : i_divisions(manager, "i_divisions", "divisions") {}
    const player_unit_list* get_player_units() override;
    const unit_group* get_group(u32 unit_id, u32 whole, u32 reserved) override;
    const division_unit_record* get_unit_record(u32 unit_id) override;
    void set_viewed_unit(u32 unit_id) override { viewed = unit_id; }

    // The record of a unit id: its name, title and units.
    division_unit_record& record(u32 unit_id, const char* name, const char* title, unit* first, unit* second = nullptr);

    std::vector<player_unit_entry> player_units;
    std::vector<unit*> group;
    u32 viewed = 0;
    std::map<u32, division_unit_record> records;
    // A deque leaves its elements in place on push_back, so a character pointer taken from one
    // stays valid. A vector could move the strings, and a short string's text may live inside the
    // moved object.
    std::deque<std::string> names; // kept for the records

private:
    player_unit_list list_{};
    unit_group group_{};
};

} // namespace test
