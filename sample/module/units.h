#pragma once
// The sample's tank and its crew as engine objects: the object manager creates each unit from a
// row "i_unit:NAME" of the program's object list, so every unit has a creation index and a saved
// game names it by that index. The divisions link the units by name and seat the crew.
#include "api/outside/coldet.h"
#include "api/outside/divisions.h"
#include "core/message.h"
#include "tests/support/tank/tank.h"

namespace sample {

// One vehicle or crew member of the test tank. Many objects of this one interface live side by
// side, so the factory keeps its creator after the first.
class sample_unit final : public test::test_unit {
public:
    explicit sample_unit(base::h_mes_objdesc* desc);

    // The vehicle stands at position (metres, three axes) with its hull turned by heading
    // (radians, clockwise seen from above, 0 along +z) and moves along it at speed (metres per
    // second, negative backwards); its crew rides along.
    void place(const float* position, float heading, float speed);

    // The sample lays no gun: nothing is ever under a gun's aim, so no target is acquired.
    bool get_aimed_target(float*, u8* flag, unit** aimed) override;
};

// The player's one vehicle, the test tank, and its crew.
class sample_divisions final : public i_divisions {
public:
    explicit sample_divisions(base::h_mes_objdesc* desc);

    const player_unit_list* get_player_units() override { return &list_; }
    const unit_group* get_group(u32, u32, u32) override { return &group_; }
    const division_unit_record* get_unit_record(u32) override { return nullptr; }
    void set_viewed_unit(u32) override {}

private:
    // The crew is seated once every unit is linked, before the cockpit's "generate" reads it.
    void on_after_sync(base::h_message* msg);

    sample_unit* tank_ = nullptr;
    sample_unit *driver_ = nullptr, *gunner_ = nullptr, *commander_ = nullptr, *loader_ = nullptr, *radioman_ = nullptr;
    player_unit_entry entry_{};
    unit* group_units_[1] = {};
    player_unit_list list_{};
    unit_group group_{};
};

// The collision world of the range as far as the cockpit asks it: the ray meets the target
// board's unit, a box about its position along its own axes with its bounds' extents.
class sample_coldet final : public i_coldet {
public:
    explicit sample_coldet(base::h_mes_objdesc* desc);

    bool ray_test(const coldet_segment* segment, coldet_hit* hit, unit* ignore, u32, u32, u32, u32) override;

private:
    class board_object final : public coldet_object {
    public:
        unit* get_unit() override { return board; }
        sample_unit* board = nullptr;
    };

    sample_unit* board_ = nullptr;
    board_object object_;
};

} // namespace sample
