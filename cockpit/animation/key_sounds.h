#pragma once
// The sounds that animation keys name, one handle per sound name and group. The descriptions are
// read again at every "generate"; the sounds that they still name keep their handles, and those
// that no key names any more are given back to the audio module.
#include <string>
#include <vector>

#include "core/types.h"

class i_audioman;

namespace cockpit {

class key_sounds {
public:
    explicit key_sounds(i_audioman* audioman = nullptr) : audioman_(audioman) {}

    void set_audioman(i_audioman* audioman) { audioman_ = audioman; }
    // A reading of the descriptions begins: no sound is named yet.
    void begin_reading();
    // The handle of the sound name in the group, made by the audio module when no key of this or
    // the last reading named it; -1 when the audio module has none (or there is no audio module).
    i32 sound(const char* name, const char* group);
    // The reading has ended: every sound that it did not name is released.
    void release_unnamed();

private:
    struct entry {
        std::string name;
        std::string group;
        i32 handle;
        bool named; // by the reading in progress or the last one
    };

    i_audioman* audioman_;
    std::vector<entry> entries_;
};

} // namespace cockpit
