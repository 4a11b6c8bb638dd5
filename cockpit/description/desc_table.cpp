/*
 * Keeps the description table sorted while it is searched and extended. Lookup and insertion share
 * one bisection: a lookup uses its result, an insertion the last position it probed.
 * Find-or-insert runs both in turn, and its pointer into the vector holds only until the next
 * insertion.
 */
#include "cockpit/description/desc_table.h"

namespace cockpit {

namespace {

// Bisection over the names; *last receives the last position probed.
i32 bisect(const desc_table& descs, const fixed_string& name, i32* last)
{
    i32 lo = 0;
    i32 hi = static_cast<i32>(descs.size()) - 1;
    *last = 0;
    while (lo <= hi) {
        const i32 mid = (lo + hi) / 2;
        *last = mid;
        const fixed_string& probe = descs[static_cast<u32>(mid)].name;
        if (fixed_string::equals(name, probe))
            return mid;
        if (name < probe)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

} // namespace

i32 find_desc(const desc_table& descs, const fixed_string& name)
{
    i32 last = 0;
    return bisect(descs, name, &last);
}

u32 insert_desc(desc_table* descs, const fixed_string& name, const cocpit_desc_body& body)
{
    i32 at = 0;
    // A miss ends at the insertion point or one before it; after a hit the scan passes the equal
    // names. With a, c, e, adding d probes 1, then 2, and stays at 2.
    bisect(*descs, name, &at);
    u32 position = static_cast<u32>(at);
    while (position < descs->size() && !(name < (*descs)[position].name))
        ++position;
    if (descs->size() == descs->capacity())
        descs->reserve(descs->size() + 1);
    descs->insert(descs->begin() + position, cocpit_desc{name, body});
    return position;
}

cocpit_desc_body* find_or_insert_desc(desc_table* descs, const fixed_string& name)
{
    i32 index = find_desc(*descs, name);
    if (index < 0)
        index = static_cast<i32>(insert_desc(descs, name, cocpit_desc_body{}));
    return &(*descs)[static_cast<u32>(index)].body;
}

} // namespace cockpit
