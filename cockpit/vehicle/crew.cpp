/*
 * Builds a vehicle's crew tables from its unit: scan_crew walks the unit's crew records, finds the
 * place for each role through place_of_role and files the member, record index and mask bits under
 * that place.
 */
#include "cockpit/vehicle/crew.h"

#include <algorithm>
#include <iterator>

#include "api/outside/unit.h"

namespace cockpit {

namespace {

struct role_place {
    u32 role;
    u32 place;
};

constexpr role_place role_places[] = {
    {crew_roles::driver, places::driver},       {crew_roles::gunner, places::gunner},
    {crew_roles::commander, places::commander}, {crew_roles::loader, places::loader},
    {crew_roles::radioman, places::radioman},
};

} // namespace

i32 place_of_role(u32 role)
{
    for (const role_place& rp : role_places)
        if (rp.role == role)
            return static_cast<i32>(rp.place);
    return -1;
}

void scan_crew(cocpit_vehicle* v)
{
    // Every place starts empty: a place that the unit leaves empty keeps no member from before.
    v->crew_mask = v->crew_mask_b = v->crew_mask_c = 0;
    std::fill(std::begin(v->crew), std::end(v->crew), nullptr);
    std::fill(std::begin(v->crew_ids), std::end(v->crew_ids), -1);
    if (!v->unit)
        return;
    // The list ends at the first null record. k counts records, not places, and is kept in
    // crew_ids so that the record can be fetched again.
    for (u32 k = 0;; ++k) {
        const unit_crew_record* record = v->unit->get_crew_record(k);
        if (!record)
            break;
        const i32 place = place_of_role(record->role);
        if (place < 0)
            continue;
        ::unit* member = v->unit->get_crew_member(k);
        if (!member)
            continue;
        const u32 bit = 1u << place;
        v->crew_mask |= bit;
        if (record->hatch != -1)
            v->crew_mask_b |= bit;
        v->crew[place] = member;
        v->crew_ids[place] = static_cast<i32>(k);
        if (record->flags & crew_flags::commands_hatch)
            v->crew_mask_c |= bit;
    }
    // A record can carry commands_hatch while its hatch is -1; crew_mask_b then lacks the bit, and
    // this step takes it out of crew_mask_c.
    v->crew_mask_b &= v->crew_mask;
    v->crew_mask_c &= v->crew_mask_b;
}

} // namespace cockpit
