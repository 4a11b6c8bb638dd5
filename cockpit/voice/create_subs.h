#pragma once
// The creator of the subtitle object, for the module's registry ("i_subs").
#include "core/message.h"

namespace base {
class i_object;
}

namespace cockpit {

// Allocates and constructs the object from its creation record; null when out of memory.
base::i_object* create_subs(base::h_mes_objdesc* desc);

} // namespace cockpit
