#pragma once
// The cockpit object on the test tank, speaking through the real subtitle object with real text
// packs, and the subtitle lines that every control tick leaves. The battle around the crew
// (targets they see, units of the force, what lies under the cursor) is the rig's stand-ins.
#include <string>
#include <vector>

#include "cockpit/voice/subtitles.h"
#include "tests/cockpit/object_fixture.h"
#include "tests/support/tank/intereff.h"

namespace test {

class tick_rig {
public:
    tick_rig();
    ~tick_rig();
    tick_rig(const tick_rig&) = delete;
    tick_rig& operator=(const tick_rig&) = delete;

    // Generated, vehicle 0 current, the player at place.
    void enter(i32 place = 1);
    // One control tick of dt seconds, then one subtitle tick; the lines built are kept.
    void tick(float dt);
    // Ticks until no line is shown or pending, at most seconds long.
    void settle(float seconds = 60.0f);
    // The text of every line the subtitles built since the last call, with its sample patterns
    // after " #".
    std::vector<std::string> take_lines();

    cocpit_vehicle& tank() { return rig.cockpit->vehicles_.at(0); }
    std::vector<char> save(cockpit::cocpits* c);
    u32 load(cockpit::cocpits* c, std::vector<char> bytes);

    cockpit_rig rig;
    // Owned by the render rig, which destroys its objects.
    test_audioman& voice_audio;
    test_intereff* panels = nullptr;
    cockpit::subtitles* subs = nullptr;

private:
    std::vector<std::string> lines_;
};

} // namespace test
