// The compiled effect's view as the effect manager uses it before D3DX loads the bytes: attach,
// then the technique names that a caller asks for. D3DX's own loader stays under Wine.
#include <cstring>

#include "render/effects/effect_view.h"
#include "tests/fuzz/input.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size)
{
    const fuzz::input in(data, size);
    render::effect_view view;
    if (!view.attach({in.data(), in.size()})) {
        FUZZ_EXPECT(view.empty());
        return 0;
    }
    FUZZ_EXPECT(render::is_compiled_effect({in.data(), in.size()}));
    // Every record takes bytes of the image, so no count can pass its size.
    FUZZ_EXPECT(view.technique_count() <= in.size() && view.parameter_count() <= in.size());
    FUZZ_EXPECT(view.shader_count() <= in.size());
    for (u32 i = 0; i < view.technique_count(); ++i) {
        const char* name = view.technique_name(i);
        FUZZ_EXPECT(name && std::strlen(name) < in.size());
    }
    FUZZ_EXPECT(view.technique_name(view.technique_count()) == nullptr);
    return 0;
}
