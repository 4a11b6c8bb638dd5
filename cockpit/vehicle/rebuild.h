#pragma once
// What a later "generate" keeps of a vehicle record that it builds again. The cockpit meshes'
// scene entries, the lamp lights, the interior light and the add-ins belong to outside modules
// that offer no way to free them: the record keeps each one that would be made the same again,
// and hides or switches off the others before it forgets them, so that nothing it no longer
// drives stays in view or alight.
#include "api/cockpit/desc.h"
#include "cockpit/vehicle/vehicle.h"

class i_addins;
class i_defglobal;
class i_lights;
class i_scenecplx;

namespace cockpit {

struct rebuild_services {
    i_scenecplx* scenecplx;
    i_lights* lights;
    i_defglobal* defglobal;
    i_addins* addins;
};

// What of v, built from the description made_from (null for none), the description next (null for
// none) makes alike: a mesh made from the same mesh name, a light made from the same light
// description, and the add-ins when their rows and the meshes they sit on are the same. The rest
// is given up and its ids are set to none (mesh instances too: the scene keeps drawing from a
// hidden entry's instance, so the instance is not released). True when the add-ins are kept.
bool keep_what_is_unchanged(cocpit_vehicle* v, const cocpit_desc_body* made_from, const cocpit_desc_body* next,
                            const rebuild_services& s);

// A record that now stands for another unit forgets what the old unit's crew saw.
void forget_targets(cocpit_vehicle* v);

} // namespace cockpit
