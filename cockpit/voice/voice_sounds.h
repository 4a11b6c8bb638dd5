#pragma once
// The sounds of the line being spoken: the voice sample, the start click (the intercom's, or the
// radio's) and, on radio lines, a looping noise bed whose volume wobbles. Handles are the sound
// manager's, -1 for none; the record is part of the subtitle object's saved state.
#include "core/types.h"

class i_audioman;

namespace cockpit {

struct voice_sounds {
    i32 voice = -1;
    i32 start = -1;
    i32 noise = -1;
    float noise_phase = 0.0f; // seconds since the voice sample started
};

// Releases the voice, the click and the noise bed.
void release_voice(i_audioman* audio, voice_sounds* sounds);
// After a load: releases the sounds of before that the loaded record does not hold again, so that
// nothing of the abandoned game speaks on. The sound module loads first, so a handle that the
// record names again is one that it has just restored: that one stays.
void release_replaced_voice(i_audioman* audio, const voice_sounds& before, const voice_sounds& loaded);
// Starts pattern as the next sample of a line; first: the line's first sample, which gets the start
// click. Nothing plays when no sample matches the pattern.
void play_pattern(i_audioman* audio, voice_sounds* sounds, const char* pattern, bool radio, bool first);
// Moves the noise bed's volume along while it plays.
void update_noise(i_audioman* audio, voice_sounds* sounds, float dt);
bool voice_playing(i_audioman* audio, const voice_sounds& sounds);

// The noise bed's volume after phase seconds: between 0.3 and 1.1.
float noise_volume(float phase);

} // namespace cockpit
