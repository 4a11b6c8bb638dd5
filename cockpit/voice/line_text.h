#pragma once
// A subtitle line's text: the phrases of one list gathered into one buffer, then cut into at most
// four rows of at most 42 characters, breaking after a blank where one is near.
#include "api/cockpit/subs.h"

namespace cockpit {

inline constexpr u32 line_text_limit = 1021; // characters; the rest of a long list is dropped
inline constexpr u32 row_chars = 42;
inline constexpr u32 sample_pattern_limit = 60; // characters

// The text of one line while its phrases are gathered.
class line_text {
public:
    void append(const char* s);
    bool empty() const { return length_ == 0; }
    const char* c_str() const { return text_; }
    u32 size() const { return length_; }

private:
    char text_[line_text_limit + 1] = {};
    u32 length_ = 0;
};

// Fills line->rows and line->row_count from text (which holds length characters). A text of up to
// 42 characters is one row, an empty text one empty row.
void split_rows(const char* text, u32 length, subs_line* line);

// Adds "base_voice_language_*" to the line's sample patterns, cut to 60 characters; nothing when one
// of the parts is empty or the line has its four patterns.
void add_sample_pattern(subs_line* line, const char* base, const char* voice, const char* language);

} // namespace cockpit
