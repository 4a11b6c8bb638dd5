/*
 * Builds a mesh manager and a camera, turns lists of nodes into mesh files that the manager makes
 * instances of, and bundles raw pointers to these and to the test modules. The fixture keeps
 * ownership, so a bundle must not outlive it.
 */
#include "tests/cockpit/scene_fixture.h"

namespace test {

scene_fixture::scene_fixture()
    : gobjects(nullptr, [](render::mesh_manager* m) { delete m; }),
      camera(nullptr, [](render::camera* c) { c->destroy(); })
{
    base::h_mes_objdesc mesh_desc("gobjects", &manager);
    gobjects.reset(new render::mesh_manager(&mesh_desc));
    base::h_mes_objdesc camera_desc("camera", nullptr);
    camera.reset(new render::camera(&camera_desc));
}

// Members are destroyed in reverse order of declaration, so the camera and meshes go before the
// object manager and the directory.
scene_fixture::~scene_fixture() = default;

u32 scene_fixture::load(const std::string& name, const std::vector<cab_node>& nodes)
{
    const std::string path = dir.write(name + ".go2", pack::mesh_image(cab_mesh(nodes)));
    return gobjects->create_instance(path.c_str(), true, nullptr, true);
}

cockpit::scene_services scene_fixture::scene()
{
    cockpit::scene_services s;
    s.camera = camera.get();
    s.gobjects = gobjects.get();
    s.divisions = &divisions;
    s.scenecplx = &scenecplx;
    s.defrender = &defrender;
    s.lights = &lights;
    s.defglobal = &defglobal;
    s.addins = &addins;
    s.sightman = &sightman;
    s.sighteff = &sighteff;
    s.mapeff = &mapeff;
    s.landmarks = &landmarks;
    s.select = &select;
    s.scenespr = &scenespr;
    s.weatherman = &weatherman;
    return s;
}

} // namespace test
