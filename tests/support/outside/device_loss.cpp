#include "tests/support/outside/device_loss.h"

namespace test {

namespace {

// Slots of IDirect3DDevice9's table.
constexpr u32 slot_test_cooperative_level = 3;
constexpr u32 slot_reset = 16;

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

device_loss::patch::patch(void* object, u32 slot, void* replacement)
{
    void** table = *static_cast<void***>(object);
    entry_ = table + slot;
    original_ = *entry_;
    write(replacement);
}

device_loss::patch::~patch()
{
    write(original_);
}

void device_loss::patch::write(void* value)
{
    DWORD old = 0;
    VirtualProtect(entry_, sizeof(void*), PAGE_EXECUTE_READWRITE, &old);
    *entry_ = value;
    VirtualProtect(entry_, sizeof(void*), old, &old);
}

device_loss::device_loss(IDirect3DDevice9* device)
    : cooperative_level_(device, slot_test_cooperative_level, reinterpret_cast<void*>(&fake_test_cooperative_level)),
      reset_(device, slot_reset, reinterpret_cast<void*>(&flaky_reset))
{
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
