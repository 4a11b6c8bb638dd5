#pragma once
// One operation of a COM object replaced in its table of operations for the life of the patch,
// for what Wine cannot be made to do by itself (a lost device, a front buffer that holds the
// whole screen). Every object of the class in the process shares that table.
#include "core/types.h"

namespace test {

class vtable_patch {
public:
    vtable_patch(void* object, u32 slot, void* replacement);
    ~vtable_patch();
    vtable_patch(const vtable_patch&) = delete;
    vtable_patch& operator=(const vtable_patch&) = delete;

    void* original() const { return original_; }

private:
    void write(void* value);

    void** entry_;
    void* original_;
};

// Slots of IDirect3DDevice9's table.
namespace device_slot {
inline constexpr u32 test_cooperative_level = 3;
inline constexpr u32 reset = 16;
inline constexpr u32 get_front_buffer_data = 33;
} // namespace device_slot

} // namespace test
