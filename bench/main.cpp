// The engine's benchmark: each figure beside its reference, both measured in this run, with the
// ratio that the engine must keep. Prints a table; exits 0 even when a target is missed, since a
// shared machine can slow one round.
#include <cstdio>

#include "tests/render/meshes/fixtures.h"
#include "bench/figures.h"
#include "tests/support/temp_dir.h"

namespace {

void print(const bench::figure& f)
{
    const double ratio = f.reference_ns > 0 ? f.engine_ns / f.reference_ns : 0;
    const bool met = f.reference_ns > 0 && ratio <= f.most_ratio && f.note.empty();
    std::printf("%-40s %12.1f ns   %-34s %12.1f ns   %6.2f x  (at most %.2f)  %s%s%s\n", f.work.c_str(), f.engine_ns,
                f.reference.c_str(), f.reference_ns, ratio, f.most_ratio, met ? "met" : "MISSED",
                f.note.empty() ? "" : ": ", f.note.c_str());
    if (!f.detail.empty())
        std::printf("    %s\n", f.detail.c_str());
    std::fflush(stdout);
}

} // namespace

int main()
{
    std::printf("%-40s %15s   %-34s %15s   %8s\n", "work", "engine", "reference", "reference", "ratio");
    test::mesh_objman objman;
    test::temp_dir folder;
    print(bench::measure_mat4_mul());
    print(bench::measure_world_matrices(&objman));
    for (const bench::figure& f : bench::measure_nearest_hit(&objman))
        print(f);
    print(bench::measure_name_lookup());
    print(bench::measure_archive_lookup(folder.path()));
    print(bench::measure_control_tick());
    return 0;
}
