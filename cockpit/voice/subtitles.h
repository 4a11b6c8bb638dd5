#pragma once
// The subtitle and crew-voice object behind i_subs: the pending records, the four line slots, the
// sounds of the line being spoken, the spoken language and the display flags. The rules live in
// line_text (rows and sample patterns), queue (pending records), voice_sounds (playback) and
// line_colour (fade and tint); this class runs them on its messages.
#include <set>

#include "api/cockpit/subs.h"
#include "cockpit/voice/queue.h"
#include "cockpit/voice/voice_sounds.h"
#include "core/message.h"

class i_audioman;
class i_env;
class i_intereff;
class i_render;
class i_simplefont;

namespace base {
class h_state_buf;
}

namespace cockpit {

class subtitles final : public i_subs {
public:
    explicit subtitles(base::h_mes_objdesc* desc);

    const s_state_field* get_state_layout(u32* count) override;

    void add_message(const char* text_key, const char* voice_id, u32 colour, u32 channel, u8 radio,
                     const char* prefix) override;
    void end_line(float seconds, u32 channel) override;
    bool is_busy(u32 channel) override;
    void clear_channel(u32 channel) override;
    void set_display_flags(u8 style, u8 shown) override;
    void set_language(const char* id) override;
    bool get_use_hard_language() override { return use_hard_language_ != 0; }
    void set_paused(u8 paused) override;

    // What the tests look at.
    const char* language() const { return language_.c_str(); }
    const subs_queue& pending() const { return pending_; }
    u32 line_count() const { return line_count_; }
    const subs_line& line(u32 i) const { return lines_[i]; }
    const voice_sounds& sounds() const { return sounds_; }
    u32 generate_count() const { return generate_count_; }

private:
    void on_generate(base::h_message*);
    void on_tick(base::h_message* msg);
    void on_render(base::h_message*);
    void on_save(base::h_message* msg);
    void on_load(base::h_message* msg);

    void read_available(h_ac_reader* config);
    void read_settings();
    void take_language_from_locale();
    // Turns the oldest pending list into a line in the next free slot.
    void build_line();
    // Plays the lines' samples, counts their time down and drops the lines that have run out.
    void advance_lines(float dt);
    // The bottom edge of the newest line, in pixels.
    i32 bottom_edge(i32 screen_height);
    bool rect_top(u32 id, i32* top);
    void check_loaded(base::h_state_buf* in);

    // Saved members (see the state layout in subtitles.cpp) and the rest, in this order.
    fixed_string language_;
    u32 generate_count_ = 0;
    u8 use_hard_language_ = 0;
    subs_queue pending_;
    std::set<fixed_string> available_;
    subs_line lines_[4];
    u32 line_count_ = 0;
    voice_sounds sounds_;
    u8 style_ = 0;
    u8 shown_ = 0;
    u8 force_use_locale_ = 0;
    u8 paused_ = 0;

    i_audioman* audioman_ = nullptr;
    i_render* render_ = nullptr;
    i_simplefont* simplefont_ = nullptr;
    i_intereff* intereff_ = nullptr;
    i_env* env_ = nullptr;

    friend struct subtitles_layout;
};

} // namespace cockpit
