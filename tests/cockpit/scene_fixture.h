#pragma once
// A cockpit mesh on the real mesh manager and camera, with the stand-ins of the scene, light,
// sprite and render-parameter modules: what the view update, the passes, the markers, the
// instruments and the animations of one vehicle run against.
#include <memory>
#include <string>
#include <vector>

#include "cockpit/instruments/panel.h"
#include "cockpit/views/passes.h"
#include "pack/mesh.h"
#include "render/camera/camera.h"
#include "render/meshes/mesh_manager.h"
#include "tests/support/outside/render_objman.h"
#include "tests/support/tank/scene_objects.h"
#include "tests/support/tank/standins.h"
#include "tests/support/tank/tank.h"
#include "tests/support/temp_dir.h"

namespace test {

struct scene_fixture {
    scene_fixture();
    ~scene_fixture();

    // Loads a mesh of those nodes; the instance id.
    u32 load(const std::string& name, const std::vector<cab_node>& nodes);
    u32 node(u32 instance, const char* name) { return gobjects->find_node(instance, name); }
    const float* user(u32 instance, const char* name)
    {
        return gobjects->get_user_matrix(instance, node(instance, name));
    }

    cockpit::panel_services panel() { return {gobjects.get(), &lights, &defglobal, camera.get(), &addins}; }
    cockpit::scene_services scene();

    temp_dir dir;
    render_objman manager{dir.path().substr(0, dir.path().size() - 1)};
    std::unique_ptr<render::mesh_manager, void (*)(render::mesh_manager*)> gobjects;
    std::unique_ptr<render::camera, void (*)(render::camera*)> camera;
    test_lights lights{&manager};
    test_defglobal defglobal{&manager};
    test_addins addins{&manager};
    test_scenespr scenespr{&manager};
    test_defrender defrender{&manager};
    test_sighteff sighteff{&manager};
    test_mapeff mapeff{&manager};
    test_landmarks landmarks{&manager};
    test_select select{&manager};
    clear_weather weatherman{&manager};
    fading_sightman sightman{&manager};
    test_scene scenecplx{&manager};
    group_divisions divisions{&manager};
};

} // namespace test
