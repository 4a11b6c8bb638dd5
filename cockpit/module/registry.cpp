// Every class of the cockpit module registers its creator here, in one file and in the order
// below: the static initialisers of separate files run in no fixed order.
#include "cockpit/module/cocpits.h"
#include "cockpit/voice/create_subs.h"
#include "core/factory.h"

namespace {

// Elements of an initialiser list are evaluated in order.
const bool registered[] = {
    GetFactory2()->add_creator("i_subs", &cockpit::create_subs),
    base::register_class<cockpit::cocpits>("i_cocpits"),
};

} // namespace
