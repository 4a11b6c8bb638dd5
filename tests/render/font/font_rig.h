#pragma once
// A running device with the effect manager, the texture manager and the bitmap font over a small
// installation: the sample effects, a white font texture and two font maps ("subs" and "big"),
// and a clearing object before them all so that every frame starts from one colour.
#include <functional>
#include <memory>
#include <string>

#include "render/font/simple_font.h"
#include "tests/support/outside/render_rig.h"

namespace test {

// Calls draw inside every frame's "render".
class frame_drawer : public base::i_object {
public:
    explicit frame_drawer(i_objman* m) : i_object(m, "i_drawer", "drawer")
    {
        static constexpr base::s_msg_entry messages[] = {{"render", &base::on<&frame_drawer::on_render>}};
        set_message_table(messages, std::size(messages));
    }
    void on_render(base::h_message*)
    {
        if (draw)
            draw();
    }
    std::function<void()> draw;
};

// The source of the sample effect of that name, and that source compiled.
std::string sample_effect_source(const std::string& name);
std::string compiled_sample_effect(const std::string& name);

// Glyphs of font "subs" are 8 x 16 and advance 8 (the space 4); "big" doubles that.
struct font_rig {
    static constexpr u32 clear_colour = 0xFF000040;

    // Without fonts no font map is installed. A font effect's source replaces the sample's.
    explicit font_rig(bool with_fonts = true, const std::string& font_effect = "");

    std::unique_ptr<render_rig> rig;
    font::simple_font* font = nullptr;
};

} // namespace test
