#pragma once
// h_text: the localised texts, lent by i_objman::get_text. Texts live in text packs (files
// "*.textpack" under the "text" folder of every search folder, and archive entries of type "text"),
// each holding one group per locale name with keys of one or more text variants. Packs load on the
// first use, and the archives' entries follow every later mount; look-ups go from the newest pack
// to the oldest. A missing key, group or variant is
// never an error: texts read "???", counts 0, arrays null. A null or empty group means the current
// locale. Texts are Windows-1251.
//
// The pack's stored layout is in api/shell/textpack.h.
#include <windows.h>

#include <cstddef>

#include "api/shell/textpack.h"
#include "core/types.h"

namespace fmap {
class h_resmap;
}

class h_text {
public:
    // "???"
    virtual const char* missing_text() = 0;
    virtual const char* get_text(const char* key, const char* group) = 0;
    virtual const char* get_text_variant(const char* key, u32 variant, const char* group) = 0;
    // The key's variants; count and pack (when not null) get their number and the pack id.
    // Not found: null, count 0, pack none_u32.
    virtual const s_text_variant* get_variants(const char* key, const char* group, u32* count, u32* pack) = 0;
    // The text of a variant handed out by get_variants for that pack.
    virtual const char* variant_text(const s_text_variant* variant, u32 pack) = 0;
    virtual u32 variant_count(const char* key, const char* group) = 0;
    // A message box with variant 1 of key as its text and variant 0 as its caption.
    virtual int message_box(const char* key, u32 style, HWND owner, const char* group) = 0;
    // Adds an archive entry or a file as the newest pack. Returns its id, or none_u32 when it cannot
    // be read or is below 32 bytes.
    virtual u32 add_pack_entry(fmap::h_resmap* archive, u32 entry) = 0;
    virtual u32 add_pack_file(const char* path) = 0;
    // Releases a pack; its id may be handed out again.
    virtual void remove_pack(u32 pack) = 0;

protected:
    ~h_text() = default;
};
