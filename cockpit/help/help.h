#pragma once
// Context help: the topics that fit the player's present crew place, announced to the game's help
// object.
#include "api/cockpit/desc.h"

class i_helper;

namespace cockpit {

// Topic names are composed in a buffer of this size.
inline constexpr u32 topic_buffer = 64;

// Announces the module topic, the crew place's topic and, when the description names a help
// topic, that topic and its combination with the place. A place without a speaker id has no place
// topics, and a composed name that does not fit the buffer is not announced.
void announce_help_topics(i_helper* helper, const cocpit_desc_body& desc, const crew_place_desc& place);

// Announces the place's topics when there is a help object, help is on and a vehicle is current
// (desc and place are null without one). Topics are only added here.
void refresh_help(i_helper* helper, u8 help_on, const cocpit_desc_body* desc, const crew_place_desc* place);

// Stores the switch and clears every announced topic; with help on and a vehicle current the
// place's topics are announced again.
void set_help(i_helper* helper, u8* help_on, u8 on, const cocpit_desc_body* desc, const crew_place_desc* place);

} // namespace cockpit
