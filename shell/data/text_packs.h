#pragma once
// The shell's text packs. Packs are loaded on the first look-up or addition: every "*.textpack"
// under the "text" folder of each search folder, and every archive entry of type "text". Look-ups
// run from the newest pack to the oldest, so the search order is: packs added later, the pack files
// in found order (first search folder first), then the archive entries in mount and directory order.
// The archive entries follow the mounted archives: when they change after the first load, the
// entries listed before leave and the new ones join as the oldest packs, in the same order.
#include "api/shell/text.h"
#include "core/index_pool.h"
#include "shell/data/textpack_view.h"

class i_objman;

namespace shell {

class text_packs final : public h_text {
public:
    explicit text_packs(i_objman* manager);
    ~text_packs();
    text_packs(const text_packs&) = delete;
    text_packs& operator=(const text_packs&) = delete;

    const char* missing_text() override;
    const char* get_text(const char* key, const char* group) override;
    const char* get_text_variant(const char* key, u32 variant, const char* group) override;
    const s_text_variant* get_variants(const char* key, const char* group, u32* count, u32* pack) override;
    const char* variant_text(const s_text_variant* variant, u32 pack) override;
    u32 variant_count(const char* key, const char* group) override;
    int message_box(const char* key, u32 style, HWND owner, const char* group) override;
    u32 add_pack_entry(fmap::h_resmap* archive, u32 entry) override;
    u32 add_pack_file(const char* path) override;
    void remove_pack(u32 pack) override;

    // The mounted archives changed: their text entries are listed again before the next look-up.
    void archives_changed();
    // Releases every pack. The packs are not searched for again, so later look-ups give "???".
    void clear();
    u32 pack_count() const { return packs_.live_count(); }

private:
    struct pack_record {
        textpack_view view; // over the bytes below
        void* buffer;       // the file's bytes, 16-byte aligned; null for an entry
        fmap::h_resmap* archive;
        u32 entry;
        bool listed; // taken from the archives' listing, not added by a caller
    };
    enum class load_state { not_yet, loaded, cleared };
    struct s_found {
        s_text_hit hit;
        u32 pack = none_u32;
    };

    void load_all();
    void list_archive_entries();
    // An entry added by a caller, or listed from the mounted archives as the newest or the oldest.
    enum class entry_kind { added, listed_newest, listed_oldest };
    u32 add_entry(fmap::h_resmap* archive, u32 entry, entry_kind kind = entry_kind::added);
    u32 add_file(const char* path);
    static void release(pack_record* record);
    bool is_live(u32 pack) const;
    s_found lookup(const char* key, const char* group);

    i_objman* manager_;
    base::h_index_pool<pack_record> packs_;
    load_state state_ = load_state::not_yet;
    bool relist_ = false; // the archives changed since their entries were listed
};

} // namespace shell
