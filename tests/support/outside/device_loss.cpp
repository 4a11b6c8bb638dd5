/*
 * Two entries of the device's function table are redirected to functions that answer from
 * file-level variables, because a patched entry receives the device and not the device_loss
 * object. A test calls lose, then allow_reset, and the first real Reset that succeeds sets the
 * level back to D3D_OK. Constructing a device_loss clears what an earlier one left behind.
 */
#include "tests/support/outside/device_loss.h"

namespace test {

namespace {

using reset_fn = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, D3DPRESENT_PARAMETERS*);

HRESULT cooperative_level = D3D_OK;
u32 resets_to_fail = 0;
u32 resets_called = 0;
reset_fn real_reset = nullptr;

HRESULT STDMETHODCALLTYPE fake_test_cooperative_level(IDirect3DDevice9*)
{
    return cooperative_level;
}

HRESULT STDMETHODCALLTYPE flaky_reset(IDirect3DDevice9* self, D3DPRESENT_PARAMETERS* params)
{
    ++resets_called;
    // After allow_reset(2) the first two calls return here without reaching the device, and the
    // third goes to the real Reset. All three are counted.
    if (resets_to_fail) {
        --resets_to_fail;
        return D3DERR_DEVICELOST;
    }
    const HRESULT hr = real_reset(self, params);
    if (SUCCEEDED(hr))
        cooperative_level = D3D_OK;
    return hr;
}

} // namespace

device_loss::device_loss(IDirect3DDevice9* device)
    : cooperative_level_(device, device_slot::test_cooperative_level,
                         reinterpret_cast<void*>(&fake_test_cooperative_level)),
      reset_(device, device_slot::reset, reinterpret_cast<void*>(&flaky_reset))
{
    // flaky_reset calls through this pointer, so it must be set before anything resets the device.
    real_reset = reinterpret_cast<reset_fn>(reset_.original());
    cooperative_level = D3D_OK;
    resets_to_fail = 0;
    resets_called = 0;
}

device_loss::~device_loss()
{
    cooperative_level = D3D_OK;
    resets_to_fail = 0;
}

void device_loss::lose()
{
    cooperative_level = D3DERR_DEVICELOST;
}

void device_loss::allow_reset(u32 failures)
{
    cooperative_level = D3DERR_DEVICENOTRESET;
    resets_to_fail = failures;
}

u32 device_loss::reset_calls() const
{
    return resets_called;
}

} // namespace test
