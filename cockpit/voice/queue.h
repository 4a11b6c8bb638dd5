#pragma once
// The pending records of the subtitle object: phrases and the records that close their lists,
// kept in channel order (lower channels first; records of one channel in the order they came).
#include "api/cockpit/subs.h"
#include "core/array.h"

namespace cockpit {

using subs_queue = base::h_array<subs_message>;

inline constexpr u32 pending_reserve = 512;
inline constexpr u32 phrase_limit = 256; // phrases are refused once this many records wait

// Appends record and restores the channel order, stably.
void queue_record(subs_queue* queue, const subs_message& record);
// Drops the records of channel: subs_channel::all every record, subs_channel::all_but_orders
// every record but those of channel 0; the rest keep their order.
void drop_channel(subs_queue* queue, u32 channel);
bool holds_channel(const subs_queue& queue, u32 channel);
// Removes the first n records (all when n is larger).
void drop_front(subs_queue* queue, u32 n);

} // namespace cockpit
