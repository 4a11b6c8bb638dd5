/*
 * Plays the sounds of one spoken sample: the voice, an opening click and, for radio, a looping
 * noise bed. A handle of -1 means no sound. Starting a pattern first releases the previous set,
 * and the noise must be updated each tick for its volume to waver.
 */
#include "cockpit/voice/voice_sounds.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "api/outside/audioman.h"
#include "core/maths.h"

namespace cockpit {

namespace {

constexpr const char* crew_group = "crew";
constexpr const char* radio_group = "radio";

void release(i_audioman* audio, i32* handle)
{
    if (*handle == -1)
        return;
    audio->release_sound(*handle);
    *handle = -1;
}

// Creates a sound of pattern and plays it; its handle, or -1 when nothing matched.
i32 start_sound(i_audioman* audio, const char* pattern, const char* group, u8 loop)
{
    const i32 handle = audio->create_sound(pattern, group, 0);
    if (handle != -1)
        audio->play(handle, 1.0f, 1.0f, loop);
    return handle;
}

} // namespace

void release_voice(i_audioman* audio, voice_sounds* sounds)
{
    release(audio, &sounds->voice);
    release(audio, &sounds->start);
    release(audio, &sounds->noise);
}

void release_replaced_voice(i_audioman* audio, const voice_sounds& before, const voice_sounds& loaded)
{
    // A handle that appears in the loaded state stays alive, whatever its role there: before 5, 6,
    // -1 and loaded 5, -1, -1 releases only 6.
    const i32 kept[] = {loaded.voice, loaded.start, loaded.noise};
    for (i32 handle : {before.voice, before.start, before.noise})
        if (handle != -1 && std::find(std::begin(kept), std::end(kept), handle) == std::end(kept))
            audio->release_sound(handle);
}

void play_pattern(i_audioman* audio, voice_sounds* sounds, const char* pattern, bool radio, bool first)
{
    release_voice(audio, sounds);
    sounds->voice = audio->create_sound(pattern, radio ? radio_group : crew_group, 0);
    // The voice is created first, so that without a match neither click nor noise is heard.
    if (sounds->voice == -1)
        return;
    // The click and the noise start before the voice itself.
    if (radio) {
        if (first)
            sounds->start = start_sound(audio, "radio_start*", radio_group, 0);
        sounds->noise = start_sound(audio, "radio_noise*", radio_group, 1);
    } else if (first) {
        sounds->start = start_sound(audio, "tpu_start*", crew_group, 0);
    }
    sounds->noise_phase = 0.0f;
    audio->play(sounds->voice, 1.0f, 1.0f, 0);
}

float noise_volume(float phase)
{
    const float x = phase * base::two_pi;
    // A fast and a slow wave, 2.1 and 0.1575 cycles per unit of phase, keep the noise from
    // sounding regular. v lies within -1 to 1, so the volume runs from 0.3 to 1.1; phase 0 gives
    // 0.9.
    const float v = (std::sin(2.1f * x) + std::cos(0.1575f * x)) * 0.5f;
    return base::min_f((v + 1.0f) * 0.4f + 0.3f, 1.2f);
}

void update_noise(i_audioman* audio, voice_sounds* sounds, float dt)
{
    if (sounds->noise == -1 || !audio->is_playing(sounds->noise))
        return;
    sounds->noise_phase += dt;
    audio->set_volume(sounds->noise, noise_volume(sounds->noise_phase));
}

bool voice_playing(i_audioman* audio, const voice_sounds& sounds)
{
    // A finished voice keeps its handle until it is released, so the handle alone does not show
    // that it speaks.
    return sounds.voice != -1 && audio->is_playing(sounds.voice);
}

} // namespace cockpit
