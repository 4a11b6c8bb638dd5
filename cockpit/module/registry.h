#pragma once
// The subtitle object's registration: subs_registration.cpp when the module is built with the voice
// part, no_subs.cpp without it.

namespace cockpit {

// Registers "i_subs" in the module's factory; false when the module has no subtitle object.
bool register_subs();

} // namespace cockpit
