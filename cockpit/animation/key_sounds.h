#pragma once
// The sounds that animation keys name, one handle per key: two keys naming one sound play it
// apart, as two sounds. The descriptions are read again at every "generate"; the n-th key of a
// reading that names a sound takes the handle of the n-th such key of the last reading, and the
// handles that no key takes any more are given back to the audio module.
#include <string>
#include <vector>

#include "core/types.h"

class i_audioman;

namespace cockpit {

class key_sounds {
public:
    explicit key_sounds(i_audioman* audioman = nullptr) : audioman_(audioman) {}

    void set_audioman(i_audioman* audioman) { audioman_ = audioman; }
    // A reading of the descriptions begins: no key has taken a handle yet.
    void begin_reading();
    // A handle of the sound name in the group for the next key that names it: the last reading's
    // one of the same rank, else made by the audio module; -1 when the audio module has none (or
    // there is no audio module).
    i32 sound(const char* name, const char* group);
    // The reading has ended: every handle that no key of it took is released.
    void release_unnamed();

private:
    struct entry {
        std::string name;
        std::string group;
        std::vector<i32> handles; // in the order of the keys that took them
        std::size_t taken = 0;    // by the reading in progress, or the last one once it ended
    };

    i_audioman* audioman_;
    std::vector<entry> entries_;
};

} // namespace cockpit
