#pragma once
// The cockpit object on a real device: the real mesh manager, camera and fader over the test
// tank's meshes and its cockpit description in two layered data folders, the stand-ins of the
// game's other modules, and the test tank itself. The cockpit has an object manager of its own so
// that saved unit ids find their units again.
//
//   test::cockpit_rig rig;            // everything linked, "generate" not yet sent
//   rig.generate();                   // the cockpit builds its vehicles
//   rig.cockpit->set_current_vehicle(0);
#include <memory>
#include <vector>

#include "cockpit/module/cocpits.h"
#include "render/camera/camera.h"
#include "render/meshes/mesh_manager.h"
#include "render/overlays/overlay_objects.h"
#include "tests/render/font/font_rig.h"
#include "tests/support/tank/scene_objects.h"
#include "tests/support/tank/standins.h"
#include "tests/support/tank/tank.h"

namespace test {

// Draws 1, 2, 3, ... and finds objects by the creation index that the test gave them.
class cockpit_objman : public render_objman {
public:
    using render_objman::render_objman;
    u32 random() override { return ++draws; }
    base::i_object* get_object_by_index(u32 index) override;
    // Adds obj to the table under the next creation index.
    void add_indexed(base::i_object* obj);

    u32 draws = 0;

private:
    std::vector<base::i_object*> indexed_;
};

class cockpit_rig {
public:
    cockpit_rig();
    ~cockpit_rig();
    cockpit_rig(const cockpit_rig&) = delete;
    cockpit_rig& operator=(const cockpit_rig&) = delete;

    // A second cockpit over the same world, for loading a state saved by the first.
    std::unique_ptr<cockpit::cocpits, void (*)(cockpit::cocpits*)> make_cockpit();
    void generate() { send(cockpit, "generate"); }
    // Every crew member linked to the vehicle.
    void link_crew();
    // Every crew member seated: each crew record's hatch movement inwards has ended.
    void seat_crew();
    static void send(base::i_object* obj, const char* message);
    // The state that "save" writes, and the errors of loading a state with "load".
    static std::vector<char> save(base::i_object* obj);
    static u32 load(base::i_object* obj, const std::vector<char>& state);

    // The instance of a cockpit mesh of vehicle 0 and a node of it.
    u32 instance(u32 mesh) const;
    u32 node(u32 instance, const char* name) const;

    font_rig f;
    cockpit_objman objman;
    render::mesh_manager* gobjects = nullptr;
    render::camera* camera = nullptr;
    overlays::fader* fader = nullptr;
    test_tank tank{&objman};
    test_unit other{&objman, "truck"}; // a player vehicle without a cockpit
    test_scene scene{&objman};
    group_divisions divisions{&objman};
    fading_sightman sightman{&objman};
    tank_meshbase meshbase{&objman};
    test_addins addins{&objman};
    test_audioman audioman{&objman};
    test_defrender defrender{&objman};
    test_lights lights{&objman};
    test_defglobal defglobal{&objman};
    tank_redef redef{&objman};
    test_animch animch{&objman, {"turret_ch", "hatch_ch"}};
    clear_weather weatherman{&objman};
    tank_coldet coldet{&objman};
    tank_sides sides{&objman};
    tank_cursor cursor{&objman};
    test_scenespr scenespr{&objman};
    tank_landbase landbase{&objman};
    tank_formation formation{&objman};
    tank_target target{&objman};
    tank_gamespec gamespec{&objman};
    tank_subs subs{&objman};
    tank_statistic statistic{&objman};
    test_select select{&objman};
    test_mapeff mapeff{&objman};
    test_landmarks landmarks{&objman};
    tank_deflocal deflocal{&objman};
    test_helper helper{&objman};
    test_sighteff sighteff{&objman};
    cockpit::cocpits* cockpit = nullptr;
};

} // namespace test
