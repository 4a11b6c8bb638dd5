// The archive file as the archive manager opens and reads it: the index block as far as the
// header's index size (refused when the file is shorter, as a mapping of it would fail), every entry
// found again by its keys, the look-ups of other locales and of absent names, and every entry's bytes.
#include "api/shell/arc_index.h"
#include "tests/fuzz/input.h"

namespace {

volatile u8 sink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size)
{
    const fuzz::input in(data, size);
    if (in.size() < sizeof(fmap::s_arc_header))
        return 0;
    u64 index_size;
    std::memcpy(&index_size, in.data() + offsetof(fmap::s_arc_header, index_size), sizeof index_size);
    if (index_size < sizeof(fmap::s_arc_header) || index_size > in.size())
        return 0;
    fmap::arc_index index;
    if (!index.attach(in.data(), index_size, in.size()))
        return 0;
    for (u32 i = 0; i < index.count(); ++i) {
        const fmap::s_arc_dir_entry& e = index.entries()[i];
        const u32 found = index.find(e.name, e.type, e.locale);
        if (found != none_u32) { // a damaged hash may miss an entry; what it finds has the keys
            FUZZ_EXPECT(found < index.count());
            const fmap::s_arc_dir_entry& f = index.entries()[found];
            FUZZ_EXPECT(!std::strcmp(f.name, e.name) && !std::strcmp(f.type, e.type) &&
                        !std::strcmp(f.locale, e.locale));
        }
        index.find(e.name, e.type, "loc_def");
        index.find(e.name, "", e.locale);
        if (e.size)
            sink = sink ^ in.data()[e.offset] ^ in.data()[e.offset + e.size - 1];
    }
    index.find("absent", "config", "loc_def");
    index.find(nullptr, nullptr, nullptr);
    return 0;
}
