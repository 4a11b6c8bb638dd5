#include "cockpit/voice/queue.h"

namespace cockpit {

void queue_record(subs_queue* queue, const subs_message& record)
{
    queue->push_back(record);
    // An insertion sort: stable, in place, and one pass over a queue that was already in order.
    // A queue restored from a saved game need not be, so every record is looked at.
    subs_message* r = queue->data();
    for (u32 i = 1; i < queue->size(); ++i) {
        if (r[i - 1].channel <= r[i].channel)
            continue;
        const subs_message moving = r[i];
        u32 j = i;
        for (; j > 0 && r[j - 1].channel > moving.channel; --j)
            r[j] = r[j - 1];
        r[j] = moving;
    }
}

namespace {

bool dropped_by(u32 cleared, u32 channel)
{
    if (cleared == subs_channel::all)
        return true;
    if (cleared == subs_channel::all_but_orders)
        return channel != subs_channel::orders;
    return channel == cleared;
}

} // namespace

void drop_channel(subs_queue* queue, u32 channel)
{
    u32 kept = 0;
    for (u32 i = 0; i < queue->size(); ++i)
        if (!dropped_by(channel, (*queue)[i].channel))
            (*queue)[kept++] = (*queue)[i];
    queue->resize(kept);
}

bool holds_channel(const subs_queue& queue, u32 channel)
{
    for (const subs_message& m : queue)
        if (m.channel == channel)
            return true;
    return false;
}

void drop_front(subs_queue* queue, u32 n)
{
    if (n >= queue->size()) {
        queue->clear();
        return;
    }
    queue->assign(queue->begin() + n, queue->end());
}

} // namespace cockpit
