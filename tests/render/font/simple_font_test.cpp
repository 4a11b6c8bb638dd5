// The bitmap font on a real device: font maps found and skipped, text drawn in its colour with a
// shadow and a backing rectangle, chunked drawing, layout in a rectangle, the buffer made again
// after a reset, and the script commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <string>

#include "api/outside/commands.h"
#include "api/shell/resmap.h"
#include "api/shell/text.h"
#include "pack/archive.h"
#include "tests/render/font/font_rig.h"
#include "tests/support/outside/device_loss.h"

namespace {

using test::font_rig;

// The script module's side: keeps what is registered and runs a command with its argument words.
struct recording_registry : h_script_registry {
    void register_command(const char* name, base::i_object* object, script_handler handler) override
    {
        commands[name] = {object, handler};
    }
    template <class... W> void run(const std::string& name, s_script_context* context, W... words)
    {
        const u32 args[] = {std::bit_cast<u32>(words)..., 0};
        const auto& [object, handler] = commands.at(name);
        handler(object, context, 0, args);
    }
    std::map<std::string, std::pair<base::i_object*, script_handler>> commands;
};

// A game's own text table that knows one key.
struct one_text : h_text {
    const char* missing_text() override { return "???"; }
    const char* get_text(const char* key, const char*) override { return is_known(key) ? "AB" : nullptr; }
    const char* get_text_variant(const char* key, u32, const char* group) override { return get_text(key, group); }
    const s_text_variant* get_variants(const char*, const char*, u32* count, u32* pack) override
    {
        if (count)
            *count = 0;
        if (pack)
            *pack = none_u32;
        return nullptr;
    }
    const char* variant_text(const s_text_variant*, u32) override { return nullptr; }
    u32 variant_count(const char* key, const char*) override { return is_known(key) ? 1 : 0; }
    int message_box(const char*, u32, HWND, const char*) override { return 0; }
    u32 add_pack_entry(fmap::h_resmap*, u32) override { return none_u32; }
    u32 add_pack_file(const char*) override { return none_u32; }
    void remove_pack(u32) override {}
    static bool is_known(const char* key) { return std::strcmp(key, "txt_greet") == 0; }
};

// A script's data block: the u32 at byte 40 is the string table's offset; each table word's low 16
// bits give a string's offset from the table.
std::string script_block(const std::vector<std::string>& strings)
{
    constexpr u32 table = 48;
    std::string block(table + 4 * strings.size(), '\0');
    std::memcpy(&block[40], &table, 4);
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const u32 word = 0xABCD0000u | u32(block.size() - table); // the high bits are not part of it
        std::memcpy(&block[table + 4 * i], &word, 4);
        block += strings[i] + '\0';
    }
    return block;
}

// The glyph grid's texture is white, so a glyph is a solid rectangle of its text colour.
TEST(simple_font, loads_maps_and_draws_text_in_its_colour)
{
    font_rig f;
    ASSERT_EQ(f.font->font_count(), 2u); // the broken map is skipped; ids follow the files' order
    EXPECT_EQ(f.font->get_font_id("big"), 0u);
    EXPECT_EQ(f.font->get_font_id("subs"), 1u);
    EXPECT_EQ(f.font->get_font_id("none"), 0u);
    EXPECT_EQ(f.font->get_font_id(""), 0u);

    f.font->select_font_by_name("subs");
    f.font->set_color(0xFFFF0000, 0);
    f.font->draw_text(20, 30, "AB", 1.0f, false, 1.0f, false);
    f.font->set_under_color(0xFF00FF00);
    f.font->draw_text(100, 100, "C", 0.0f, true, 1.0f, true); // scale 0 counts as 1
    const test::picture p = f.rig->held_frame();
    test::save_back_buffer(f.rig->device(), "font_text.png");
    EXPECT_EQ(p.rgb(21, 31), 0xFF0000u);
    EXPECT_EQ(p.rgb(35, 45), 0xFF0000u);   // the second glyph, 8 further
    EXPECT_EQ(p.rgb(37, 31), 0x000040u);   // past it: the clear colour
    EXPECT_EQ(p.rgb(104, 104), 0xFF0000u); // the text over its shadow and backing
    // The shadow at +2, +2 shows beside the glyph: half black over the clear colour.
    EXPECT_TRUE(test::near_colour(p.rgb(109, 117), 0x000020, 2)) << std::hex << p.rgb(109, 117);
    EXPECT_EQ(p.rgb(111, 119), 0x000040u);
    EXPECT_EQ(f.font->command_count(), 0u); // the frame's "render" flushed them
}

TEST(simple_font, long_texts_draw_in_chunks_and_survive_a_reset)
{
    font_rig f;
    std::string long_text(300, 'x');
    f.font->select_font_by_name("subs");
    f.font->set_color(0xFF00FFFF, 0);
    f.font->draw_text(0, 0, long_text.c_str(), 0.5f, false, 1.0f, true);
    f.font->flush();
    EXPECT_EQ(f.font->last_draw_calls(), 2u); // 256 quads, then 44

    f.rig->render->force_reset();
    f.font->draw_text(50, 50, "W", 2.0f, false, 1.0f, false);
    const test::picture p = f.rig->held_frame();
    EXPECT_EQ(p.rgb(60, 70), 0x00FFFFu);
}

TEST(simple_font, lays_text_out_in_a_rectangle)
{
    font_rig f;
    f.font->select_font_by_name("subs");
    const u32 palette[3] = {0xFFFFFFFF, 0xFF00FF00, 0xFFFF0000};
    f.font->set_palette(palette, 0, 3);
    const i32 rect[4] = {10, 10, 70, 200};
    EXPECT_EQ(f.font->draw_text_in_rect(rect,
                                        "aaa bbb\x03"
                                        "ccc",
                                        1.0f, text_align::left, false, false),
              11u);
    base::h_array<s_text_piece> pieces;
    f.font->measure_text_in_rect(&pieces, rect, "aaa bbb ccc", 1.0f, text_align::right);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].x, 70 - 52);
    const test::picture p = f.rig->held_frame();
    EXPECT_EQ(p.rgb(12, 12), 0xFFFFFFu);
    EXPECT_EQ(p.rgb(12, 28), 0xFF0000u); // the second line, coloured by its code 3

    const i32 low[4] = {0, 0, 100, 20};
    EXPECT_EQ(f.font->draw_text_in_rect(low, "one\ntwo", 1.0f, text_align::centre, false, true), 4u);
    f.font->flush();
}

TEST(simple_font, no_font_and_bad_ids_do_nothing_harmful)
{
    font_rig f(false);
    EXPECT_EQ(f.font->font_count(), 0u);
    i32 rect[4] = {1, 1, 1, 1};
    EXPECT_EQ(f.font->measure_text(rect, "abc", 1.0f, 1.0f, 0xFFFFFFFF), 0);
    f.font->select_font(5);
    f.font->set_color(0xFFFFFFFF, 9);
    EXPECT_EQ(f.font->get_palette_color(9), 0u);
    f.font->draw_text(0, 0, "abc", 1.0f, true, 1.0f, true);
    const i32 r[4] = {0, 0, 100, 100};
    EXPECT_EQ(f.font->draw_text_in_rect(r, "abc", 1.0f, 0, false, false), 0u);
    const test::picture p = f.rig->held_frame();
    EXPECT_EQ(p.rgb(2, 2), 0x000040u);
}

TEST(simple_font, script_commands_draw_a_text_by_key_between_two_corners)
{
    font_rig f;
    recording_registry registry;
    f.font->register_commands(&registry);
    EXPECT_EQ(registry.commands.size(), 5u);
    one_text game_texts;
    EXPECT_EQ(f.font->set_text_provider(&game_texts), &game_texts);

    const std::string block = script_block({"txt_greet", "subs", "txt_elsewhere"});
    s_script_context context;
    context.block = block.data();
    context.block_size = u32(block.size());
    auto* drawer = new test::frame_drawer(&f.rig->manager);
    f.rig->add(drawer);
    u32 key = 0;
    drawer->draw = [&] {
        registry.run("text_scale", &context, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f); // A = (1, 1, 1), B = 0
        registry.run("font", &context, 1u);
        registry.run("text_color", &context, 0xFFFF0000u);
        // Corners (0, 1 - 1) and (0.5, 1 - 0.5): pixels (160, 120) and (240, 60) of 320 x 240.
        registry.run("text", &context, key, 0.0f, 1.0f, 0.5f, 0.5f, 1.0f);
        registry.run("commit_text", &context);
    };
    constexpr u32 clear = font_rig::clear_colour & 0xFFFFFF;

    // "AB" of the game's table, 16 x 16, centred on (200, 90): from (192, 82), over its shadow.
    test::picture p = f.rig->held_frame();
    test::save_back_buffer(f.rig->device(), "font_script_text.png");
    EXPECT_EQ(p.rgb(193, 83), 0xFF0000u);
    EXPECT_EQ(p.rgb(207, 97), 0xFF0000u);
    EXPECT_EQ(p.rgb(190, 90), clear);
    EXPECT_TRUE(test::near_colour(p.rgb(209, 99), 0x000020, 2)) << std::hex << p.rgb(209, 99);

    // A key that the game's table lacks comes from the engine's texts: "???" is 24 wide, from 188.
    key = 2;
    p = f.rig->held_frame();
    EXPECT_EQ(p.rgb(189, 83), 0xFF0000u);
    EXPECT_EQ(p.rgb(186, 83), clear);

    // A string past the block's table draws nothing.
    key = 40;
    p = f.rig->held_frame();
    EXPECT_EQ(p.rgb(193, 83), clear);
    drawer->draw = nullptr;
}

// A context whose data block is an archive entry not mapped yet: each command maps the entry for its
// own use and gives the view back.
TEST(simple_font, script_commands_map_an_unmapped_block_and_give_it_back)
{
    font_rig f;
    recording_registry registry;
    f.font->register_commands(&registry);
    one_text game_texts;
    f.font->set_text_provider(&game_texts);
    pack::archive_writer scripts;
    scripts.add("menu", "script", "loc_def", script_block({"txt_greet", "subs"}));
    const std::string path = f.rig->dir / "scripts.qkp";
    ASSERT_TRUE(scripts.write(path, 0));
    fmap::h_resmap archive;
    ASSERT_TRUE(archive.open(path.c_str()));
    s_script_context context;
    context.archive = &archive;
    context.entry = archive.find("menu", "script", "loc_def");
    const u32 views = archive.open_views();

    f.font->select_font_by_name("big");
    registry.run("text_scale", &context, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    registry.run("font", &context, 1u);
    registry.run("text_color", &context, 0xFFFF0000u);
    registry.run("text", &context, 0u, 0.0f, 1.0f, 0.5f, 0.5f, 1.0f);
    EXPECT_EQ(archive.open_views(), views);
    EXPECT_EQ(context.block, nullptr);
    // "AB" in "subs", 16 x 16 centred on (200, 90); in "big" it would reach (190, 90).
    const test::picture p = f.rig->held_frame();
    EXPECT_EQ(p.rgb(193, 83), 0xFF0000u);
    EXPECT_EQ(p.rgb(190, 90), font_rig::clear_colour & 0xFFFFFFu);
    archive.close_locked();
}

// The sample's font effect with a second pass that adds the text's colour once more.
std::string two_pass_font_effect()
{
    const std::string source = test::sample_effect_source("font");
    std::string second = source.substr(source.find("pass p0"));
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"pass p0", "pass p1"},
                                   {"state src_blend 5", "state src_blend 2"},
                                   {"state dest_blend 6", "state dest_blend 2"}}) {
        const std::size_t at = second.find(from);
        if (at != std::string::npos)
            second.replace(at, from.size(), to);
    }
    return source + "\n" + second;
}

// A text recorded before a later font change keeps its font in every pass: each pass replays from
// the font in force when the first command after the last flush was recorded.
TEST(simple_font, every_pass_replays_from_the_state_in_force_when_recording_began)
{
    font_rig f(true, two_pass_font_effect());
    f.font->select_font_by_name("big");
    f.font->flush(); // "big" stays the current font, with no command left that names it
    f.font->set_color(0xFF400000, 0);
    f.font->draw_text(20, 30, "A", 1.0f, false, 1.0f, false);
    f.font->select_font_by_name("subs");
    f.font->draw_text(100, 30, "A", 1.0f, false, 1.0f, false);
    i32 rect[4];
    EXPECT_EQ(f.font->measure_text(rect, "A", 1.0f, 1.0f, 0xFFFFFFFF), 16) << "measured in subs at once";
    const test::picture p = f.rig->held_frame();
    test::save_back_buffer(f.rig->device(), "font_two_passes.png");
    // Drawn in both passes: 0x40 of red, twice.
    EXPECT_TRUE(test::near_colour(p.rgb(21, 31), 0x800000, 2)) << std::hex << p.rgb(21, 31);
    EXPECT_TRUE(test::near_colour(p.rgb(32, 54), 0x800000, 2)) << "big in both passes: " << std::hex << p.rgb(32, 54);
    EXPECT_TRUE(test::near_colour(p.rgb(104, 40), 0x800000, 2)) << std::hex << p.rgb(104, 40);
    EXPECT_EQ(p.rgb(112, 40), font_rig::clear_colour & 0xFFFFFFu) << "subs is 8 wide";
}

// A default-pool buffer made while the device is lost would keep its reset from succeeding.
TEST(simple_font, a_generate_while_the_device_is_lost_leaves_the_buffer_to_the_reset)
{
    font_rig f;
    test::device_loss loss(f.rig->device());
    loss.lose();
    f.rig->frame(); // "reninv"
    f.rig->send("generate");
    f.rig->manager.broadcasts.clear();
    loss.allow_reset(0);
    f.font->select_font_by_name("subs");
    f.font->set_color(0xFF00FF00, 0);
    f.font->draw_text(40, 40, "W", 1.0f, false, 1.0f, false);
    const test::picture p = f.rig->held_frame();
    EXPECT_EQ(loss.reset_calls(), 1u);
    const auto& sent = f.rig->manager.broadcasts;
    EXPECT_NE(std::find(sent.begin(), sent.end(), "renres"), sent.end()) << "the reset succeeded";
    EXPECT_EQ(p.rgb(43, 47), 0x00FF00u) << "drawn from the buffer made at the reset";
}

} // namespace
