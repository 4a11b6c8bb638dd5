/*
 * A running count picks the slot to issue and the older slot to poll, and release restarts it;
 * create fills every slot or none, so wait need only test the first.
 */
#include "render/device/query_ring.h"

namespace render {

void query_ring::release()
{
    for (auto& q : queries_)
        q.Reset();
    counter_ = 0;
}

void query_ring::create()
{
    if (!device_)
        return;
    release();
    for (auto& q : queries_) {
        if (FAILED(device_->CreateQuery(D3DQUERYTYPE_EVENT, q.ReleaseAndGetAddressOf()))) {
            // A partial ring would wait on a hole; run without one instead.
            release();
            return;
        }
    }
}

void query_ring::attach(IDirect3DDevice9* device, i32 lag)
{
    release();
    lag_ = lag;
    device_ = device;
    create();
}

void query_ring::wait()
{
    if (lag_ < 0 || !has_queries())
        return;
    const HRESULT issued = queries_[counter_ % size]->Issue(D3DISSUE_END);
    // With lag 2, count 5 issues slot 1 and polls slot 3; counts 0 and 1 give a negative value and
    // poll nothing.
    const i64 back = static_cast<i64>(counter_) - lag_;
    if (issued != D3DERR_DEVICELOST && back >= 0) {
        IDirect3DQuery9* q = queries_[static_cast<u64>(back) % size].Get();
        // An error also ends the loop, so a lost device cannot hang it.
        while (q->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE)
            Sleep(0);
    }
    ++counter_;
}

} // namespace render
