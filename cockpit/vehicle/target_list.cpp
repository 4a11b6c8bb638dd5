/*
 * Finds and inserts target entries by bisection, which works only while the list stays sorted by
 * unit id with no id twice.
 */
#include "cockpit/vehicle/target_list.h"

#include <algorithm>
#include <cstring>

namespace cockpit {

namespace {

u32 lower_bound_of(const target_list& list, u32 unit_id)
{
    const target_entry* at = std::lower_bound(list.begin(), list.end(), unit_id,
                                              [](const target_entry& e, u32 id) { return e.unit_id < id; });
    return static_cast<u32>(at - list.begin());
}

} // namespace

i32 find_target(const target_list& list, u32 unit_id)
{
    const u32 at = lower_bound_of(list, unit_id);
    return at < list.size() && list[at].unit_id == unit_id ? static_cast<i32>(at) : -1;
}

target_entry* find_or_insert_target(target_list* list, u32 unit_id)
{
    const u32 at = lower_bound_of(*list, unit_id);
    if (at < list->size() && (*list)[at].unit_id == unit_id)
        return &(*list)[at];
    const target_entry fresh{unit_id, nullptr, 0.0f, 0};
    // Grows the list first; data() is read afterwards because growth may move the storage. With
    // ids 10 and 30 and a new 20, at is 1: 30 moves to index 2 and 20 takes index 1.
    list->push_back(fresh);
    std::memmove(static_cast<void*>(list->data() + at + 1), list->data() + at,
                 (list->size() - 1 - at) * sizeof(target_entry));
    (*list)[at] = fresh;
    return &(*list)[at];
}

} // namespace cockpit
