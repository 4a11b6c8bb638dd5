#pragma once
// The colours a subtitle line is drawn in.
#include "core/types.h"

namespace cockpit {

// Lines fade out over their last 2 seconds: the alpha byte scales by time_left / 2, red, green and
// blue stay.
u32 faded_colour(u32 argb, float time_left);
// Every second line on screen is drawn a little darker and bluer, so that neighbours stand apart.
u32 tinted_colour(u32 argb);

} // namespace cockpit
