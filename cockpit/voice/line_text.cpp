#include "cockpit/voice/line_text.h"

#include <cstdio>
#include <cstring>

namespace cockpit {

void line_text::append(const char* s)
{
    if (!s)
        return;
    while (length_ < line_text_limit && *s)
        text_[length_++] = *s++;
    text_[length_] = 0;
}

namespace {

// The length of the next row of text (of remaining characters, more than one row's worth): up to
// and including the last blank of its first 42 characters, else a hard cut at 42.
u32 next_row_length(const char* text)
{
    for (u32 i = row_chars; i-- > 0;)
        if (text[i] == ' ')
            return i + 1;
    return row_chars;
}

void set_row(fixed_string* row, const char* text, u32 length)
{
    char copy[row_chars + 1];
    std::memcpy(copy, text, length);
    copy[length] = 0;
    row->assign(copy);
}

} // namespace

void split_rows(const char* text, u32 length, subs_line* line)
{
    line->row_count = 0;
    if (length <= row_chars) {
        set_row(&line->rows[0], text, length);
        line->row_count = 1;
        return;
    }
    u32 at = 0;
    while (line->row_count < subs_rows && at < length) {
        const u32 remaining = length - at;
        const u32 n = remaining <= row_chars ? remaining : next_row_length(text + at);
        set_row(&line->rows[line->row_count++], text + at, n);
        at += n;
    }
}

void add_sample_pattern(subs_line* line, const char* base, const char* voice, const char* language)
{
    if (!base || !*base || !voice || !*voice || !language || !*language || line->sample_count >= subs_samples)
        return;
    char pattern[sample_pattern_limit + 1];
    std::snprintf(pattern, sizeof pattern, "%s_%s_%s_*", base, voice, language);
    line->samples[line->sample_count++].assign(pattern);
}

} // namespace cockpit
