#pragma once
// A stand-in of the interface effects: panels at screen rectangles that the test sets, by id.
#include <array>
#include <map>

#include "api/outside/intereff.h"

namespace test {

class test_intereff : public i_intereff {
public:
    explicit test_intereff(i_objman* manager) : i_intereff(manager, "i_intereff", "intereff") {}

    bool get_rect(u32 id, i32 rect[4]) override
    {
        const auto it = rects.find(id);
        if (it == rects.end())
            return false;
        for (u32 i = 0; i < 4; ++i)
            rect[i] = it->second[i];
        return true;
    }

    // {left, top, right, bottom} by panel id.
    std::map<u32, std::array<i32, 4>> rects;
};

} // namespace test
