/*
 * Swaps one pointer in an object's vtable and puts the former one back on destruction, lifting the
 * page protection around each write.
 */
#include "tests/support/outside/vtable_patch.h"

#include <windows.h>

namespace test {

vtable_patch::vtable_patch(void* object, u32 slot, void* replacement)
{
    // A COM object begins with the pointer to its table.
    void** table = *static_cast<void***>(object);
    entry_ = table + slot;
    original_ = *entry_;
    write(replacement);
}

vtable_patch::~vtable_patch()
{
    write(original_);
}

void vtable_patch::write(void* value)
{
    DWORD old = 0;
    VirtualProtect(entry_, sizeof(void*), PAGE_EXECUTE_READWRITE, &old);
    *entry_ = value;
    VirtualProtect(entry_, sizeof(void*), old, &old);
}

} // namespace test
