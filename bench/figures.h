#pragma once
// The figures of the benchmark, one function each, measured through the engine's own code.
#include "bench/timing.h"

namespace test {
class mesh_objman;
}

namespace bench {

figure measure_mat4_mul();
figure measure_world_matrices(test::mesh_objman* objman);
// The nearest hit on one thread against D3DX and against the triangles tested one by one, and with
// four workers against one thread.
std::vector<figure> measure_nearest_hit(test::mesh_objman* objman);
figure measure_name_lookup();
figure measure_archive_lookup(const std::string& folder);
// One control tick of the cockpit on the test tank's world (needs a display for its render device).
figure measure_control_tick();

} // namespace bench
