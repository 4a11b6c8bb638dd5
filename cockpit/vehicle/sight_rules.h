#pragma once
// Rules of a sight's reticle colours and zoom, over the sight record of the sight manager.
#include "core/types.h"

struct sight_record;

namespace cockpit {

// The second reticle colour as the sight view fades (fade 0..1) towards a dark grey.
u32 faded_second_colour(u32 second, float fade);

// The reticle colour of a sight without a lit reticle at a reticle step: step 1 takes the lit
// colour's RGB, the others the normal colour's, always with the normal colour's alpha.
u32 step_colour(const sight_record& s, u32 step);

bool has_lit_colour(const sight_record& s); // the lit colour has an alpha

// Magnification at zoom 0..1, relative to the sight's minimum.
float magnification(const sight_record& s, float zoom);
// The absolute magnification at zoom.
float zoomed_magnification(const sight_record& s, float zoom);

} // namespace cockpit
