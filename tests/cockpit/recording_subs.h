#pragma once
// A subtitle queue that records every phrase that the crew reports queue, for the tests of the
// report rules.
#include <map>
#include <string>
#include <vector>

#include "api/cockpit/subs.h"

namespace test {

// Keeps every record as it was queued; nothing is shown. A line is the phrases of one channel up
// to its closing record.
class recording_subs : public i_subs {
public:
    explicit recording_subs(i_objman* manager) : i_subs(manager, "i_subs", "subs") {}

    struct record {
        std::string key, voice, prefix;
        u32 colour, channel;
        u8 radio;
        float time; // the closing time as passed
        bool closing;
    };

    void add_message(const char* key, const char* voice, u32 colour, u32 channel, u8 radio,
                     const char* prefix) override;
    void end_line(float seconds, u32 channel) override;
    bool is_busy(u32 channel) override;
    void clear_channel(u32 channel) override;
    void set_display_flags(u8, u8) override {}
    void set_language(const char* id) override { language = id ? id : ""; }
    bool get_use_hard_language() override { return hard_language; }
    void set_paused(u8 on) override { paused = on; }

    // The closed lines, oldest first, as "channel voice: prefix key key ... /time" (no prefix part
    // when it is empty); records still open are left out. take_lines also forgets them all.
    std::vector<std::string> lines() const;
    std::vector<std::string> take_lines();

    std::vector<record> records;
    std::vector<u32> cleared;
    std::string language;
    bool hard_language = true;
    u8 paused = 0;
};

} // namespace test
