#pragma once
// A lost device for the renderer's tests. Wine never loses a device by itself, so the loss is
// provoked by patching the device's TestCooperativeLevel and Reset in its table of operations.
// All devices of the process share that table: one device_loss at a time, for its own life.
#include <d3d9.h>

#include "core/types.h"
#include "tests/support/outside/vtable_patch.h"

namespace test {

class device_loss {
public:
    explicit device_loss(IDirect3DDevice9* device);
    ~device_loss();
    device_loss(const device_loss&) = delete;
    device_loss& operator=(const device_loss&) = delete;

    // TestCooperativeLevel reports D3DERR_DEVICELOST from now on.
    void lose();
    // TestCooperativeLevel reports D3DERR_DEVICENOTRESET; the next `failures` calls of Reset fail
    // with D3DERR_DEVICELOST, and the first one to succeed ends the loss.
    void allow_reset(u32 failures);
    u32 reset_calls() const;

private:
    vtable_patch cooperative_level_;
    vtable_patch reset_;
};

} // namespace test
