#pragma once
// The mesh manager's test bench: an object manager with the real archive manager and a scratch
// string pool, mesh images written to real files, and generated hierarchies and triangle soups
// with an independent reading of what they should give (D3DX's own maths).
#include <d3dx9math.h>

#include <memory>
#include <random>
#include <string>

#include "pack/mesh.h"
#include "render/meshes/mesh_manager.h"
#include "shell/data/arcman.h"
#include "tests/shell/data/data_objman.h"
#include "tests/support/temp_dir.h"

namespace test {

class mesh_objman : public data_objman {
public:
    mesh_objman() : archives(this) { arcman = &archives; }

    base::h_strlist* begin_temp_strings() override
    {
        marks.push_back(temp.count());
        return &temp;
    }
    void end_temp_strings() override
    {
        temp.truncate(marks.back());
        marks.pop_back();
    }

    shell::archive_manager archives;
    base::h_strlist temp;
    std::vector<u32> marks;
};

struct manager_deleter {
    void operator()(render::mesh_manager* m) const { delete m; }
};
using manager_ptr = std::unique_ptr<render::mesh_manager, manager_deleter>;

manager_ptr make_manager(i_objman* objman);

// The image at dir\name.go2; returns the path.
std::string write_mesh(const temp_dir& dir, const std::string& name, const pack::mesh_source& source);

// A random tree of count nodes, children consecutive, with full, translation-only, identity and
// file-identity base handles and a matrix table to match.
pack::mesh_source random_hierarchy(std::mt19937* random, u32 count);

// The world matrix of node as D3DX computes it from the file's records and the user matrices.
D3DXMATRIX expected_world(const pack::mesh_source& source, const std::vector<D3DXMATRIX>& user, u32 node);
D3DXMATRIX file_base(const pack::mesh_source& source, u32 node);

// One node with one part covering a triangle soup of geometry record 0 inside a box.
pack::mesh_source triangle_soup(std::mt19937* random, u32 triangles);

// The largest difference between the 16 floats of a and b.
float matrix_difference(const float* a, const float* b);

} // namespace test
