// The module with the voice part: its subtitle object registers under "i_subs".
#include "cockpit/module/registry.h"
#include "cockpit/voice/create_subs.h"
#include "core/factory.h"

namespace cockpit {

bool register_subs()
{
    return GetFactory2()->add_creator("i_subs", &create_subs);
}

} // namespace cockpit
