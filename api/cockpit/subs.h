#pragma once
// i_subs: the crew's voice and subtitles, object "i_subs":"subs". Callers queue phrases (a text key,
// the speaker's voice id, a colour, a channel, the radio flag) and close each list of phrases with
// end_line, which carries the display time. Every "tick" turns the oldest closed list into one
// subtitle line of up to four rows, plays its voice samples one after another, keeps the line for
// its time (never less than 2 s while a sample plays) and fades it out over its last 2 s.
//
// Channels: 0 map-boundary warnings, first orders, after-hit words and fire corrections; 1 direction;
// 2 designation, acquisition and lead advice; 3 distance, target type, spotting and radio reports;
// 4 damage report. is_busy and clear_channel take 7 for every channel; clear_channel takes 8 for
// "everything but channel 0" (what pausing drops).
#include <cstddef>

#include "core/fixed_string.h"
#include "core/object.h"

namespace subs_channel {
inline constexpr u32 orders = 0;
inline constexpr u32 direction = 1;
inline constexpr u32 designation = 2;
inline constexpr u32 reports = 3;
inline constexpr u32 damage = 4;
inline constexpr u32 all = 7;
inline constexpr u32 all_but_orders = 8;
} // namespace subs_channel

// One pending record: a phrase, or the record that closes a list of phrases. Stored raw in saved
// games.
struct subs_message {
    fixed_string text_key; // empty in a closing record
    fixed_string voice_id; // "gun", "acom", ...; empty: no sample
    fixed_string prefix;   // put in front of the line (a speaker label)
    u32 colour = 0;        // ARGB; 0 = none
    u32 channel = 3;
    float time = -1.0f; // -1 in a phrase; >= 0 in a closing record: seconds on screen
    u8 radio = 0;
    u8 padding[3] = {};
};
static_assert(sizeof(subs_message) == 208);
static_assert(offsetof(subs_message, voice_id) == 64 && offsetof(subs_message, prefix) == 128);
static_assert(offsetof(subs_message, colour) == 192 && offsetof(subs_message, channel) == 196);
static_assert(offsetof(subs_message, time) == 200 && offsetof(subs_message, radio) == 204);

inline constexpr u32 subs_rows = 4;
inline constexpr u32 subs_samples = 4;

// One displayed line. Stored raw in saved games.
struct subs_line {
    fixed_string rows[subs_rows];
    u32 row_count = 0;
    u32 colour = 0; // ARGB
    float time_left = 0.0f;
    u32 channel = 0;
    fixed_string samples[subs_samples]; // sample name patterns, "base_voice_language_*"
    u32 sample_count = 0;
    u32 next_sample = 0; // index of the next pattern to play
    u8 radio = 0;
    u8 padding[3] = {};
};
static_assert(sizeof(subs_line) == 540);
static_assert(offsetof(subs_line, row_count) == 256 && offsetof(subs_line, colour) == 260);
static_assert(offsetof(subs_line, time_left) == 264 && offsetof(subs_line, channel) == 268);
static_assert(offsetof(subs_line, samples) == 272 && offsetof(subs_line, sample_count) == 528);
static_assert(offsetof(subs_line, next_sample) == 532 && offsetof(subs_line, radio) == 536);

class i_subs : public base::i_object {
public:
    using base::i_object::i_object;

    // A phrase; ignored while paused or when 256 records are pending. A null prefix is empty.
    // Records are kept sorted by channel, lower first; one channel keeps its order.
    virtual void add_message(const char* text_key, const char* voice_id, u32 colour, u32 channel, u8 radio,
                             const char* prefix) = 0;
    // Closes the phrases of channel; a negative time means 6.0 s. Ignored while paused.
    virtual void end_line(float seconds, u32 channel) = 0;
    // Channel 7: any line shown or any record pending. Else: a shown line of that channel with 2 s
    // or more left, or a pending record of that channel.
    virtual bool is_busy(u32 channel) = 0;
    // Drops pending records (7 all, 8 all but channel 0, else that channel); shown lines stay.
    virtual void clear_channel(u32 channel) = 0;
    // style: the rows' shadow and the placement of the lines; shown: subtitles drawn at all.
    virtual void set_display_flags(u8 style, u8 shown) = 0;
    // The spoken language ("rus", ...), when it is one of "avail_subs" and the locale is not forced.
    virtual void set_language(const char* id) = 0;
    virtual bool get_use_hard_language() = 0;
    // Becoming paused drops what clear_channel(8) drops; while paused nothing new is queued.
    virtual void set_paused(u8 paused) = 0;
};
