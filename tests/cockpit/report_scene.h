#pragma once
// A scene for the crew reports: the test tank with its five crew members at their posts, a
// description that gives each place its voice, and the outside services of a small battle.
#include <string>

#include "cockpit/reports/context.h"
#include "api/shell/text.h"
#include "cockpit/vehicle/crew.h"
#include "pack/textpack.h"
#include "tests/cockpit/recording_subs.h"
#include "tests/support/outside/render_objman.h"
#include "tests/support/tank/scene_objects.h"
#include "tests/support/tank/standins.h"
#include "tests/support/tank/tank.h"
#include "tests/support/temp_dir.h"

namespace test {

// A unit that may be alive but out of his wits, and that moves at a set velocity.
struct test_target_unit : test_unit {
    using test_unit::test_unit;
    // Clearing the flag makes a living unit unconscious; setting it cannot wake one that the base
    // class reports as unconscious.
    bool is_conscious() override { return conscious && test_unit::is_conscious(); }
    void get_velocity(const float*, float* out) override
    {
        for (u32 i = 0; i < 4; ++i)
            out[i] = velocity[i];
    }

    bool conscious = true;
    float velocity[4] = {};
};

// Indexed by place, in the same order as the members and roles in the constructor.
inline constexpr const char* place_voices[5] = {"drv", "gun", "com", "load", "rad"};

struct report_scene {
    report_scene()
    {
        test_unit* members[5] = {&tank.driver, &tank.gunner, &tank.commander, &tank.loader, &tank.radioman};
        const u32 roles[5] = {crew_roles::driver, crew_roles::gunner, crew_roles::commander, crew_roles::loader,
                              crew_roles::radioman};
        tank.vehicle.id = 0x100;
        tank.vehicle.player_bound = 1;
        tank.vehicle.type.side_id = 1;
        for (u32 p = 0; p < 5; ++p) {
            tank.vehicle.add_crew(roles[p], members[p]);
            // The vehicle is 0x100 and its crew 0x101 to 0x105, so sightings can be entered
            // separately for the vehicle and its members.
            members[p]->id = 0x101 + p;
            members[p]->linked = &tank.vehicle;
            members[p]->type.side_id = 1;
            members[p]->type.crew_values[0] = members[p]->type.crew_values[1] = 0.5f;
            members[p]->type.crew_values[2] = members[p]->type.crew_values[3] = 1.0f;
            desc.places[p].crew_sub_mask = place_voices[p];
        }
        vehicle.unit = &tank.vehicle;
        // The scan reaches the crew through vehicle.unit, so the crew records and that pointer
        // must be set first.
        cockpit::scan_crew(&vehicle);
        vehicle.current_place = 1;
        services.subs = &subs;
        services.target = &target;
        services.divisions = &divisions;
        services.sides = &sides;
        services.sightman = &sightman;
        services.weather = &weather;
        services.coldet = &coldet;
        services.land = &land;
        services.formation = &formation;
        services.cursor = &cursor;
        pack::textpack_writer texts;
        texts.add("loc_eng", "txt_subsni_combat", {"Combat:"});
        const std::string pack_path = dir / "subs.textpack";
        texts.write(pack_path);
        manager.get_text()->add_pack_file(pack_path.c_str());
        services.text = manager.get_text();
    }

    // The random state and last direction go in by address, so a report changes the scene's own
    // values and a test can preset or check them between calls.
    cockpit::report_context context() { return {vehicle, desc, &random_state, &last_direction, services}; }

    // A unit of another side at a position.
    test_unit& enemy(test_unit& u, u32 id, float x, float z)
    {
        u.id = id;
        u.type.side_id = 2;
        u.position[0] = x;
        u.position[2] = z;
        return u;
    }

    temp_dir dir;
    render_objman manager{dir.path().substr(0, dir.path().size() - 1)};
    test_tank tank{&manager};
    recording_subs subs{&manager};
    tank_target target{&manager};
    group_divisions divisions{&manager};
    tank_sides sides{&manager};
    fading_sightman sightman{&manager};
    tank_statistic statistic{&manager};
    clear_weather weather{&manager};
    tank_landbase land{&manager};
    tank_formation formation{&manager};
    tank_coldet coldet{&manager};
    tank_cursor cursor{&manager};

    cocpit_vehicle vehicle;
    cocpit_desc_body desc;
    u32 random_state = 0x14031979u;
    // No direction has been said yet, so the first one cannot count as a repetition.
    u32 last_direction = none_u32;
    cockpit::report_services services;
};

} // namespace test
