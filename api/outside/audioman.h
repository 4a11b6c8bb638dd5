#pragma once
// i_audioman: the game's sounds, linked as "i_audioman":"audioman".
#include "core/object.h"

class i_audioman : public base::i_object {
public:
    using base::i_object::i_object;

    // A sound of the samples whose names match pattern (a trailing "*" matches any ending) in the
    // sample group; -1 when nothing matches.
    virtual i32 create_sound(const char* pattern, const char* group, u32 flags) = 0;
    // Stops the sound and frees its handle.
    virtual void release_sound(i32 handle) = 0;
    // volume and pitch are factors (1.0 as recorded); loop non-zero repeats until stopped.
    virtual void play(i32 handle, float volume, float pitch, u8 loop) = 0;
    virtual bool is_playing(i32 handle) = 0;
    virtual void set_volume(i32 handle, float volume) = 0;
    virtual void stop(i32 sound) = 0;
    virtual void set_loop(i32 sound, u8 loop) = 0;
    // Plays the sound at a world position with a velocity (four floats each).
    virtual void play_3d(i32 sound, float volume, float pitch, const float* position, const float* velocity,
                         u8 loop) = 0;
    virtual void set_position(i32 sound, const float* position, const float* velocity) = 0;
};
