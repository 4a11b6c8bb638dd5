/*
 * Turns queued phrases into spoken, fading subtitle lines. Callers fill the pending queue with
 * phrases and closing records; a tick moves at most one list into a free slot, then plays samples
 * and counts the time down, and rendering only reads the slots. The lines share one set of sounds,
 * so one voice speaks at a time, and slot order is age order, oldest first. The generate message
 * settles the language, checked against the list read at construction. Saving writes the state
 * rows and then the queue; loading reads them in the same order and mends damaged values.
 */
#include "cockpit/voice/subtitles.h"

#include <cmath>
#include <cstring>
#include <string>

#include "api/outside/audioman.h"
#include "api/outside/env.h"
#include "api/outside/intereff.h"
#include "api/outside/messages.h"
#include "api/render/render.h"
#include "api/render/simplefont.h"
#include "api/shell/ac_reader.h"
#include "api/shell/text.h"
#include "cockpit/voice/create_subs.h"
#include "cockpit/voice/line_colour.h"
#include "cockpit/voice/line_text.h"
#include "core/maths.h"
#include "core/objman.h"
#include "core/state.h"
#include "core/text.h"

namespace cockpit {

base::i_object* create_subs(base::h_mes_objdesc* desc)
{
    return new (std::nothrow) subtitles(desc);
}

namespace {

constexpr float default_line_seconds = 6.0f;
constexpr float fade_seconds = 2.0f;       // also the least a line keeps while its voice speaks
constexpr u32 max_loaded_capacity = 65536; // records; a larger stored capacity is damage

// The interface effects' panels that the lines sit above.
namespace panel {
inline constexpr u32 bottom = 13; // style 0
inline constexpr u32 lower = 5;   // other styles
inline constexpr u32 upper = 9;
} // namespace panel

// Empty strings, no colour, not radio.
subs_message closing_record(float seconds, u32 channel)
{
    subs_message m;
    m.channel = channel;
    m.time = seconds;
    return m;
}

// A string read from a saved game: its length within the field and no NUL before its end.
bool well_formed(const fixed_string& s)
{
    return s.length <= fixed_string::longest && strnlen(s.text, sizeof s.text) == s.length;
}

// Cuts a damaged string back to what its characters hold; true when it had to.
bool repair(fixed_string* s)
{
    if (well_formed(*s))
        return false;
    // The forced NUL gives assign an end to find even when the damaged field has none.
    s->text[fixed_string::longest] = 0;
    s->assign(s->text);
    return true;
}

template <class T> bool clamp_count(T* value, T limit)
{
    if (*value <= limit)
        return false;
    *value = limit;
    return true;
}

bool repair_time(float* seconds)
{
    if (std::isfinite(*seconds))
        return false;
    *seconds = 0.0f;
    return true;
}

// Checks one record or line read from a saved game; the number of faults mended.
u32 repair_record(subs_message* m)
{
    // Added, not joined with ||, so that a fault in one string does not keep the others from being
    // mended.
    u32 faults = repair(&m->text_key) + repair(&m->voice_id) + repair(&m->prefix);
    if (!std::isfinite(m->time)) {
        // A negative time makes the record a phrase; 0 or more would make build_line end the list
        // here.
        m->time = -1.0f;
        ++faults;
    }
    std::memset(m->padding, 0, sizeof m->padding);
    return faults;
}

u32 repair_line(subs_line* line)
{
    u32 faults = 0;
    for (fixed_string& row : line->rows)
        faults += repair(&row);
    for (fixed_string& sample : line->samples)
        faults += repair(&sample);
    faults += clamp_count(&line->row_count, subs_rows);
    faults += clamp_count(&line->sample_count, subs_samples);
    // Must follow the clamp of sample_count, which is its limit. A stored sample_count of 9 and
    // next_sample of 7 both become 4: all samples played.
    faults += clamp_count(&line->next_sample, line->sample_count);
    faults += repair_time(&line->time_left);
    std::memset(line->padding, 0, sizeof line->padding);
    return faults;
}

i32 floor_half(i32 x)
{
    // Rounds down for negative values too, where plain division rounds towards zero: -3 gives -2,
    // not -1. This matters for a row wider than the screen.
    return x >= 0 ? x / 2 : -((-x + 1) / 2);
}

} // namespace

// The saved state, in this order: the generate count, the lines, the display flags and the sounds.
struct subtitles_layout {
#define SUBS_FIELD(member)                                                                                             \
    {                                                                                                                  \
        sizeof(subtitles::member), static_cast<u32>(offsetof(subtitles, member))                                       \
    }
#define SUBS_SOUND(member, size)                                                                                       \
    {                                                                                                                  \
        size, static_cast<u32>(offsetof(subtitles, sounds_) + offsetof(voice_sounds, member))                          \
    }
    // The order and sizes of these rows are the saved format. The pending queue has no row because
    // on_save writes it separately; the language, the settings and the pause flag have none
    // either.
    static constexpr s_state_field rows[] = {
        SUBS_FIELD(generate_count_), // 4 bytes
        SUBS_FIELD(line_count_),     // 4
        SUBS_FIELD(lines_),          // 2160
        SUBS_FIELD(style_),          // 1
        SUBS_FIELD(shown_),          // 1
        SUBS_SOUND(voice, 4),        // the voice sample
        SUBS_SOUND(start, 8),        // the click and the noise bed, side by side
        SUBS_SOUND(noise_phase, 4),  // 4
    };
#undef SUBS_FIELD
#undef SUBS_SOUND
    // One 8-byte row covers both handles; a member put between them would be saved in place of
    // noise.
    static_assert(offsetof(voice_sounds, noise) == offsetof(voice_sounds, start) + 4);
    // Four lines of 540 bytes, stored as raw memory. Another size of subs_line would shift
    // everything that follows it in a saved game.
    static_assert(sizeof(subtitles::lines_) == 2160);
};

subtitles::subtitles(base::h_mes_objdesc* desc) : i_subs(desc->manager, "i_subs", desc->object_name)
{
    static constexpr base::s_msg_entry messages[] = {
        {"generate", &base::on<&subtitles::on_generate>}, {"tick", &base::on<&subtitles::on_tick>},
        {"render", &base::on<&subtitles::on_render>},     {"save", &base::on<&subtitles::on_save>},
        {"load", &base::on<&subtitles::on_load>},
    };
    static const base::s_link links[] = {
        {"i_audioman", "audioman", base::link_to<&subtitles::audioman_>, base::link_flags::required},
        {"i_render", "render", base::link_to<&subtitles::render_>, base::link_flags::required},
        {"i_simplefont", "simplefont", base::link_to<&subtitles::simplefont_>, base::link_flags::required},
        {"i_intereff", "intereff", base::link_to<&subtitles::intereff_>, base::link_flags::required},
        {"i_env", "env", base::link_to<&subtitles::env_>, base::link_flags::required},
    };
    // Twice phrase_limit, which leaves room for closing records, as these are accepted even when
    // phrases are refused.
    pending_.reserve_exact(pending_reserve);
    read_available(desc->config);
    set_link_table(links, std::size(links));
    set_message_table(messages, std::size(messages));
}

const s_state_field* subtitles::get_state_layout(u32* count)
{
    if (count)
        *count = std::size(subtitles_layout::rows);
    return subtitles_layout::rows;
}

// ---- settings ------------------------------------------------------------------------------------

void subtitles::read_available(h_ac_reader* config)
{
    u32 node = none_u32;
    if (!config || !config->find_node(identity(), 0, &node, nullptr))
        return;
    static constexpr s_param_desc table[] = {{"$", "avail_subs"}};
    const char* list = nullptr;
    void* const dests[] = {&list};
    config->read_params(node, std::size(table), table, dests);
    if (!list)
        return;
    std::string item;
    // The set is filled only here. A language missing from it can be chosen neither by the locale
    // nor by set_language.
    for (u32 at = 0; base::next_list_token(&item, &at, 0, list);)
        if (!item.empty())
            available_.insert(fixed_string(item.c_str()));
}

void subtitles::read_settings()
{
    h_ac_reader* settings = env_->get_settings();
    u32 node = none_u32;
    if (!settings || !settings->find_node(identity(), 0, &node, nullptr))
        return;
    static constexpr s_param_desc table[] = {{"b", "force_use_locale"}, {"b", "use_hard_language"}};
    // Read into bools because the members are u8, and seeded with the present values so that a
    // parameter left unwritten changes nothing.
    bool force = force_use_locale_ != 0, hard = use_hard_language_ != 0;
    void* const dests[] = {&force, &hard};
    settings->read_params(node, std::size(table), table, dests);
    force_use_locale_ = force;
    use_hard_language_ = hard;
}

// "loc_rus" speaks "rus" when voices of that language exist.
void subtitles::take_language_from_locale()
{
    const char* locale = manager_->get_locale();
    const char* underscore = locale ? std::strchr(locale, '_') : nullptr;
    if (!underscore)
        return;
    // Everything after the first underscore is the id, so "loc_pt_br" would give "pt_br". An id
    // that is not available leaves the language as it was.
    const fixed_string id(underscore + 1);
    if (available_.count(id))
        language_ = id;
}

void subtitles::on_generate(base::h_message*)
{
    read_settings();
    take_language_from_locale();
    // The locale sets the language whether forced or not; forcing only makes set_language refuse
    // later changes. With no language found the lock is lifted, or set_language could never supply
    // one and the lines would stay without sample patterns.
    if (language_.size() == 0)
        force_use_locale_ = 0;
    if (force_use_locale_)
        log_message(log_flags::common | log_flags::warning, "Forced locale as subtitles id (%C)!", language_.c_str());
    ++generate_count_;
}

// ---- operations ----------------------------------------------------------------------------------

void subtitles::add_message(const char* text_key, const char* voice_id, u32 colour, u32 channel, u8 radio,
                            const char* prefix)
{
    // The limit holds for phrases only. end_line does not test it, so a list whose phrases are
    // already waiting can still be closed when the queue is full.
    if (paused_ || pending_.size() >= phrase_limit)
        return;
    subs_message m;
    m.text_key = text_key;
    m.voice_id = voice_id;
    m.prefix = prefix;
    m.colour = colour;
    m.channel = channel;
    m.radio = radio;
    queue_record(&pending_, m);
}

// The channel must be the one its phrases were queued under: the queue is sorted by channel, and
// only then does the closing record land behind them. A negative time means 6 seconds. A time of 0
// is kept, and such a line lasts only while a voice holds it, plus the fade.
void subtitles::end_line(float seconds, u32 channel)
{
    if (paused_)
        return;
    queue_record(&pending_, closing_record(seconds < 0.0f ? default_line_seconds : seconds, channel));
}

bool subtitles::is_busy(u32 channel)
{
    if (channel == subs_channel::all)
        return line_count_ > 0 || !pending_.empty();
    // For a single channel, a line in its last 2 seconds no longer counts, so the next message can
    // be sent while it fades. A line held by a playing voice stays at 2 seconds or more and does
    // count.
    for (u32 i = 0; i < line_count_; ++i)
        if (lines_[i].channel == channel && lines_[i].time_left >= fade_seconds)
            return true;
    return holds_channel(pending_, channel);
}

void subtitles::clear_channel(u32 channel)
{
    // Only waiting records go; lines already on screen finish their time and their samples.
    drop_channel(&pending_, channel);
}

void subtitles::set_display_flags(u8 style, u8 shown)
{
    style_ = style;
    shown_ = shown;
}

void subtitles::set_language(const char* id)
{
    if (force_use_locale_ || !id || !*id)
        return;
    const fixed_string key(id);
    if (available_.count(key))
        language_ = key;
}

void subtitles::set_paused(u8 paused)
{
    if (paused == paused_)
        return;
    paused_ = paused;
    // Waiting orders (channel 0) survive the pause and are still shown, since ticks go on building
    // lines. New records of any channel are refused until the pause ends.
    if (paused_)
        clear_channel(subs_channel::all_but_orders);
}

// ---- tick ----------------------------------------------------------------------------------------

void subtitles::build_line()
{
    // The caller must have checked that a slot is free. The slot may still hold an expired line,
    // hence the reset.
    subs_line& line = lines_[line_count_++];
    line = subs_line{};
    h_text* texts = manager_->get_text();
    line_text text;
    u32 consumed = 0;
    while (consumed < pending_.size()) {
        const subs_message& m = pending_[consumed++];
        line.channel = m.channel;
        line.radio = line.radio || m.radio;
        // A time of 0 or more marks the closing record. It gives the line its duration and is
        // consumed, but adds no text or sample.
        if (m.time >= 0.0f) {
            line.time_left = m.time;
            break;
        }
        // The first phrase with a colour other than 0 colours the whole line.
        if (line.colour == 0)
            line.colour = m.colour;
        // Only a prefix that comes before any text is used. Prefix "A" with phrases "b" and "c"
        // gives "A b c", even if "c" carries a prefix too.
        if (m.prefix.size() && text.empty())
            text.append(m.prefix.c_str());
        if (!text.empty())
            text.append(" ");
        text.append(texts->get_text(m.text_key.c_str(), nullptr));
        add_sample_pattern(&line, texts->get_text_variant(m.text_key.c_str(), 1, nullptr), m.voice_id.c_str(),
                           language_.c_str());
    }
    split_rows(text.c_str(), text.size(), &line);
    // Must come last, as m refers into the queue while the phrases are read.
    drop_front(&pending_, consumed);
}

void subtitles::advance_lines(float dt)
{
    update_noise(audioman_, &sounds_, dt);
    u32 kept = 0;
    for (u32 i = 0; i < line_count_; ++i) {
        subs_line& line = lines_[i];
        // The voice is shared, so a later line waits with its samples until the earlier one is
        // silent. A line starts at most one sample per tick, and next_sample moves on even if no
        // sound matched, so a missing sample is passed over instead of being tried for ever.
        if (!voice_playing(audioman_, sounds_) && line.next_sample < line.sample_count) {
            play_pattern(audioman_, &sounds_, line.samples[line.next_sample].c_str(), line.radio != 0,
                         line.next_sample == 0);
            ++line.next_sample;
        }
        line.time_left -= dt;
        // While any voice speaks the line is held at full colour: 1.95 left becomes 2.0 again.
        // Once the voice stops, the 2 second fade runs.
        if (voice_playing(audioman_, sounds_))
            line.time_left = base::max_f(line.time_left, fade_seconds);
        if (line.time_left < 0.0f) {
            // No voice is playing at this point, or the time would have been raised to 2 seconds.
            // What is let go is a finished voice, its click and the looping noise bed.
            release_voice(audioman_, &sounds_);
            continue;
        }
        // Closes the gaps left by expired lines and keeps the rest in age order, which on_render
        // relies on to put the newest at the bottom.
        if (kept != i)
            lines_[kept] = line;
        ++kept;
    }
    line_count_ = kept;
}

void subtitles::on_tick(base::h_message* msg)
{
    const float dt = static_cast<h_mes_tick*>(msg)->seconds;
    // The new line is advanced in the same tick, so its first sample can start at once and its
    // time already loses dt.
    if (!pending_.empty() && line_count_ < std::size(lines_))
        build_line();
    if (line_count_ > 0)
        advance_lines(dt);
}

// ---- render --------------------------------------------------------------------------------------

bool subtitles::rect_top(u32 id, i32* top)
{
    i32 rect[4] = {};
    // On failure top stays untouched, so the caller's starting value serves as the fallback.
    if (!intereff_->get_rect(id, rect))
        return false;
    *top = rect[1];
    return true;
}

i32 subtitles::bottom_edge(i32 screen_height)
{
    // Without a panel the screen's lower edge counts. In other styles than 0, a lower panel at 900
    // and an upper one at 860 give 856; without the upper one the result is 888.
    i32 top = screen_height;
    if (style_ == 0) {
        rect_top(panel::bottom, &top);
        return top - 4;
    }
    rect_top(panel::lower, &top);
    i32 upper = 0;
    if (rect_top(panel::upper, &upper))
        return (upper < top ? upper : top) - 4;
    return top - 12;
}

void subtitles::on_render(base::h_message*)
{
    // Hidden lines are only not drawn; their time and voices run on in on_tick.
    if (line_count_ == 0 || !shown_)
        return;
    const D3DSURFACE_DESC* screen = render_->get_back_buffer_desc();
    const i32 width = static_cast<i32>(screen->Width);
    i32 line_top = bottom_edge(static_cast<i32>(screen->Height));
    simplefont_->select_font_by_name("subs");
    for (u32 drawn = 0; drawn < line_count_; ++drawn) {
        const subs_line& line = lines_[line_count_ - 1 - drawn]; // the newest at the bottom
        u32 colour = faded_colour(line.colour, line.time_left);
        // Counted from the newest line, so a line's tint changes when another appears below it.
        if (drawn & 1)
            colour = tinted_colour(colour);
        simplefont_->set_color(colour, 0);
        i32 y = line_top;
        for (u32 r = 0; r < line.row_count; ++r) {
            i32 rect[4] = {};
            simplefont_->measure_text(rect, line.rows[r].c_str(), 0.0f, 1.0f, none_u32);
            const i32 row_height = std::abs(rect[3] - rect[1]);
            const i32 row_width = std::abs(rect[2] - rect[0]);
            if (r == 0) {
                // The first row's height stands for all rows of the line. From an edge of 888, two
                // rows of 20 pixels start at 848 and 868, and the next older line ends at 848.
                line_top -= row_height * static_cast<i32>(line.row_count);
                y = line_top;
            }
            simplefont_->draw_text(floor_half(width - row_width), y, line.rows[r].c_str(), 0.0f, style_ != 0, 1.0f,
                                   false);
            y += row_height;
        }
    }
    simplefont_->flush();
}

// ---- save and load -------------------------------------------------------------------------------

void subtitles::on_save(base::h_message* msg)
{
    std::vector<char>* out = static_cast<base::h_mes_save*>(msg)->out;
    base::save_state(out, this);
    // The capacity precedes the count, and on_load must read them in that order. The records
    // follow as raw memory, so the layout of subs_message is part of the format.
    base::write_value(out, pending_.capacity());
    base::write_value(out, pending_.size());
    base::write_bytes(out, pending_.data(), pending_.size() * static_cast<u32>(sizeof(subs_message)));
}

void subtitles::check_loaded(base::h_state_buf* in)
{
    u32 faults = 0;
    if (line_count_ > std::size(lines_)) {
        line_count_ = 0; // a count that large says nothing about which lines are real
        ++faults;
    }
    // All four slots are mended, not just those in use, because the state row carries the whole
    // array.
    for (subs_line& line : lines_)
        faults += repair_line(&line);
    faults += repair_time(&sounds_.noise_phase);
    in->errors += faults;
}

void subtitles::on_load(base::h_message* msg)
{
    base::h_state_buf* in = static_cast<base::h_mes_load*>(msg)->in;
    // Loading overwrites the handles, so they are copied first; otherwise the sounds playing until
    // now could no longer be released.
    const voice_sounds before = sounds_;
    base::load_state(in, this);
    check_loaded(in);
    release_replaced_voice(audioman_, before, sounds_);

    // The stored capacity is kept even for an empty queue, so that the state saves back as it was.
    u32 capacity = 0, count = 0;
    base::read_value(in, &capacity);
    base::read_value(in, &count); // a missing count reads as 0: an empty queue
    pending_.clear();
    // Tested before anything is allocated, and by division, so that a huge count cannot overflow a
    // product.
    if (count > in->remaining() / sizeof(subs_message)) {
        ++in->errors; // more records than the stream holds
        count = 0;
    }
    // Capacity 512 with 3 records is kept; capacity 2 with 3 records counts as a fault and becomes
    // 3.
    if (capacity < count || capacity > max_loaded_capacity) {
        ++in->errors;
        capacity = count;
    }
    pending_.reserve_exact(capacity);
    if (count == 0)
        return;
    pending_.resize(count);
    base::read_bytes(in, pending_.data(), count * static_cast<u32>(sizeof(subs_message)));
    u32 faults = 0;
    for (subs_message& m : pending_)
        faults += repair_record(&m);
    in->errors += faults;
}

} // namespace cockpit
