#pragma once
// The sample's effects compiled by pack/, the damaged copies of them that users' installations
// have shown, and a reader of the effect view, for the effect tests and the damaged-image sweep.
#include <string>
#include <vector>

#include "core/types.h"

namespace test {

// The sample effect name (sample/effects or the sample's own data), compiled.
std::string compiled_sample_effect(const std::string& name);

struct s_damaged_effect {
    const char* effect; // the sample effect it was made from
    u32 cut;            // the length it was cut to, or none_u32
    u32 at;             // the byte offset of the word overwritten with 0xFFFFFFFF, or none_u32
};
// The damaged compiled effects of the installations tried so far.
extern const s_damaged_effect damaged_effects[7];
std::string damaged_effect(const s_damaged_effect& d);

// The fixture of the sweep: the largest sample effect.
std::string effect_fixture();
// Attaches the view and walks every technique's name.
void read_all_effect(const void* data, u32 size);

} // namespace test
