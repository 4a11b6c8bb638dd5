// Every reader of outside bytes, fed its well-formed fixture cut short at every length and with
// every word overwritten by awkward values, each image ending against an inaccessible page. A
// reader passes when none of these images makes it fault, hang or write to the image.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "api/shell/resmap.h"
#include "shell/data/compress.h"
#include "shell/data/textpack_view.h"
#include "tests/render/effects/effect_fixture.h"
#include "tests/render/font/fontmap_fixture.h"
#include "tests/render/meshes/sweep_fixture.h"
#include "tests/render/textures/image_fixture.h"
#include "tests/shell/config/fixtures.h"
#include "tests/shell/data/fixtures.h"
#include "tests/shell/sweep/guarded_image.h"

namespace {

// One parameter of the sweep. Both functions are plain pointers, so a lambda used in a row must
// capture nothing.
struct sweep_row {
    // Serves twice: in the fault report and, with its punctuation replaced, as the name of the
    // test.
    const char* format;
    std::string (*fixture)();
    void (*read_all)(const void* data, u32 size);
};

// One row per reader; a new format joins with one line.
const sweep_row rows[] = {
    {"archive", [] { return test::archive_fixture(true); }, test::read_all_archive},
    {"archive searched in order", [] { return test::archive_fixture(false); }, test::read_all_archive},
    {"text pack", [] { return test::textpack_fixture(true); }, test::read_all_textpack},
    {"text pack without group hash", [] { return test::textpack_fixture(false); }, test::read_all_textpack},
    {"compiled configuration", [] { return test::cfgpack_fixture(true); }, test::read_all_cfgpack},
    {"compiled configuration without hashes", [] { return test::cfgpack_fixture(false); }, test::read_all_cfgpack},
    {"configuration text", test::config_text_fixture, test::read_all_config_text},
    {"compressed block", test::compressed_fixture, test::read_all_compressed},
    {"mesh", test::mesh_fixture, test::read_all_mesh},
    {"mip-chain image", test::atf_image_fixture, test::read_all_atf_image},
    {"font map", test::fontmap_fixture, test::read_all_fontmap},
    {"compiled effect", test::effect_fixture, test::read_all_effect},
};

// What is being read, for the report of a fault.
char current_case[256] = "";

// Last-chance filter for the whole process. It can name the culprit only because the sweep writes
// current_case before each read; the process then ends with exit code 3, so no later case runs.
LONG WINAPI report_fault(EXCEPTION_POINTERS* info)
{
    std::fprintf(stderr, "\nFAULT 0x%08lx while reading %s\n", info->ExceptionRecord->ExceptionCode, current_case);
    // TerminateProcess flushes no C streams, so the text has to leave the buffer first.
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_CONTINUE_SEARCH;
}

// Values that break assumptions: nothing, everything, signs, the image's own size and its edges.
std::vector<u32> awkward_words(u32 size)
{
    // 0x80008000 holds two 16-bit halves of 32768: sizes whose products wrap 32 bits.
    return {0,           1,           2,        3,        0x10, 0x7FFFFFFF, 0x80000000u, 0x80008000u,
            0x80000001u, 0xFFFFFFFFu, size - 4, size - 1, size, size + 1,   size / 2};
}

class sweep : public ::testing::TestWithParam<sweep_row> {
protected:
    // Runs once, before the first sweep case, and the filter stays installed for the rest of the
    // process.
    static void SetUpTestSuite() { SetUnhandledExceptionFilter(report_fault); }
};

TEST_P(sweep, cut_short_and_overwritten_images_do_not_fault)
{
    const sweep_row& row = GetParam();
    const std::string image = row.fixture();
    // The lower bound keeps size - 4 and size - 1 in awkward_words from wrapping below zero, and
    // gives the overwriting loop at least four words to change.
    ASSERT_GE(image.size(), 16u);
    // One room sized for the whole fixture serves every case below, since no cut or changed image
    // is longer.
    test::guarded_image room(image.size());

    std::snprintf(current_case, sizeof current_case, "%s, whole", row.format);
    row.read_all(room.place(image, image.size()), static_cast<u32>(image.size()));

    // Starts at length 0, where the pointer handed over is already the inaccessible page, so
    // reading even one byte of an empty image faults. The full length is left out because it was
    // read just above.
    for (std::size_t length = 0; length < image.size(); ++length) {
        std::snprintf(current_case, sizeof current_case, "%s cut to %zu bytes", row.format, length);
        row.read_all(room.place(image, length), static_cast<u32>(length));
    }

    std::string changed = image;
    const u32 size = static_cast<u32>(image.size());
    // Steps through whole words at offsets that are multiples of 4; an 18-byte image is changed at
    // 0, 4, 8 and 12, and its last two bytes stay as they are. Writing the bound as at + 4 avoids
    // an unsigned subtraction.
    for (std::size_t at = 0; at + 4 <= image.size(); at += 4) {
        for (u32 word : awkward_words(size)) {
            std::memcpy(&changed[at], &word, 4);
            std::snprintf(current_case, sizeof current_case, "%s with 0x%08x at %zu", row.format, word, at);
            row.read_all(room.place(changed, changed.size()), size);
        }
        // Puts the fixture's word back before moving on, so each image differs from the
        // well-formed one in a single word and a fault points to one offset.
        std::memcpy(&changed[at], &image[at], 4);
    }
}

TEST(sweep_setup, image_ends_against_an_inaccessible_page)
{
    // 5000 is not a multiple of the page size, so this also covers the rounding up in the
    // constructor, while the short image has to land at the far end of the room and not at its
    // start.
    test::guarded_image room(5000);
    const std::string bytes(123, 'x');
    const auto* at = static_cast<const u8*>(room.place(bytes, bytes.size()));
    MEMORY_BASIC_INFORMATION image{};
    MEMORY_BASIC_INFORMATION after{};
    ASSERT_NE(VirtualQuery(at, &image, sizeof image), 0u);
    // The address just past the image is the first byte of the guard page. VirtualQuery describes
    // it without touching it, so the check itself cannot fault.
    ASSERT_NE(VirtualQuery(at + bytes.size(), &after, sizeof after), 0u);
    EXPECT_EQ(image.Protect, static_cast<DWORD>(PAGE_READONLY));
    EXPECT_EQ(after.State, static_cast<DWORD>(MEM_RESERVE));
    EXPECT_EQ(std::memcmp(at, bytes.data(), bytes.size()), 0);
}

// The damaged images are derived from fixtures that the readers accept whole.
TEST(sweep_setup, fixtures_are_well_formed)
{
    // Both layouts of each format must give the same answers, with hashes and without.
    for (bool hashed : {true, false}) {
        const std::string archive = test::archive_fixture(hashed);
        fmap::arc_index index;
        ASSERT_TRUE(index.attach(archive.data(), archive.size(), archive.size()));
        EXPECT_EQ(index.count(), 6u);
        EXPECT_EQ(index.find("menu", "text", "loc_rus"), 2u);

        const std::string pack = test::textpack_fixture(hashed);
        shell::textpack_view view;
        ASSERT_TRUE(view.attach(pack.data(), pack.size()));
        const char* group = "loc_eng";
        // The hash is sized by what the attached pack reports, so the same lookup works for both
        // layouts.
        const u8* record = view.find_group(group, base::str_hash(&group, view.group_hash_size()));
        shell::s_text_hit hit;
        ASSERT_TRUE(record && view.find_key(record, "txt_quit", &hit));
        ASSERT_EQ(hit.count, 2u);
        // variants + 1 is the second of the two variants, which is why the count is asserted
        // first.
        EXPECT_STREQ(view.text(hit.variants + 1), "Leave the game?");
    }
    const std::string block = test::compressed_fixture();
    std::vector<u8> text;
    EXPECT_GT(shell::compress_service().uncompress(&text, block.data(), static_cast<u32>(block.size())), 1000u);
}

// Test names may hold only letters, digits and underscores, so "mip-chain image" becomes
// mip_chain_image. Names must also be unique: two labels that differ only in punctuation would
// collide.
INSTANTIATE_TEST_SUITE_P(readers, sweep, ::testing::ValuesIn(rows), [](const auto& info) {
    std::string name = info.param.format;
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

} // namespace
