// The subtitle and crew-voice object on a real device with the real font and real text packs: phrase
// lists turned into lines and rows, the voice samples and their clicks and noise, timing and fades,
// the pending queue's rules, the language, save and load with damaged streams, and the lines seen
// in a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <memory>
#include <string>
#include <vector>

#include "api/outside/messages.h"
#include "api/shell/text.h"
#include "cockpit/voice/create_subs.h"
#include "cockpit/voice/line_colour.h"
#include "cockpit/voice/line_text.h"
#include "cockpit/voice/subtitles.h"
#include "core/state.h"
#include "pack/textpack.h"
#include "tests/render/font/font_rig.h"
#include "tests/support/tank/intereff.h"
#include "tests/support/tank/tank.h"

namespace {

// Colours are 32-bit values with alpha in the top byte, so both of these are fully opaque. A
// colour of 0 passed to add_message means that the phrase brings no colour of its own.
constexpr u32 white = 0xFFFFFFFF;
constexpr u32 grey = 0xFFC0C0C0;

// The texts of the test: variant 0 is shown, variant 1 names the voice sample.
void write_texts(test::render_rig& rig)
{
    pack::textpack_writer texts;
    texts.add("loc_eng", "txt_subs_report", {"Report!", "report"});
    texts.add("loc_eng", "txt_subs_target", {"Target", "target"});
    texts.add("loc_eng", "txt_subs_tank", {"tank", "tank"});
    texts.add("loc_eng", "txt_subs_quiet", {"Quiet"});               // no sample name
    texts.add("loc_eng", "txt_subs_lost", {"Lost", "missing_lost"}); // a sample that does not exist
    texts.add("loc_eng", "txt_ab", {"AB", "ab"});
    // Sixty characters without a blank are more than the 42 that fit in a row, so this text by
    // itself makes two rows, of 42 and 18.
    texts.add("loc_eng", "txt_long", {std::string(60, 'x'), "long"});
    rig.dir.write("shared\\text\\voice.textpack", texts.image());
    // The device's start-up has read the packs already.
    rig.manager.get_text()->add_pack_file((rig.shared_folder() + "text\\voice.textpack").c_str());
}

// The device and font of the font tests, the text pack, the sound and panel stand-ins, and the
// subtitle object, synced and past "generate".
struct voice_rig {
    // Pass generate as false when a test has to change the environment settings first. They take
    // effect when "generate" is handled, so the test sets them and then sends the message itself.
    explicit voice_rig(const std::string& avail_subs = "rus, eng", bool generate = true)
    {
        test::render_rig& rig = *fonts.rig;
        write_texts(rig);
        // This has to be set before make_subs, because the object is created from a descriptor
        // that carries the creation reader.
        rig.creation.set("i_subs:subs", "avail_subs", pack::cell_str(avail_subs));
        audio = new test::test_audioman(&rig.manager);
        panels = new test::test_intereff(&rig.manager);
        rig.add(audio);
        rig.add(panels);
        subs = make_subs();
        if (generate)
            send("generate");
    }

    cockpit::subtitles* make_subs()
    {
        test::render_rig& rig = *fonts.rig;
        base::h_mes_objdesc desc("subs", &rig.manager, rig.creation.reader());
        auto* made = static_cast<cockpit::subtitles*>(cockpit::create_subs(&desc));
        rig.add(made);
        base::h_message sync("sync");
        made->handle_message(&sync);
        return made;
    }

    void send(const char* name)
    {
        base::h_message msg(name);
        subs->handle_message(&msg);
    }
    // Without a second argument the tick goes to the rig's own object. The tests often pass a dt
    // of 0, which lets the object take a line from the queue without using up the time of the
    // lines shown.
    void tick(float dt, cockpit::subtitles* to = nullptr)
    {
        h_mes_tick msg(dt);
        (to ? to : subs)->handle_message(&msg);
    }
    std::vector<char> save(cockpit::subtitles* from = nullptr)
    {
        std::vector<char> out;
        base::h_mes_save msg(&out);
        (from ? from : subs)->handle_message(&msg);
        return out;
    }
    // Takes the bytes by value because the state buffer takes them over, so the caller can still
    // compare its own copy afterwards. The result is the number of errors counted in the buffer, 0
    // for a stream that was accepted whole.
    u32 load(cockpit::subtitles* into, std::vector<char> bytes)
    {
        base::h_state_buf in(std::move(bytes));
        base::h_mes_load msg(&in);
        into->handle_message(&msg);
        return in.errors;
    }

    // The rows of a shown line, joined with "|".
    std::string text(u32 line) const
    {
        std::string out;
        for (u32 r = 0; r < subs->line(line).row_count; ++r) {
            if (r)
                out.push_back('|');
            out.append(subs->line(line).rows[r].c_str());
        }
        return out;
    }
    std::vector<std::string> samples(u32 line) const
    {
        std::vector<std::string> out;
        for (u32 i = 0; i < subs->line(line).sample_count; ++i)
            out.push_back(subs->line(line).samples[i].c_str());
        return out;
    }

    // The constructor body reaches the rig through this member, which is complete by then. The raw
    // pointers below stay null until the body fills them, and this struct does not delete them.
    test::font_rig fonts;
    test::test_audioman* audio = nullptr;
    test::test_intereff* panels = nullptr;
    cockpit::subtitles* subs = nullptr;
};

using strings = std::vector<std::string>;

// ---- rows and sample patterns -------------------------------------------------------------------

TEST(subs_rows, long_texts_break_after_a_blank_into_at_most_four_rows)
{
    // The text is 43 characters long, one too many for a row. The blank at index 30 stays with the
    // first row, giving 30 + 1 = 31 characters, and 12 are left for the second.
    const std::string blank_at_30 = std::string(30, 'a') + " " + std::string(12, 'b');
    // An empty text still makes one row, of length 0. Exactly 42 characters fit in one row, and 50
    // without a blank are cut hard at 42. Of 200 characters the four rows hold 4 * 42 = 168 and
    // the remaining 32 are dropped.
    const struct {
        std::string text;
        std::vector<u32> rows;
    } cases[] = {
        {"", {0}},
        {std::string(42, 'a'), {42}},
        {blank_at_30, {31, 12}},
        {std::string(50, 'w'), {42, 8}},
        {std::string(200, 'z'), {42, 42, 42, 42}},
    };
    for (const auto& c : cases) {
        subs_line line;
        cockpit::split_rows(c.text.c_str(), u32(c.text.size()), &line);
        ASSERT_EQ(line.row_count, c.rows.size()) << c.text;
        for (u32 r = 0; r < line.row_count; ++r)
            EXPECT_EQ(line.rows[r].size(), c.rows[r]) << c.text << " row " << r;
    }
    subs_line line;
    cockpit::split_rows(blank_at_30.c_str(), u32(blank_at_30.size()), &line);
    EXPECT_EQ(line.rows[0].c_str(), std::string(30, 'a') + " "); // the blank ends the first row
    EXPECT_EQ(line.rows[1].c_str(), std::string(12, 'b'));
}

TEST(subs_rows, sample_patterns_need_every_part_and_are_cut_to_sixty_characters)
{
    subs_line line;
    // A pattern is the sample name, the voice and the language joined by underscores, with "_*" at
    // the end. Each of the three calls after this one leaves out one part and must add nothing,
    // not even an empty entry.
    cockpit::add_sample_pattern(&line, "report", "gun", "rus");
    cockpit::add_sample_pattern(&line, "", "gun", "rus");
    cockpit::add_sample_pattern(&line, "report", "", "rus");
    cockpit::add_sample_pattern(&line, "report", "gun", "");
    ASSERT_EQ(line.sample_count, 1u);
    EXPECT_STREQ(line.samples[0].c_str(), "report_gun_rus_*");

    const std::string base(70, 'b');
    cockpit::add_sample_pattern(&line, base.c_str(), "gun", "rus");
    // The 70 characters of the base already pass the limit, so the voice, the language and the
    // closing "*" are all lost in the cut.
    EXPECT_EQ(line.samples[1].c_str(), std::string(60, 'b'));
    // Entries 0 and 1 are taken, so "c" and "d" fill slots 2 and 3. The line holds four samples,
    // and a further one is dropped without disturbing those.
    cockpit::add_sample_pattern(&line, "c", "gun", "rus");
    cockpit::add_sample_pattern(&line, "d", "gun", "rus");
    cockpit::add_sample_pattern(&line, "e", "gun", "rus"); // a fifth has no room
    EXPECT_EQ(line.sample_count, 4u);
    EXPECT_STREQ(line.samples[3].c_str(), "d_gun_rus_*");
}

TEST(subs_colours, lines_fade_over_their_last_two_seconds_and_every_second_is_tinted)
{
    // Below 2 seconds the alpha is scaled by time_left / 2 and the fraction is cut off. At 1.0 s,
    // 0xFF becomes 127.5 and so 0x7F; at 0.5 s it becomes 63.75 and so 0x3F. An alpha that starts
    // at 0x80 halves to 0x40. A negative time gives alpha 0 and does not wrap around.
    const struct {
        u32 colour;
        float time_left;
        u32 faded;
    } fades[] = {
        {0xFFC0C0C0, 5.0f, 0xFFC0C0C0}, {0xFFC0C0C0, 2.0f, 0xFFC0C0C0},  {0xFFC0C0C0, 1.0f, 0x7FC0C0C0},
        {0xFFFF6000, 0.5f, 0x3FFF6000}, {0xFFFFFFFF, -0.5f, 0x00FFFFFF}, {0x80123456, 1.0f, 0x40123456},
    };
    for (const auto& f : fades)
        EXPECT_EQ(cockpit::faded_colour(f.colour, f.time_left), f.faded) << std::hex << f.colour << " " << f.time_left;
    // Red by 0xCF/256, green by 0xD4/256, blue by 0xE6/256, rounded up; alpha kept.
    EXPECT_EQ(cockpit::tinted_colour(0xFFFFFFFF), 0xFFCED3E5u);
    // With 0x80 = 128, red is 128 * 207 / 256 = 103.5, which gives 104 = 0x68. Green is exactly
    // 106 = 0x6A and blue exactly 115 = 0x73.
    EXPECT_EQ(cockpit::tinted_colour(0xFF808080), 0xFF686A73u);
    EXPECT_EQ(cockpit::tinted_colour(0x7F000000), 0x7F000000u);
    // The products are fractions such as 207 / 256 = 0.81, and they come out as 1, so a very dark
    // channel does not drop to 0.
    EXPECT_EQ(cockpit::tinted_colour(0xFF010101), 0xFF010101u);
}

// ---- lines and voices ---------------------------------------------------------------------------

TEST(subs_lines, a_phrase_list_becomes_one_line_with_its_first_prefix_and_a_sample_per_phrase)
{
    // The three phrases and the closing record are separate queue entries that one tick joins into
    // a line. The first phrase brings the prefix but colour 0, the second brings the colour and a
    // prefix that is ignored, and the third has neither a voice nor a sample name.
    voice_rig v;
    v.subs->set_language("rus");
    v.subs->add_message("txt_subs_report", "gun", 0, 3, 0, "Gunner:");
    v.subs->add_message("txt_subs_target", "gun", white, 3, 0, "Other:");
    v.subs->add_message("txt_subs_quiet", "", grey, 3, 0, nullptr);
    v.subs->end_line(4.0f, 3);
    // A tick of 0 builds the line and starts its sound while the full 4 seconds remain, so
    // time_left can be compared exactly below.
    v.tick(0.0f);

    ASSERT_EQ(v.subs->line_count(), 1u);
    EXPECT_EQ(v.text(0), "Gunner: Report! Target Quiet");
    EXPECT_EQ(v.subs->line(0).colour, white); // the first colour that is not 0
    EXPECT_EQ(v.subs->line(0).channel, 3u);
    EXPECT_FLOAT_EQ(v.subs->line(0).time_left, 4.0f);
    EXPECT_EQ(v.samples(0), (strings{"report_gun_rus_*", "target_gun_rus_*"})); // no voice: no sample
    EXPECT_TRUE(v.subs->pending().empty());

    // The voice is found first, then the intercom click starts, then the voice.
    ASSERT_EQ(v.audio->sounds.size(), 2u);
    EXPECT_EQ(v.audio->sounds[0].pattern, "report_gun_rus_*");
    EXPECT_EQ(v.audio->sounds[0].group, "crew");
    EXPECT_EQ(v.audio->sounds[1].pattern, "tpu_start*");
    // The numbers in the events follow the order in which sounds were made, counted from 1. The
    // voice is sound 1 and the click is sound 2, so "play 2" before "play 1" means that the click
    // starts first although it was made second.
    EXPECT_EQ(v.audio->events, (strings{"play 2", "play 1"}));

    // The next sample waits for the first to end, and has no click; the old sounds go first.
    v.tick(0.1f);
    // Sound 1 still counts as playing until finish is called on it, so this tick must not make the
    // second sample.
    EXPECT_EQ(v.audio->sounds.size(), 2u);
    v.audio->finish(1);
    v.tick(0.1f);
    ASSERT_EQ(v.audio->sounds.size(), 3u);
    EXPECT_EQ(v.audio->sounds[2].pattern, "target_gun_rus_*");
    EXPECT_EQ(v.audio->events, (strings{"play 2", "play 1", "release 1", "release 2", "play 3"}));
}

TEST(subs_lines, a_radio_line_clicks_once_and_plays_over_a_wobbling_noise_bed)
{
    // The radio flag is set on the first phrase and not on the second, yet the whole line counts
    // as radio. The closing time of -1 stands for the default of 6 seconds.
    voice_rig v;
    v.subs->set_language("eng");
    v.subs->add_message("txt_subs_target", "acom", white, 3, 1, "1st platoon:");
    v.subs->add_message("txt_subs_tank", "acom", white, 3, 0, nullptr);
    v.subs->end_line(-1.0f, 3);
    v.tick(0.0f);
    ASSERT_EQ(v.subs->line_count(), 1u);
    EXPECT_EQ(v.subs->line(0).radio, 1);
    EXPECT_FLOAT_EQ(v.subs->line(0).time_left, 6.0f);
    ASSERT_EQ(v.audio->sounds.size(), 3u);
    EXPECT_EQ(v.audio->sounds[0].pattern, "target_acom_eng_*");
    EXPECT_EQ(v.audio->sounds[0].group, "radio");
    EXPECT_EQ(v.audio->sounds[1].pattern, "radio_start*");
    EXPECT_EQ(v.audio->sounds[2].pattern, "radio_noise*");
    // The noise is looped, not played once, because it has to last as long as the voice does. It
    // starts between the click and the voice.
    EXPECT_EQ(v.audio->events, (strings{"play 2", "loop 3", "play 1"}));

    for (int i = 0; i < 20; ++i)
        v.tick(0.05f);
    // There is one volume change for each of these 20 ticks. The tick that built the line set
    // none, or there would be 21.
    ASSERT_EQ(v.audio->volumes.size(), 20u);
    for (float volume : v.audio->volumes) {
        EXPECT_GE(volume, 0.3f);
        EXPECT_LE(volume, 1.1f);
    }
    EXPECT_NE(v.audio->volumes.front(), v.audio->volumes.back());
    // The phase moves on by dt before the volume is worked out, so the first volume belongs to
    // phase 0.05 and not to 0.
    EXPECT_FLOAT_EQ(v.audio->volumes[0], cockpit::noise_volume(0.05f));

    // The second phrase: no click, a new noise bed.
    v.audio->finish(1);
    v.tick(0.05f);
    ASSERT_EQ(v.audio->sounds.size(), 5u);
    EXPECT_EQ(v.audio->sounds[3].pattern, "tank_acom_eng_*");
    EXPECT_EQ(v.audio->sounds[4].pattern, "radio_noise*");
    // The first bed had run for about a second. The phase is 0 again after a tick of 0.05 s, so
    // starting a new bed resets it and the starting tick does not advance it.
    EXPECT_FLOAT_EQ(v.subs->sounds().noise_phase, 0.0f);
}

TEST(subs_lines, a_sample_that_cannot_be_made_is_skipped_for_the_next)
{
    voice_rig v;
    v.subs->set_language("rus");
    v.subs->add_message("txt_subs_lost", "gun", white, 0, 0, nullptr);
    v.subs->add_message("txt_subs_tank", "gun", white, 0, 0, nullptr);
    v.subs->end_line(5.0f, 0);
    v.tick(0.0f);
    EXPECT_EQ(v.samples(0), (strings{"missing_lost_gun_rus_*", "tank_gun_rus_*"}));
    // A value of -1 means that no sound is held. The failed attempt must leave this value behind,
    // so that the next tick sees the line as free to try its next sample.
    EXPECT_EQ(v.subs->sounds().voice, -1);
    EXPECT_TRUE(v.audio->sounds.empty()); // nothing was made, so no click either
    v.tick(0.1f);
    ASSERT_EQ(v.audio->sounds.size(), 1u); // not the line's first sample: no click
    EXPECT_EQ(v.audio->sounds[0].pattern, "tank_gun_rus_*");
    EXPECT_EQ(v.audio->events, (strings{"play 1"}));
}

TEST(subs_lines, a_line_stays_while_its_voice_speaks_then_fades_out_and_releases_the_voice)
{
    // The line asks for 1 second, which is shorter than its voice. While the voice plays, the time
    // left is held at 2 seconds, the point where fading starts, so the text stays at full strength
    // until the voice has ended.
    voice_rig v;
    v.subs->set_language("rus");
    v.subs->add_message("txt_subs_report", "com", white, 4, 0, nullptr);
    v.subs->end_line(1.0f, 4);
    v.tick(0.0f);
    for (int i = 0; i < 5; ++i)
        v.tick(1.0f);
    ASSERT_EQ(v.subs->line_count(), 1u);
    EXPECT_FLOAT_EQ(v.subs->line(0).time_left, 2.0f); // held while the sample plays
    EXPECT_FALSE(v.subs->is_busy(3));
    EXPECT_TRUE(v.subs->is_busy(4));

    v.audio->finish(1);
    // The voice has ended, so the hold is gone and this tick counts in full: 2.0 - 0.5 = 1.5.
    v.tick(0.5f);
    EXPECT_FLOAT_EQ(v.subs->line(0).time_left, 1.5f);
    EXPECT_FALSE(v.subs->is_busy(4)); // less than 2 seconds left and nothing pending
    EXPECT_TRUE(v.subs->is_busy(subs_channel::all));
    v.tick(1.5f);
    EXPECT_EQ(v.subs->line_count(), 1u); // at 0.0 still shown
    // A line is dropped when its time goes below 0, not when it reaches 0. The times 2.0, 0.5 and
    // 1.5 are exact in a float, so the tick before this one lands on 0.0 precisely.
    v.tick(0.01f);
    EXPECT_EQ(v.subs->line_count(), 0u);
    EXPECT_FALSE(v.subs->is_busy(subs_channel::all));
    EXPECT_EQ(v.audio->events.back(), "release 2"); // the click; the voice went first
    EXPECT_EQ(v.subs->sounds().voice, -1);
    EXPECT_EQ(v.subs->sounds().start, -1);
}

TEST(subs_lines, one_line_a_tick_at_most_four_shown_and_a_reused_slot_starts_clean)
{
    // Six lines make 12 records, a phrase and a closing record each. The fourth line differs from
    // the rest in being red, radio and short, so anything it leaves in its slot would show in the
    // line that takes the slot next.
    voice_rig v;
    for (u32 i = 0; i < 6; ++i) {
        v.subs->add_message("txt_ab", "", i == 3 ? 0xFFFF0000 : 0, 3, i == 3, nullptr);
        v.subs->end_line(i == 3 ? 0.5f : 10.0f, 3);
    }
    v.tick(0.0f);
    EXPECT_EQ(v.subs->line_count(), 1u);
    // One line is taken in a tick even though five more are waiting: 12 - 2 = 10 records remain.
    EXPECT_EQ(v.subs->pending().size(), 10u);
    for (int i = 0; i < 5; ++i)
        v.tick(0.0f);
    // The five ticks could take five lines, but there are four slots. Four lines used 8 of the 12
    // records, and the other 4 wait in the queue until a slot is free.
    EXPECT_EQ(v.subs->line_count(), 4u);
    EXPECT_EQ(v.subs->pending().size(), 4u);

    v.tick(1.0f); // the newest line runs out; its slot is free again
    // The fourth line had 0.5 s, so a tick of 1 s ends it. No waiting line takes its place in the
    // same tick; that happens in the next one.
    EXPECT_EQ(v.subs->line_count(), 3u);
    v.tick(0.0f);
    ASSERT_EQ(v.subs->line_count(), 4u);
    EXPECT_EQ(v.subs->line(3).colour, 0u);
    EXPECT_EQ(v.subs->line(3).radio, 0);
    // The line from the queue starts with its own full 10 seconds. It lost nothing to the time
    // that passed while it was waiting.
    EXPECT_FLOAT_EQ(v.subs->line(3).time_left, 10.0f);
}

TEST(subs_lines, a_list_without_a_closing_record_is_taken_whole_and_gone_at_once)
{
    voice_rig v;
    v.subs->add_message("txt_subs_report", "", white, 2, 0, nullptr);
    v.subs->add_message("txt_subs_tank", "", white, 2, 0, nullptr);
    v.tick(0.1f);
    // With no closing record, the end of the queue ends the list. Both phrases are used up and
    // nothing stays behind to hold up later lines.
    EXPECT_TRUE(v.subs->pending().empty());
    EXPECT_EQ(v.subs->line_count(), 0u); // time 0 and no voice: dropped in the same tick
}

TEST(subs_lines, a_long_list_is_cut_at_the_buffer_and_at_four_rows)
{
    // Twenty phrases of 60 characters are 1200 characters, while four rows hold 168. The surplus
    // has to be dropped, but all 21 records must still leave the queue.
    voice_rig v;
    for (int i = 0; i < 20; ++i)
        v.subs->add_message("txt_long", "gun", white, 3, 0, nullptr);
    v.subs->end_line(3.0f, 3);
    v.tick(0.0f);
    ASSERT_EQ(v.subs->line_count(), 1u);
    EXPECT_EQ(v.subs->line(0).row_count, 4u);
    // The first blank comes after 60 characters, beyond the end of the row, so the row is cut hard
    // at 42.
    EXPECT_EQ(v.subs->line(0).rows[0].c_str(), std::string(42, 'x'));
    EXPECT_TRUE(v.subs->pending().empty());
}

// ---- the queue ----------------------------------------------------------------------------------

TEST(subs_queue, records_keep_channel_order_and_are_cleared_by_channel)
{
    // The records go in for channels 3, 1, 0 and 2. Each is placed after those already queued for
    // the same or a lower channel, so a low channel is spoken first and a phrase stays ahead of
    // its closing record.
    voice_rig v;
    v.subs->add_message("txt_subs_tank", "gun", grey, 3, 0, nullptr);
    v.subs->end_line(3.0f, 3);
    v.subs->add_message("txt_subs_report", "com", white, 1, 0, nullptr);
    v.subs->end_line(3.0f, 1);
    v.subs->add_message("txt_ab", "com", white, 0, 0, nullptr);
    v.subs->add_message("txt_subs_target", "com", white, 2, 0, nullptr);
    std::vector<u32> channels;
    for (const subs_message& m : v.subs->pending())
        channels.push_back(m.channel);
    EXPECT_EQ(channels, (std::vector<u32>{0, 1, 1, 2, 3, 3}));
    EXPECT_STREQ(v.subs->pending()[1].text_key.c_str(), "txt_subs_report");
    EXPECT_TRUE(v.subs->is_busy(2));

    v.subs->clear_channel(2);
    EXPECT_EQ(v.subs->pending().size(), 5u);
    EXPECT_FALSE(v.subs->is_busy(2));
    // Index 3 was the record of channel 2. After the clear, the records are txt_ab, report and its
    // closing record, then tank and its closing record, so tank has moved from 4 to 3.
    EXPECT_STREQ(v.subs->pending()[3].text_key.c_str(), "txt_subs_tank"); // the rest kept in order

    v.subs->set_paused(1); // drops all but channel 0
    ASSERT_EQ(v.subs->pending().size(), 1u);
    EXPECT_EQ(v.subs->pending()[0].channel, 0u);
    v.subs->add_message("txt_ab", "com", white, 0, 0, nullptr);
    v.subs->end_line(1.0f, 0);
    EXPECT_EQ(v.subs->pending().size(), 1u); // nothing is queued while paused
    v.subs->set_paused(0);
    // Resuming brings back nothing that was refused during the pause. The one phrase kept on
    // channel 0 gets its closing record here, which makes two.
    v.subs->end_line(1.0f, 0);
    EXPECT_EQ(v.subs->pending().size(), 2u);

    v.tick(0.0f);
    ASSERT_EQ(v.subs->line_count(), 1u);
    v.subs->clear_channel(subs_channel::all);
    EXPECT_TRUE(v.subs->pending().empty());
    EXPECT_EQ(v.subs->line_count(), 1u); // shown lines are never cleared
}

TEST(subs_queue, phrases_stop_at_256_pending_records_but_closing_records_do_not)
{
    voice_rig v;
    for (int i = 0; i < 300; ++i)
        v.subs->add_message("txt_ab", "", white, 3, 0, nullptr);
    EXPECT_EQ(v.subs->pending().size(), 256u);
    v.subs->end_line(-3.0f, 3);
    // Closing records are exempt from the limit, so a list that filled the queue can still be
    // ended with its time.
    EXPECT_EQ(v.subs->pending().size(), 257u);
    EXPECT_FLOAT_EQ(v.subs->pending()[256].time, 6.0f); // a negative time means 6 seconds
}

TEST(subs_queue, overlong_keys_voices_and_speaker_labels_are_cut)
{
    voice_rig v;
    const std::string label(100, 'L');
    v.subs->add_message(std::string(80, 'k').c_str(), std::string(70, 'v').c_str(), white, 3, 0, label.c_str());
    v.subs->end_line(2.0f, 3);
    // This refers to a record inside the queue, so it must not be used after the tick below, which
    // takes the record out.
    const subs_message& m = v.subs->pending()[0];
    EXPECT_EQ(m.text_key.size(), 61u);
    EXPECT_EQ(m.voice_id.size(), 61u);
    EXPECT_EQ(m.prefix.c_str(), std::string(61, 'L'));
    v.subs->set_language("rus");
    v.tick(0.0f);
    EXPECT_EQ(v.text(0), std::string(42, 'L') + "|" + std::string(19, 'L') + " ???");
    EXPECT_EQ(v.samples(0), (strings{"???_" + std::string(56, 'v')}));
}

// ---- language and settings ----------------------------------------------------------------------

TEST(subs_language, the_locale_names_the_spoken_language_when_voices_exist_for_it)
{
    {
        voice_rig v("rus, eng"); // the rig's locale is "loc_eng"
        EXPECT_STREQ(v.subs->language(), "eng");
        v.subs->set_language("rus");
        EXPECT_STREQ(v.subs->language(), "rus");
        // Neither a language outside avail_subs nor an empty or null name may change the current
        // one, so "rus" stays.
        v.subs->set_language("ger");
        v.subs->set_language("");
        v.subs->set_language(nullptr);
        EXPECT_STREQ(v.subs->language(), "rus");
        EXPECT_EQ(v.subs->generate_count(), 1u);
        EXPECT_FALSE(v.subs->get_use_hard_language());
    }
    {
        // The blanks and the tab around the names are trimmed, or "ger" would not be accepted
        // below. "generate" is held back because the two settings must be in place before it.
        voice_rig v(" rus\t, ger ", false);
        v.fonts.rig->env->set("i_subs:subs", "force_use_locale", pack::cell_bool(true));
        v.fonts.rig->env->set("i_subs:subs", "use_hard_language", pack::cell_bool(true));
        v.send("generate");
        EXPECT_STREQ(v.subs->language(), ""); // "eng" has no voices: nothing to force
        EXPECT_TRUE(v.subs->get_use_hard_language());
        v.subs->set_language("ger");
        EXPECT_STREQ(v.subs->language(), "ger"); // not forced after all
        EXPECT_FALSE(v.fonts.rig->manager.logged("Forced locale as subtitles id (%C)!"));
    }
    {
        voice_rig v("eng,rus", false);
        v.fonts.rig->env->set("i_subs:subs", "force_use_locale", pack::cell_bool(true));
        v.send("generate");
        EXPECT_STREQ(v.subs->language(), "eng");
        // "rus" has voices here and would normally be accepted. The forced locale makes the call
        // have no effect.
        v.subs->set_language("rus");
        EXPECT_STREQ(v.subs->language(), "eng");
        EXPECT_TRUE(v.fonts.rig->manager.logged("Forced locale as subtitles id (%C)!"));
    }
}

// ---- save and load ------------------------------------------------------------------------------

constexpr u32 state_bytes = 4 + 4 + 2160 + 1 + 1 + 4 + 8 + 4;
// The queue follows the fixed part of the state: its capacity as 4 bytes, then its record count as
// 4 bytes, then the records. With state_bytes at 2186, the count is at 2190 and the first record
// at 2194.
constexpr u32 count_at = state_bytes + 4;

TEST(subs_state, lines_sounds_flags_and_the_queue_survive_save_and_load)
{
    voice_rig v;
    v.subs->set_language("rus");
    v.subs->set_display_flags(1, 1);
    v.subs->add_message("txt_subs_target", "acom", white, 3, 1, "HQ:");
    v.subs->end_line(8.0f, 3);
    v.tick(0.0f);
    // The first tick made the noise bed at phase 0, and this one moves it to 0.25. The saved phase
    // is therefore not a value that a new object would have anyway.
    v.tick(0.25f);
    v.subs->add_message("txt_subs_report", "gun", grey, 4, 0, nullptr);
    v.subs->end_line(3.0f, 4);
    const std::vector<char> saved = v.save();
    // The 8 bytes are the capacity and the record count of the queue, and the two records are the
    // second phrase and its closing record.
    EXPECT_EQ(saved.size(), state_bytes + 8 + 2 * sizeof(subs_message));

    cockpit::subtitles* copy = v.make_subs();
    EXPECT_EQ(v.load(copy, saved), 0u);
    EXPECT_EQ(copy->line_count(), 1u);
    EXPECT_EQ(std::memcmp(&copy->line(0), &v.subs->line(0), sizeof(subs_line)), 0);
    EXPECT_EQ(copy->sounds().voice, v.subs->sounds().voice);
    EXPECT_EQ(copy->sounds().noise, v.subs->sounds().noise);
    EXPECT_FLOAT_EQ(copy->sounds().noise_phase, 0.25f);
    EXPECT_EQ(copy->generate_count(), 1u);
    ASSERT_EQ(copy->pending().size(), 2u);
    EXPECT_EQ(copy->pending().capacity(), v.subs->pending().capacity());
    EXPECT_EQ(std::memcmp(copy->pending().data(), v.subs->pending().data(), 2 * sizeof(subs_message)), 0);
    // Saving the copy must give the same bytes again. This also covers state that is not compared
    // field by field above.
    EXPECT_EQ(v.save(copy), saved); // display flags too

    // The two go on alike.
    v.tick(0.5f);
    v.tick(0.5f, copy);
    EXPECT_EQ(v.save(copy).size(), v.save().size());
    EXPECT_EQ(copy->line_count(), 2u);
}

// A load into a game that played on: the sounds of that game end, those of the loaded one stay.
TEST(subs_state, a_load_releases_the_sounds_that_it_replaces)
{
    voice_rig v;
    v.subs->set_language("eng");
    // Saved before anything was spoken, so this stream holds no sounds.
    const std::vector<char> quiet = v.save();
    v.subs->add_message("txt_subs_target", "acom", white, 3, 1, nullptr);
    v.subs->end_line(-1.0f, 3);
    v.tick(0.0f);
    ASSERT_TRUE(v.audio->is_playing(3)) << "the radio's noise bed loops";
    const std::vector<char> speaking = v.save();

    // The sound module, which loads first, has restored the saved sounds under their numbers.
    v.audio->events.clear();
    // The stream names the same sound numbers that the object already holds. A load that released
    // its old sounds without comparing would end the very sounds it has just restored.
    EXPECT_EQ(v.load(v.subs, speaking), 0u);
    EXPECT_TRUE(v.audio->events.empty());
    EXPECT_TRUE(v.audio->is_playing(3));

    EXPECT_EQ(v.load(v.subs, quiet), 0u);
    // The quiet state holds none of the three, so the voice, the click and the noise bed are each
    // released once, in that order. Without this the looping bed would go on with no line to end
    // it.
    EXPECT_EQ(v.audio->events, (strings{"release 1", "release 2", "release 3"}));
    EXPECT_TRUE(v.audio->playing.empty());
    EXPECT_EQ(v.subs->sounds().noise, -1);
}

TEST(subs_state, a_queue_that_grew_and_emptied_keeps_its_capacity_through_save_and_load)
{
    voice_rig v;
    for (int i = 0; i < 600; ++i) // closing records have no limit, so the array outgrows its 512
        v.subs->end_line(1.0f, 3);
    v.subs->clear_channel(subs_channel::all);
    // Growing past 512 doubles the capacity to 1024, and clearing the queue removes the records
    // but keeps the capacity.
    ASSERT_EQ(v.subs->pending().capacity(), 1024u);
    const std::vector<char> saved = v.save();

    cockpit::subtitles* copy = v.make_subs();
    EXPECT_EQ(v.load(copy, saved), 0u);
    EXPECT_TRUE(copy->pending().empty());
    EXPECT_EQ(copy->pending().capacity(), 1024u);
    // The capacity is part of the stream, so a copy that came back with a smaller one would save
    // different bytes.
    EXPECT_EQ(v.save(copy), saved);
}

// Overwrites the bytes of one value in a saved stream. It copies bytes because the offset need not
// be aligned for T: count_at, for one, is not a multiple of 4. It does not check the range, so at
// + sizeof(T) must lie within the stream.
template <class T> void poke(std::vector<char>* bytes, std::size_t at, T value)
{
    std::memcpy(bytes->data() + at, &value, sizeof value);
}

TEST(subs_state, a_damaged_stream_is_counted_and_leaves_the_object_safe)
{
    voice_rig v;
    v.subs->set_display_flags(0, 1);
    v.subs->add_message("txt_ab", "gun", white, 3, 0, nullptr);
    v.subs->end_line(8.0f, 3);
    v.tick(0.0f);
    v.subs->add_message("txt_subs_tank", "gun", white, 2, 0, nullptr);
    v.subs->end_line(8.0f, 2);
    const std::vector<char> good = v.save();
    // The offsets poked below depend on this exact layout, one shown line and two queued records.
    // If the saved format changes, the test stops here and does not go on to damage the wrong
    // bytes.
    ASSERT_EQ(good.size(), count_at + 4 + 2 * sizeof(subs_message));

    const std::size_t line0 = 8; // after the generate count and the line count
    const std::size_t record0 = count_at + 4;
    // Each damage function is a lambda without captures, so that it converts to a plain function
    // pointer. It can still use line0 and record0 because both are constants known at compile
    // time.
    const struct {
        const char* what;
        void (*damage)(std::vector<char>*);
    } cases[] = {
        {"line count", [](std::vector<char>* b) { poke<u32>(b, 4, 9); }},
        {"row count", [](std::vector<char>* b) { poke<u32>(b, line0 + 256, 7); }},
        {"sample count", [](std::vector<char>* b) { poke<u32>(b, line0 + 528, 0xFFFFFFF0u); }},
        {"next sample", [](std::vector<char>* b) { poke<u32>(b, line0 + 532, 3); }},
        {"row length", [](std::vector<char>* b) { poke<u16>(b, line0 + 62, 500); }},
        {"row without its end", [](std::vector<char>* b) { std::memset(b->data() + line0, 'x', 64); }},
        {"time left", [](std::vector<char>* b) { poke<u32>(b, line0 + 264, 0x7FC00000u); }},
        {"record count", [](std::vector<char>* b) { poke<u32>(b, count_at, 0x01000000u); }},
        {"capacity", [](std::vector<char>* b) { poke<u32>(b, count_at - 4, 0xFFFFFFFFu); }},
        {"record key length", [](std::vector<char>* b) { poke<u16>(b, record0 + 62, 300); }},
        {"record prefix", [](std::vector<char>* b) { std::memset(b->data() + record0 + 128, 'p', 64); }},
        {"short stream", [](std::vector<char>* b) { b->resize(b->size() - 100); }},
        {"no queue", [](std::vector<char>* b) { b->resize(state_bytes + 2); }},
    };
    for (const auto& c : cases) {
        // Each case damages a new copy of the good stream and loads it into a new object, so no
        // damage carries over to the next case.
        std::vector<char> bytes = good;
        c.damage(&bytes);
        cockpit::subtitles* loaded = v.make_subs();
        EXPECT_GT(v.load(loaded, bytes), 0u) << c.what;
        EXPECT_LE(loaded->line_count(), 4u) << c.what;
        for (u32 i = 0; i < loaded->line_count(); ++i) {
            const subs_line& line = loaded->line(i);
            EXPECT_LE(line.row_count, 4u) << c.what;
            // Equality is allowed, because a line whose samples have all been used has next_sample
            // equal to sample_count.
            EXPECT_LE(line.next_sample, line.sample_count) << c.what;
            EXPECT_LE(line.sample_count, 4u) << c.what;
            for (const fixed_string& row : line.rows)
                EXPECT_EQ(std::strlen(row.c_str()), row.size()) << c.what;
        }
        for (const subs_message& m : loaded->pending())
            EXPECT_LE(m.prefix.size(), 61u) << c.what;
        // It runs, draws and saves again.
        for (int i = 0; i < 4; ++i)
            v.tick(3.0f, loaded);
        base::h_message render("render");
        loaded->handle_message(&render);
        cockpit::subtitles* again = v.make_subs();
        // What the damaged load left behind must itself be valid: saved and loaded into another
        // object, it counts no errors.
        EXPECT_EQ(v.load(again, v.save(loaded)), 0u) << c.what;
    }
}

// A long seeded run of every operation, saved and loaded half way, keeps the object's invariants.
void expect_sound_state(const cockpit::subtitles& s, int step)
{
    // A failed ASSERT leaves this function but not the caller's loop, so the run goes on. The step
    // number in the message tells where the state first went wrong.
    ASSERT_LE(s.line_count(), 4u) << step;
    for (u32 i = 0; i < s.line_count(); ++i) {
        const subs_line& line = s.line(i);
        ASSERT_LE(line.row_count, 4u) << step;
        ASSERT_LE(line.next_sample, line.sample_count) << step;
        ASSERT_LE(line.sample_count, 4u) << step;
        ASSERT_TRUE(std::isfinite(line.time_left)) << step;
    }
    ASSERT_TRUE(std::isfinite(s.sounds().noise_phase)) << step;
    // Starts at 1 because each record is compared with the one before it, which also covers an
    // empty queue and a single record.
    for (u32 i = 1; i < s.pending().size(); ++i)
        ASSERT_LE(s.pending()[i - 1].channel, s.pending()[i].channel) << step;
}

TEST(subs_state, a_long_random_run_saved_and_loaded_half_way_stays_sound)
{
    voice_rig v;
    v.subs->set_language("rus");
    // The seed is fixed and the generator's sequence is set by the standard, so a failure at some
    // step happens again at the same step.
    std::mt19937 random(20261229);
    // Besides normal texts there are one too long for a row, one whose sample does not exist, a
    // key that is in no pack, and an empty key.
    const char* keys[] = {"txt_subs_report", "txt_subs_tank", "txt_long", "txt_subs_lost", "txt_none", ""};
    const std::string long_voice(80, 'v'), long_label(90, 'p');
    const char* voices[] = {"", "gun", "acom", long_voice.c_str()};
    cockpit::subtitles* s = v.subs;
    u32 most_lines = 0;
    for (int step = 0; step < 4000; ++step) {
        // One number drives the whole step: r % 11 picks the operation and shifted parts of r pick
        // its arguments. Adding another call to random() would change every step after it.
        const u32 r = random();
        switch (r % 11) {
        case 0:
        case 1:
        case 2:
            s->add_message(keys[(r >> 8) % 6], voices[(r >> 12) % 4], (r >> 4) % 2 ? white : 0, (r >> 16) % 9,
                           (r >> 20) % 2, (r >> 21) % 3 == 0 ? long_label.c_str() : nullptr);
            break;
        case 3:
        case 4:
            // The times run from -2.0 to 7.9 seconds, so the negative values that mean the default
            // are covered too.
            s->end_line(float((r >> 8) % 100) * 0.1f - 2.0f, (r >> 16) % 9);
            break;
        case 5:
            // The records use channels 0 to 8; the value 9 goes one past them.
            s->clear_channel((r >> 8) % 10);
            break;
        case 6:
            // Pauses in one case out of four and resumes in the others, so the queue is not kept
            // shut for most of the run.
            s->set_paused((r >> 8) % 4 == 0);
            break;
        case 7:
            s->set_display_flags((r >> 8) % 2, 1);
            s->is_busy((r >> 12) % 9);
            break;
        case 8:
            if (!v.audio->playing.empty())
                v.audio->finish(*v.audio->playing.begin());
            break;
        default:
            v.tick(float((r >> 8) % 50) * 0.01f, s);
        }
        expect_sound_state(*s, step);
        most_lines = std::max(most_lines, s->line_count());
        if (step == 2000) {
            cockpit::subtitles* copy = v.make_subs();
            const std::vector<char> saved = v.save(s);
            ASSERT_EQ(v.load(copy, saved), 0u);
            ASSERT_EQ(v.save(copy), saved);
            // The run goes on with the loaded copy, so the second half tests that a restored
            // object can be used, not just that its bytes match.
            s = copy;
        }
        // Drawing now and then, from step 0 on, checks that whatever state the run has reached can
        // also be rendered.
        if (step % 500 == 0)
            v.fonts.rig->held_frame();
    }
    EXPECT_EQ(most_lines, 4u); // the run did fill the screen
    EXPECT_GT(v.audio->sounds.size(), 100u);
}

// ---- on screen ----------------------------------------------------------------------------------

// Font "subs" draws 8 x 16 glyphs on a white texture: a glyph is a solid block of its colour.
TEST(subs_frame, lines_stack_upwards_above_the_panel_centred_faded_and_every_second_tinted)
{
    voice_rig v;
    // The rectangle is left, top, right, bottom, so the top edge at y = 200 is what the lines are
    // stacked on.
    v.panels->rects[13] = {0, 200, 320, 240};
    v.subs->set_display_flags(0, 1);
    const u32 colours[3] = {0xFFFF0000, 0xFFFFFFFF, 0xFF00FF00};
    for (u32 i = 0; i < 3; ++i) {
        v.subs->add_message("txt_ab", "", colours[i], 3, 0, nullptr);
        v.subs->end_line(i == 2 ? 1.0f : 8.0f, 3);
    }
    // Queued last but on a lower channel, this line is taken by the first tick. It becomes the
    // oldest and so the topmost of the four.
    v.subs->add_message("txt_long", "", 0xFF00FFFF, 1, 0, nullptr); // channel 1 comes first
    v.subs->end_line(8.0f, 1);
    for (int i = 0; i < 4; ++i)
        v.tick(0.0f);
    ASSERT_EQ(v.subs->line_count(), 4u);
    // Oldest first: the long cyan line (two rows), red, white, green (1 s left: half alpha).

    const test::picture p = v.fonts.rig->held_frame();
    ASSERT_TRUE(test::save_back_buffer(v.fonts.rig->device(), "subs_frame.png"));
    const u32 clear = test::font_rig::clear_colour & 0xFFFFFF;
    // The newest line sits on y0 = 200 - 4: rows 180..195, "AB" 16 wide at x = 152.
    EXPECT_TRUE(test::near_colour(p.rgb(153, 181), 0x007F20, 3)) << std::hex << p.rgb(153, 181);
    // Row 197 lies in the gap of 4 between the last text row, 195, and the panel at 200.
    EXPECT_EQ(p.rgb(153, 197), clear);
    // Two glyphs of 8 are 16 wide, and (320 - 16) / 2 = 152, so x = 150 is just left of the
    // centred text.
    EXPECT_EQ(p.rgb(150, 181), clear);
    // The white line above it is tinted.
    EXPECT_EQ(p.rgb(153, 165), 0xCED3E5u);
    // The tint alternates by line and not by row, counted from the oldest: the long line is
    // tinted, red is not, white is and green is not.
    EXPECT_EQ(p.rgb(153, 149), 0xFF0000u); // red, untinted
    // The long line, tinted cyan: a row of 42 characters wider than the screen (x = -8), then one of
    // 18 at x = 88.
    EXPECT_EQ(p.rgb(0, 117), 0x00D3E5u);
    // The row is 42 * 8 = 336 wide, so it starts at (320 - 336) / 2 = -8 and covers both edges of
    // the screen. The second row has 18 * 8 = 144 and starts at 88.
    EXPECT_EQ(p.rgb(319, 117), 0x00D3E5u);
    EXPECT_EQ(p.rgb(89, 133), 0x00D3E5u);
    EXPECT_EQ(p.rgb(86, 133), clear);
    // The four lines have five rows of 16, which reach from 196 up to 116. Row 113 is above them
    // all.
    EXPECT_EQ(p.rgb(89, 113), clear);

    // With another style the lines sit above the higher of panels 5 and 9, in shadow.
    v.panels->rects[5] = {0, 220, 320, 240};
    // Panel 9 has its top at 150, higher on the screen than panel 5 at 220. The newest line then
    // ends at 150 - 4 = 146 and covers rows 130 to 145, which is why row 131 is read.
    v.panels->rects[9] = {0, 150, 320, 240};
    v.subs->set_display_flags(1, 1);
    const test::picture q = v.fonts.rig->held_frame();
    EXPECT_TRUE(test::near_colour(q.rgb(153, 131), 0x007F20, 3)) << std::hex << q.rgb(153, 131);
    // The place used with the first style must be empty now, which shows that the lines moved and
    // were not drawn twice.
    EXPECT_EQ(q.rgb(153, 181), clear);

    v.subs->set_display_flags(1, 0); // not shown
    const test::picture r = v.fonts.rig->held_frame();
    EXPECT_EQ(r.rgb(153, 131), clear);
}

} // namespace
