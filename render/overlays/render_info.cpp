/*
 * Measures the frame rate and writes it as text in a corner of the screen. Renders count frames,
 * and a tick turns the count into a rate once enough time has passed. The constructor reads the
 * look of the text from the object's config, while "generate" reads the switch for the rate line
 * from the environment's settings and looks up the font.
 */
#include "api/shell/ac_reader.h"
#include "api/shell/text.h"
#include "api/shell/timer.h"
#include "core/objman.h"
#include "render/overlays/overlay_objects.h"

namespace overlays {

render_info::render_info(base::h_mes_objdesc* desc) : i_reninfo(desc->manager, "i_reninfo", desc->object_name)
{
    static constexpr base::s_msg_entry messages[] = {
        {"generate", &base::on<&render_info::on_generate>},
        {"render", &base::on<&render_info::on_render>},
        {"tick", &base::on<&render_info::on_tick>},
    };
    static const base::s_link links[] = {
        {"i_env", "env", base::link_to<&render_info::env_>, base::link_flags::required},
        {"i_render", "render", base::link_to<&render_info::render_>, base::link_flags::required},
        {"i_simplefont", "simplefont", base::link_to<&render_info::font_>, base::link_flags::required},
        {"i_camera", "camera", base::link_to<&render_info::camera_>, 0},
        {"i_ctrltimer", "ctrltimer", base::link_to<&render_info::ctrltimer_>, 0},
    };
    u32 node = none_u32;
    if (desc->config && desc->config->find_node(identity(), 0, &node, nullptr)) {
        static constexpr s_param_desc table[] = {{"b", "sysinfo"},       {"b", "campos"},  {"u", "draw_info_color"},
                                                 {"u", "draw_info_pos"}, {"b", "shadows"}, {"$", "font"}};
        const char* font = nullptr;
        // The order must match table, since each value is written through the pointer at the same
        // position.
        void* const dests[] = {&sysinfo_, &campos_, &colour_, &pos_, &shadows_, &font};
        desc->config->read_params(node, std::size(table), table, dests);
        // Copied into a string, so the name needed at "generate" does not depend on the config's
        // memory.
        if (font)
            font_name_ = font;
    }
    set_link_table(links, std::size(links));
    set_message_table(messages, std::size(messages));
}

void render_info::on_generate(base::h_message*)
{
    // The stamp and the frame count restart together, so the first rate covers only frames after
    // this point.
    if (h_timer* timer = manager()->get_timer())
        stamp_ = timer->now();
    frame_count_ = 0;
    h_ac_reader* settings = env_->get_settings();
    u32 node = none_u32;
    if (settings && !settings->empty() && settings->find_node(identity(), 0, &node, nullptr)) {
        static constexpr s_param_desc table[] = {{"b", "draw_fps"}};
        void* const dests[] = {&draw_fps_};
        settings->read_params(node, 1, table, dests);
    }
    campos_ = false;
    font_id_ = i32(font_->get_font_id(font_name_.c_str()));
}

void render_info::on_tick(base::h_message*)
{
    h_timer* timer = manager()->get_timer();
    // Between updates the last rate stays on show, which keeps the number readable.
    if (!timer || timer->elapsed(&stamp_) <= 1000000)
        return;
    // The rate needs the old stamp, so it is taken before the stamp and count are renewed.
    frame_rate_ = float(timer->rate(&stamp_, frame_count_));
    stamp_ = timer->now();
    frame_count_ = 0;
}

void render_info::on_render(base::h_message*)
{
    const bool slowed = ctrltimer_ && ctrltimer_->get_rate() > 1.1f;
    if (!draw_fps_ && !sysinfo_ && !campos_ && !slowed)
        return;
    if (draw_fps_) {
        h_text* text = manager()->get_text();
        lines_.push_back(fps_line(text ? text->get_text("text_fps", nullptr) : "", frame_rate_));
    }
    ++frame_count_;
    if (lines_.empty())
        return;
    // A negative id, such as the initial -1, falls back to font 0.
    font_->select_font(u32(font_id_ < 0 ? 0 : font_id_));
    font_->set_color(colour_, 0);
    RECT area = *render_->get_present_rect();
    // An empty present rectangle gives no corner to align to, so the whole back buffer is used.
    if (area.right <= area.left || area.bottom <= area.top) {
        const D3DSURFACE_DESC* bb = render_->get_back_buffer_desc();
        area = {0, 0, LONG(bb->Width), LONG(bb->Height)};
    }
    i32 block_w = 0, block_h = 2;
    heights_.clear();
    for (const std::string& line : lines_) {
        i32 rect[4];
        heights_.push_back(font_->measure_text(rect, line.c_str(), 0.0f, 1.0f, 0xFFFFFFFF));
        block_w = rect[2] > block_w ? rect[2] : block_w;
        block_h += heights_.back();
    }
    i32 x = 0, y = 0;
    corner_origin(area, pos_, block_w, block_h, &x, &y);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        font_->draw_text(x, y, lines_[i].c_str(), 0.0f, shadows_, 1.0f, true);
        y += heights_[i];
    }
    font_->flush();
    // The lines are built anew each frame and would pile up without this.
    lines_.clear();
}

} // namespace overlays
