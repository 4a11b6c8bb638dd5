#pragma once
// The messages that the game's main loop sends to the cockpit besides the common ones.
#include "core/message.h"

namespace ctrl_tick_flags {
inline constexpr u32 running = 2; // the tick runs only with this set
inline constexpr u32 paused = 4;  // ... and this clear
} // namespace ctrl_tick_flags

// "ctrl_tick": the control tick.
class h_mes_ctrl_tick : public base::h_message {
public:
    h_mes_ctrl_tick(float seconds_, u32 flags_) : h_message("ctrl_tick"), seconds(seconds_), flags(flags_) {}
    float seconds; // since the last tick
    u32 reserved[2] = {};
    u32 flags; // ctrl_tick_flags
};

// "gamemode": the game's view mode changed; 2 = the cockpit view.
class h_mes_gamemode : public base::h_message {
public:
    explicit h_mes_gamemode(u32 mode_) : h_message("gamemode"), mode(mode_) {}
    u32 mode;
};
