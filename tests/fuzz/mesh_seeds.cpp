// Seeds of the mesh image: the sample's meshes, the damaged-image sweep's mesh, and a triangle soup
// in the ray queries' layout under a small hierarchy.
#include "pack/mesh.h"
#include "sample/install/mesh_text.h"
#include "tests/fuzz/seeds.h"
#include "tests/render/meshes/sweep_fixture.h"

int main(int argc, char** argv)
{
    const fuzz::s_seed_args args = fuzz::seed_args(argc, argv);
    for (const char* name : {"ground", "tank", "tank_cab", "tank_gun", "target"}) {
        const std::vector<u8> text = fuzz::repository_file(args, std::string("sample/data/meshes/") + name + ".mesh");
        pack::mesh_source source;
        std::string error;
        if (!sample_pack::compile_mesh(std::string(text.begin(), text.end()), &source, &error)) {
            std::fprintf(stderr, "seeds: %s: %s\n", name, error.c_str());
            return 1;
        }
        // Set between the compile, which fills source, and mesh_image, which lays it out; set any
        // later it would not reach the seed.
        source.node_hash_size = 64;
        fuzz::write_seed(args, name, pack::mesh_image(source));
    }
    fuzz::write_seed(args, "sweep", test::mesh_fixture());

    pack::mesh_source soup;
    // Four corners of a unit square at z = 0, then two more rows of four values for each corner.
    // The six indices make the triangles 0 1 2 and 2 1 3, which share the edge from 1 to 2.
    soup.geometry.push_back(pack::ray_geometry({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}},
                                               {{0, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}},
                                               {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 1, 1, 0}},
                                               {0, 1, 2, 2, 1, 3}));
    soup.materials.push_back({"soup", "", {1, 1, 1, 1}, 0, 0, 100});
    soup.matrices.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    for (u32 i = 0; i < 3; ++i) {
        pack::mesh_node node;
        node.name = "soup" + std::to_string(i);
        // Node 0 is the root and has no parent; nodes 1 and 2 hang below it. The child range set
        // after the loop has to agree with this.
        node.parent = i ? 0 : 0xFFFFFFFFu;
        node.base = i == 2 ? 0 : 0xFFFFFFFFu;
        pack::mesh_part part;
        // Node 1 covers only the second triangle, indices 3 to 5, so a part that starts past zero
        // is seeded too. The others cover all six indices; 3 + 3 must not pass that count.
        part.first_index = i == 1 ? 3 : 0;
        part.index_count = i == 1 ? 3 : 6;
        part.extents = {1, 1, 1, 0};
        node.parts.push_back(part);
        soup.nodes.push_back(node);
    }
    soup.nodes[0].first_child = 1;
    soup.nodes[0].child_count = 2;
    soup.blocks = {{"lights", 1, 2, 3, "x"}, {"marks", 0, 0, 0, ""}};
    fuzz::write_seed(args, "soup", pack::mesh_image(soup));
    // The same soup goes out a second time with only the two hash sizes changed, so the pair
    // differs in nothing but the lookup tables.
    soup.node_hash_size = 8;
    soup.block_hash_size = 4;
    fuzz::write_seed(args, "soup_hashed", pack::mesh_image(soup));
    return 0;
}
