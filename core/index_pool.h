#pragma once
// base::h_index_pool: dense u32 ids for items. Released ids are reused, the most recently released
// first; the live list keeps the order of allocation.
#include <algorithm>

#include "core/array.h"

namespace base {

template <class Item> class h_index_pool {
public:
    u32 add(const Item& item)
    {
        u32 id;
        if (!free_ids_.empty()) {
            id = free_ids_.back();
            free_ids_.pop_back();
            items_[id] = item;
        } else {
            id = items_.size();
            items_.push_back(&item);
        }
        ++live_count_;
        live_ids_.push_back(&id);
        return id;
    }

    // As add, with the id placed first in the live order, before every id already live.
    u32 add_oldest(const Item& item)
    {
        const u32 id = add(item);
        std::rotate(live_ids_.begin(), live_ids_.end() - 1, live_ids_.end());
        return id;
    }

    // Releases id; an id that is not live is ignored. The item slot is left for the owner to clear.
    void remove(u32 id)
    {
        for (u32 i = 0; i < live_ids_.size(); ++i) {
            if (live_ids_[i] == id) {
                --live_count_;
                free_ids_.push_back(&id);
                live_ids_.erase_ordered(i);
                return;
            }
        }
    }

    const h_array<u32>& live_ids() const { return live_ids_; }
    const h_array<u32>& free_ids() const { return free_ids_; }
    // The item storage, for owners that reserve it or restore it from a saved state.
    h_array<Item>& items() { return items_; }
    // Replaces both id lists (a restored state); the caller keeps them consistent with the items.
    void restore_ids(const h_array<u32>& live, const h_array<u32>& free)
    {
        live_ids_ = live;
        free_ids_ = free;
        live_count_ = live.size();
    }
    u32 live_count() const { return live_count_; }
    u32 item_count() const { return items_.size(); }
    Item& operator[](u32 id) { return items_[id]; }
    const Item& operator[](u32 id) const { return items_[id]; }

private:
    h_array<u32> live_ids_;
    h_array<u32> free_ids_;
    h_array<Item> items_;
    u32 live_count_ = 0;
};

} // namespace base
