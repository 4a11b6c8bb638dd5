#pragma once
// The overlay classes behind api/render/overlays.h, for the module's registry and the tests.
#include <d3dx9effect.h>
#include <wrl/client.h>

#include <string>
#include <vector>

#include "api/outside/ctrltimer.h"
#include "api/outside/cursor.h"
#include "api/outside/env.h"
#include "api/outside/window.h"
#include "api/render/camera.h"
#include "api/render/effman.h"
#include "api/render/overlays.h"
#include "api/render/render.h"
#include "api/render/simplefont.h"
#include "api/render/texman.h"
#include "core/array.h"
#include "core/message.h"
#include "render/overlays/overlay_rules.h"

namespace overlays {

// An effect parameter found by name.
struct s_effect_param {
    D3DXHANDLE handle = nullptr;
    ID3DXEffect** effect = nullptr;

    void find(ID3DXEffect** in, const char* name);
    void set_colour(u32 argb) const;
    void set_matrix(const base::mat4& m) const;
};

// The effect, techniques, parameters and vertex declaration that a screen-quad overlay draws with.
// The effect reference belongs to the effect manager; the declaration is released with the record.
struct s_quad_effect {
    ID3DXEffect** effect = nullptr;
    s_technique_ref techniques[2];
    s_effect_param view_proj;    // "_m_view_proj"
    s_effect_param const_colour; // "_v_const_color"
    Microsoft::WRL::ComPtr<IDirect3DVertexDeclaration9> declaration;

    s_quad_effect() = default;
    s_quad_effect(const s_quad_effect&) = delete;
    s_quad_effect& operator=(const s_quad_effect&) = delete;

    // On "generate": the effect is taken once (a later "generate" keeps the reference taken by the
    // first), its techniques (at most two) and parameters are found again, the declaration is made
    // once.
    void prepare(i_effman* effman, i_render* render, const char* effect_name, const char* const names[], u32 count,
                 const D3DVERTEXELEMENT9* elements);
};

// The unit quad, drawn with user-pointer geometry; textured or position only.
void draw_unit_quad(i_render* render, bool textured);
// The same as technique draw callbacks; the context is the i_render.
void draw_textured_quad(void* render, u32 pass, s_technique_ref* ref, u32 argument);
void draw_plain_quad(void* render, u32 pass, s_technique_ref* ref, u32 argument);
// Float3 position at 0 and float2 texture coordinate at 12 (20 bytes); float3 position alone.
extern const D3DVERTEXELEMENT9 textured_quad_decl[];
extern const D3DVERTEXELEMENT9 plain_quad_decl[];

class begin_effect final : public i_begineff {
public:
    explicit begin_effect(base::h_mes_objdesc* desc);
    void set_clear_colour(u32 argb) override { clear_colour_ = argb; }

private:
    void on_render(base::h_message*);

    i_render* render_ = nullptr;
    i_camera* camera_ = nullptr;
    u32 clear_colour_ = 0;
};

class back_viewer final : public i_backviewer {
public:
    explicit back_viewer(base::h_mes_objdesc* desc);
    ~back_viewer() override;
    void set_image(const char* texture_name) override;
    void set_colour(u32 argb) override { colour_ = argb; }
    void set_visible(bool visible) override { visible_ = visible; }

private:
    void on_generate(base::h_message*);
    void on_render(base::h_message*);

    i_render* render_ = nullptr;
    i_texman* texman_ = nullptr;
    i_effman* effman_ = nullptr;
    i_env* env_ = nullptr;
    s_quad_effect quad_; // technique "forward"
    s_tex_handle texture_;
    u32 colour_ = 0;
    bool visible_ = false;
};

class fader final : public i_fader {
public:
    explicit fader(base::h_mes_objdesc* desc);
    ~fader() override;
    void start_fade(float seconds, u32 argb, bool towards_colour) override
    {
        fade_.start(seconds, argb, towards_colour);
    }
    void draw_colour(u32 argb, bool modulate) override;

private:
    void on_render(base::h_message*);
    void on_tick(base::h_message*);
    void on_generate(base::h_message*);

    i_render* render_ = nullptr;
    i_effman* effman_ = nullptr;
    s_quad_effect quad_; // techniques "forward", "forward_mod"
    s_fade fade_;
};

class image_store final : public i_imgstore {
public:
    explicit image_store(base::h_mes_objdesc* desc);
    ~image_store() override;
    u32 acquire_image(const char* file, const float m[16]) override;
    void release_image(u32 id) override;
    void set_image_transform(u32 id, const float m[16]) override;
    void draw_image(u32 id, u32 argb) override;
    IDirect3DTexture9* texture_of(u32 id) const { return id < records_.size() ? records_[id].texture : nullptr; }
    u32 live_count() const { return live_count_; }

private:
    // Plain floats, not a mat4: the records live in a std::vector, whose heap gives 32-bit Windows
    // only 8-byte alignment, and the SSE matrix code needs 16.
    struct s_image {
        std::string name;
        float matrix[16] = {}; // the placement, in pixels
        IDirect3DTexture9* texture = nullptr;
        u32 references = 0;
    };
    static_assert(alignof(s_image) <= 8, "held in a std::vector");
    void on_generate(base::h_message*);
    bool is_active(u32 id) const;

    i_render* render_ = nullptr;
    i_effman* effman_ = nullptr;
    s_quad_effect quad_; // technique "forward"
    base::h_array<u32> active_;
    base::h_array<u32> free_;
    std::vector<s_image> records_; // the names are strings, so not an engine array
    u32 live_count_ = 0;
};

class render_info final : public i_reninfo {
public:
    explicit render_info(base::h_mes_objdesc* desc);
    float frame_rate() const { return frame_rate_; }

private:
    void on_generate(base::h_message*);
    void on_render(base::h_message*);
    void on_tick(base::h_message*);

    i_env* env_ = nullptr;
    i_render* render_ = nullptr;
    i_simplefont* font_ = nullptr;
    i_camera* camera_ = nullptr;
    i_ctrltimer* ctrltimer_ = nullptr;
    std::vector<std::string> lines_;
    std::vector<i32> heights_; // per line of lines_; kept so that a frame allocates nothing
    u32 colour_ = 0x80FFFFFF;
    u32 pos_ = 0;
    u32 frame_count_ = 0;
    float frame_rate_ = 0.0f;
    u64 stamp_ = 0;
    i32 font_id_ = -1;
    std::string font_name_;
    bool sysinfo_ = false;
    bool campos_ = false;
    bool draw_fps_ = false;
    bool shadows_ = false;
};

class screenshots final : public i_scrshoteff {
public:
    explicit screenshots(base::h_mes_objdesc* desc);
    void take_screenshot(const char* file_name) override;
    void request_screenshot(const char* file_name) override;
    bool is_pending() override { return pending_; }
    void set_format(u32 format, u32 size) override;
    void request_capture() override;
    // The frame kept by a capture, or null.
    IDirect3DSurface9* captured() const { return capture_.Get(); }
    u32 format() const { return format_; }
    u32 size() const { return size_; }
    // The path of a picture with that name (null: a generated one); makes the folder.
    std::string make_path(const char* file_name);

private:
    void on_render(base::h_message*);
    bool ensure_capture();
    void capture_back_buffer();
    void capture_front_buffer();
    void clear_capture();
    void apply_gamma();
    void save(const std::string& path);

    i_window* window_ = nullptr;
    i_render* render_ = nullptr;
    i_cursor* cursor_ = nullptr;
    std::string pending_path_;
    std::string shot_dir_ = "users\\scrshots";
    u32 format_ = 1;
    u32 size_ = 0;
    u32 counter_ = 0;
    Microsoft::WRL::ComPtr<IDirect3DSurface9> capture_;
    Microsoft::WRL::ComPtr<IDirect3DSurface9> front_;
    bool pending_ = false;
    bool capture_only_ = false;
    bool hide_cursor_ = false;
};

} // namespace overlays
