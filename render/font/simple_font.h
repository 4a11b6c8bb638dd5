#pragma once
// The bitmap font object behind i_simplefont: font maps loaded at "generate", text commands
// recorded during the frame and replayed at flush, once per pass of the effect "font", into a
// dynamic buffer of 1024 quads written in chunks of 256.
#include <d3dx9.h>

#include <string>
#include <vector>

#include "api/outside/commands.h"
#include "api/outside/window.h"
#include "api/render/effman.h"
#include "api/render/render.h"
#include "api/render/simplefont.h"
#include "api/render/texman.h"
#include "core/message.h"
#include "render/font/text_layout.h"

namespace font {

struct s_font {
    std::string name;
    s_tex_handle texture;
    base::h_array<s_glyph> glyphs;
    base::h_array<u32> char_map;

    s_font_face face() const { return {glyphs.data(), glyphs.size(), char_map.data(), char_map.size()}; }
};

namespace cmd_kind {
inline constexpr u32 colour = 0;
inline constexpr u32 text = 1;
inline constexpr u32 spacing = 2;
inline constexpr u32 font = 3;
inline constexpr u32 under_colour = 4;
} // namespace cmd_kind

struct s_text_cmd {
    float scale;
    const char* text; // a kept reference, or null
    u32 offset;       // in the text buffer; none_u32 for a kept reference
    u32 length;
    u32 kind;
    u32 colour;
    float spacing;
    i32 x, y;
    float char_factor;
    float space_factor;
    u32 font_id;
    u32 palette_index;
    bool shadow;
    bool fixed_tabs;
};

inline constexpr u32 quads_per_chunk = 256;
inline constexpr u32 buffer_quads = 1024;

class simple_font final : public i_simplefont {
public:
    explicit simple_font(base::h_mes_objdesc* desc);
    ~simple_font() override;

    void set_color(u32 argb, u32 index) override;
    void draw_text(i32 x, i32 y, const char* text, float scale, bool shadow, float factor,
                   bool keep_reference) override;
    i32 measure_text(i32 rect[4], const char* text, float scale, float factor, u32 length) override;
    u32 draw_text_in_rect(const i32 rect[4], const char* text, float scale, u32 mode, bool shadow,
                          bool keep_reference) override;
    void set_spacing(float value) override;
    u32 get_font_id(const char* name) override;
    void select_font(u32 id) override;
    void select_font_by_name(const char* name) override { select_font(get_font_id(name)); }
    void get_screen_rect(i32 out[4]) override;
    void flush() override;
    void measure_text_in_rect(base::h_array<s_text_piece>* pieces, const i32 rect[4], const char* text, float scale,
                              u32 mode) override;
    void draw_text_lines(const s_text_piece* pieces, u32 count, float scale, bool shadow, i32 dx, i32 dy,
                         bool keep_reference) override;
    void set_palette(const u32* colours, u32 first, u32 count) override;
    void build_screen_matrix(float out[16]) override;
    u32 get_palette_color(u32 index) override { return index < 8 ? palette_[index] : 0; }
    void register_commands(h_script_registry* registry) override;
    void set_transform(const float m[16]) override;
    h_text* set_text_provider(h_text* provider) override { return provider_ = provider; }
    void set_under_color(u32 argb) override;
    void set_text_scale(float scale) override { text_scale_ = scale < 0.0001f ? 0.0001f : scale; }

    u32 font_count() const { return u32(fonts_.size()); }
    u32 command_count() const { return commands_.size(); }
    // Draw calls made by the last flush.
    u32 last_draw_calls() const { return draw_calls_; }

    // The "text" script command, with the text already looked up.
    void script_text(const char* text, const float corners[4], float size);

private:
    void on_generate(base::h_message*);
    void on_render(base::h_message*) { flush(); }
    void on_reninv(base::h_message*);
    void on_renres(base::h_message*);

    void load_font_maps();
    void add_font(const std::string& name, const void* bytes, u64 size);
    void create_buffer();
    const s_font* current_font() const { return current_ < fonts_.size() ? &fonts_[current_] : nullptr; }
    s_text_cmd& record(u32 kind);
    // Copies n bytes of text into the buffer; its offset there.
    u32 keep_text(const char* text, u32 n);
    void record_text(i32 x, i32 y, const char* text, u32 first, u32 length, float scale, u32 colour, bool shadow,
                     float char_factor, float space_factor, bool fixed_tabs, bool keep_reference);
    void lay_out(const i32 rect[4], const char* text, float scale, u32 mode, bool limit,
                 base::h_array<s_text_piece>* pieces, u32* laid_out);

    static void replay_pass(void* self, u32 pass, s_technique_ref* ref, u32 argument);
    void replay();
    void bind_font(u32 id);
    void draw_command(const s_text_cmd& cmd);
    void emit_run(const s_font& font, const s_text_run& run, bool backing, u32 backing_colour);
    void put_quad(const s_font_quad& quad);
    void draw_chunk();

    // What a replay starts from: the font and spacing in force when the first command after the
    // last flush was recorded, and no under colour. Each pass starts from it again. Text commands
    // carry their own colours, so the replay reads no palette entry.
    struct s_replay_start {
        u32 font;
        float spacing;
    };

    std::vector<s_font> fonts_;
    base::h_array<s_text_cmd> commands_;
    base::h_array<char> text_buffer_;
    base::h_array<s_font_quad> scratch_;
    u32 palette_[8];
    u32 current_ = 0;
    float spacing_ = 0.1f;
    u32 shadow_colour_ = 0x80000000;
    u32 under_colour_ = 0;
    float text_scale_ = 1.0f;
    float transform_[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float script_a_[4] = {};
    float script_b_[4] = {};
    h_text* provider_ = nullptr;
    std::string maps_;
    std::string path_;

    i_render* render_ = nullptr;
    i_effman* effman_ = nullptr;
    i_texman* texman_ = nullptr;
    i_window* window_ = nullptr;

    ID3DXEffect** effect_ = nullptr;
    s_replay_start replay_start_{};
    s_technique_ref any_;
    D3DXHANDLE view_proj_ = nullptr;
    IDirect3DVertexDeclaration9* declaration_ = nullptr;
    ID3DXMesh* mesh_ = nullptr;
    bool device_lost_ = false; // between "reninv" and "renres"

    // Replay state of one pass.
    bool bound_ = false;
    u32 chunk_start_ = 0; // first quad of the current chunk
    u32 pending_ = 0;     // quads written into it
    s_font_vertex* locked_ = nullptr;
    u32 draw_calls_ = 0;
};

} // namespace font
