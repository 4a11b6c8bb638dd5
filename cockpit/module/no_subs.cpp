// The module without a subtitle object: nothing to register.
#include "cockpit/module/registry.h"

namespace cockpit {

bool register_subs()
{
    return false;
}

} // namespace cockpit
