// The core's matrix product against D3DX's, over the same matrices.
#include <d3dx9math.h>

#include <cstring>
#include <random>

#include "bench/figures.h"
#include "core/maths.h"

namespace bench {

namespace {

constexpr u32 matrix_count = 256; // a working set that stays in the first-level cache

struct operands {
    base::mat4 a[matrix_count];
    base::mat4 b[matrix_count];
    base::mat4 out[matrix_count];
};

void fill(operands* o)
{
    // The fixed seed gives both products the same operands in each run, so the ratio does not
    // depend on the draw.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    for (u32 i = 0; i < matrix_count; ++i) {
        for (int k = 0; k < 16; ++k) {
            o->a[i].m[k / 4][k % 4] = value(random);
            o->b[i].m[k / 4][k % 4] = value(random);
        }
    }
}

} // namespace

figure measure_mat4_mul()
{
    // Static storage lets the captureless lambdas below name o, and keeps three arrays of 256
    // matrices off the stack.
    static operands o;
    fill(&o);
    const double engine = best_ns_per_op([](u32 n) {
        for (u32 i = 0; i < n; ++i) {
            const u32 k = i % matrix_count;
            // The right operand is taken one place ahead and wraps, so a[255] is multiplied by
            // b[0].
            base::mat4_mul(&o.out[k], &o.a[k], &o.b[(k + 1) % matrix_count]);
        }
        keep(o.out);
    });
    const double reference = best_ns_per_op([](u32 n) {
        for (u32 i = 0; i < n; ++i) {
            const u32 k = i % matrix_count;
            D3DXMatrixMultiply(reinterpret_cast<D3DXMATRIX*>(&o.out[k]), reinterpret_cast<const D3DXMATRIX*>(&o.a[k]),
                               reinterpret_cast<const D3DXMATRIX*>(&o.b[(k + 1) % matrix_count]));
        }
        keep(o.out);
    });
    // A ratio of 1.0 means the engine may take no longer than D3DX; the empty note lets the figure
    // count as met.
    return {"mat4_mul", engine, "D3DXMatrixMultiply", reference, 1.0, ""};
}

} // namespace bench
