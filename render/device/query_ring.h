#pragma once
// The frame-ahead limiter: a ring of four event queries. Each present issues the event of its
// frame and waits for the one issued lag frames earlier, so the processor runs at most lag
// frames ahead of the graphics card without stalling on the frame it has just queued.
#include <d3d9.h>
#include <wrl/client.h>

#include "core/types.h"

namespace render {

class query_ring {
public:
    static constexpr u32 size = 4;

    // Drops the queries and resets the count; the device stays noted.
    void release();
    // Makes the four queries again on the noted device; none without one.
    void create();
    // Notes the device (not a counted reference) and makes the queries.
    void attach(IDirect3DDevice9* device, i32 lag);
    // Before each present: issues this frame's event and waits for the one lag frames back.
    void wait();

    bool has_queries() const { return queries_[0] != nullptr; }

private:
    i32 lag_ = 1; // negative turns the wait off
    u32 counter_ = 0;
    Microsoft::WRL::ComPtr<IDirect3DQuery9> queries_[size];
    IDirect3DDevice9* device_ = nullptr;
};

} // namespace render
