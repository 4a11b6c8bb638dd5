#include "tests/cockpit/scene_fixture.h"

namespace test {

pack::mesh_source cab_mesh(const std::vector<cab_node>& nodes)
{
    // Records: the root, then each top-level node directly followed by its children, so that
    // every node's children are consecutive.
    std::vector<const cab_node*> order;
    for (const cab_node& n : nodes)
        if (n.parent.empty()) {
            order.push_back(&n);
            for (const cab_node& c : nodes)
                if (c.parent == n.name)
                    order.push_back(&c);
        }
    pack::mesh_source s;
    pack::mesh_node root;
    root.name = "root";
    s.nodes.push_back(root);
    for (const cab_node* n : order) {
        pack::mesh_node record;
        record.name = n->name;
        record.base = static_cast<u32>(s.matrices.size());
        s.matrices.push_back(n->base);
        record.parent = 0;
        for (u32 i = 0; i < s.nodes.size(); ++i)
            if (!n->parent.empty() && s.nodes[i].name == n->parent)
                record.parent = i;
        s.nodes.push_back(record);
    }
    // Children lists from the parents.
    for (u32 i = 0; i < s.nodes.size(); ++i)
        for (u32 c = 1; c < s.nodes.size(); ++c)
            if (s.nodes[c].parent == i) {
                if (s.nodes[i].child_count == 0)
                    s.nodes[i].first_child = c;
                ++s.nodes[i].child_count;
            }
    return s;
}

scene_fixture::scene_fixture()
    : gobjects(nullptr, [](render::mesh_manager* m) { delete m; }),
      camera(nullptr, [](render::camera* c) { c->destroy(); })
{
    base::h_mes_objdesc mesh_desc("gobjects", &manager);
    gobjects.reset(new render::mesh_manager(&mesh_desc));
    base::h_mes_objdesc camera_desc("camera", nullptr);
    camera.reset(new render::camera(&camera_desc));
}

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
