#pragma once
// h_resman: Windows resources (dialog templates, menus, bitmaps, icons, accelerators, raw data)
// from the resource-only modules ("*.reslib") of the data folders, lent by i_objman::get_resman.
// The modules are loaded as data files on the first look-up and searched in the order of their
// full paths. The last u32 argument of each look-up is reserved and not read. Missing resources
// give null; nothing is logged.
#include <windows.h>

#include "core/types.h"

class h_resman {
public:
    // The folder of the code root; searched after the module folder of every search folder.
    virtual void set_folder(const char* folder) = 0;
    // The first module whose resources of type include one named by the integer id.
    virtual HMODULE find_module(u32 id, const char* type, u32 reserved) = 0;
    // Tries the user's default language, then 0x19, 0x419, 0 and 0x409 in each module.
    virtual HGLOBAL load_resource(u16 id, const char* type, u32 reserved) = 0;
    virtual HACCEL load_accelerators(const char* name, u32 reserved) = 0;
    // LoadImageA with these arguments on each module in turn.
    virtual HANDLE load_image(const char* name, u32 type, int cx, int cy, u32 flags, u32 reserved) = 0;
    virtual HMENU load_menu(const char* name, u32 reserved) = 0;

protected:
    ~h_resman() = default;
};
