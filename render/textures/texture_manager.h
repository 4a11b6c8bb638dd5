#pragma once
// The texture manager: a catalogue of texture sources built at the first "generate", textures
// made on first request and shared by reference count, mip-chain images streamed level by level
// under a time budget, and default-pool textures carried across device loss.
//
// Records live in a deque indexed by their id, so the address of a record's texture field (what
// a handle holds) never moves while the record lives, however many records are added.
#include <deque>
#include <memory>
#include <string>

#include "api/outside/env.h"
#include "api/render/render.h"
#include "api/render/texman.h"
#include "core/fmap.h"
#include "core/index_pool.h"
#include "core/message.h"
#include "core/strlist.h"
#include "render/textures/atf_image.h"
#include "render/textures/tex_rules.h"

namespace fmap {
class h_resmap;
}

namespace render {

struct s_texture_entry {
    u32 path; // string-pool index; "" for archive entries and created textures
    u32 name; // string-pool index
    const s_tex_format_rule* rule;
    u32 pool; // D3DPOOL
    u32 width, height;
    u32 saved_refs; // references held while the texture is absent: lost with the device, asked for
                    // while it was lost, or left when the source vanished
    IDirect3DTexture9* texture;
    u32 levels_left; // not yet uploaded; the next upload fills level levels_left - 1
    u32 shown_from;  // lowest level that binding shows fully
    u32 group;
    float transmit_timer;
    fmap::h_resmap* archive;
    u32 entry;
    u32 extra_minification;
    bool temporary; // leaves the live list at its last release
};

class texture_manager final : public i_texman {
public:
    explicit texture_manager(base::h_mes_objdesc* desc);
    ~texture_manager() override;

    s_tex_handle* acquire_texture(s_tex_handle* out, const char* name, const char* variant, u32 group) override;
    s_tex_handle* create_dynamic_texture(s_tex_handle* out, const char* format_key, const void* pixels, u32 width,
                                         u32 height, u32 bytes_per_pixel, u32 pitch) override;
    s_tex_handle* create_texture(s_tex_handle* out, const char* name, const char* format_key, u32 width,
                                 u32 height) override;
    s_tex_handle* acquire_entry_texture(s_tex_handle* out, const char* format_key, fmap::h_resmap* archive, u32 entry,
                                        u32 extra_minification, bool unique) override;
    u32 release_texture(s_tex_handle* h) override;
    HRESULT bind_texture(const s_tex_handle* h, u32 sampler) override;
    bool copy_texture(const s_tex_handle* dst, const char* src_name) override;
    bool load_source_level(const s_tex_handle* h, IDirect3DSurface9* dst, u32 level) override;
    void cancel_streaming(const s_tex_handle* h) override;
    bool is_texture_ready(const s_tex_handle* h) override;

    // For tests: the number of live records and the record of a handle.
    u32 live_count() const { return ids_.live_count(); }
    const s_texture_entry* record_of(const s_tex_handle* h) const;

private:
    // An opened mip-chain source; closes itself.
    struct s_atf_source {
        fmap::h_fmap file;
        fmap::h_resmap* archive = nullptr;
        const void* view = nullptr;
        std::unique_ptr<adv_image::h_atf_image1_ptr> image;
        ~s_atf_source();
        bool valid() const { return image && image->is_valid(); }
    };

    void on_generate(base::h_message* msg);
    void on_reninv(base::h_message* msg);
    void on_renres(base::h_message* msg);
    void on_tick(base::h_message* msg);

    void read_init_params(h_ac_reader* reader);
    void read_format_table();
    void read_env_params();
    void check_video_memory();
    void build_catalogue();
    void make_dummy();

    u32 add_record(const s_texture_entry& rec);
    void remove_record(u32 id);
    s_texture_entry* record(const s_tex_handle* h);
    const char* name_of(const s_texture_entry& rec) const { return strings_.get(rec.name); }
    u32 find_record(const char* name) const;
    u32 pool_for(const s_tex_format_rule* rule) const;
    void fit(const s_texture_entry& rec, u32 width, u32 height, u32* w, u32* h);
    std::string next_name(const char* base_name);
    // A temporary managed record of a texture made without a file.
    s_texture_entry created_record(const char* format_key, u32 width, u32 height) const;
    // The record's texture at the size rule's size; null on failure.
    IDirect3DTexture9* create_for(const s_texture_entry& rec, u32 width, u32 height);

    void load(s_texture_entry& rec);
    void load_d3dx(s_texture_entry& rec);
    void load_atf(s_texture_entry& rec);
    bool open_source(const s_texture_entry& rec, s_atf_source* src);
    void upload_step(s_texture_entry& rec, const adv_image::h_atf_image_& image);
    void loading_pass();
    // Releases every reference of the record's texture and nulls it; the number released.
    u32 drop_texture(s_texture_entry& rec);
    // Gives a texture just loaded one reference for each saved while it was absent.
    void restore_saved_refs(s_texture_entry& rec);
    void transmit_pass(float dt);

    base::h_strlist strings_;
    base::h_array<s_tex_format_rule> rules_;
    base::h_index_pool<u8> ids_;
    std::deque<s_texture_entry> records_;

    std::string tex_dir_ = "textures";
    std::string tex_match_ = "*.*";
    std::string formats_;
    u32 im_load_mip_ = 0;
    u32 dyn_tex_cnt_ = 0; // read with the settings; the deque of records needs no reservation
    float def_load_time_ = 0.0f;
    float transmit_time_ = 0.0f;
    bool check_vidmem_ = false;
    bool managed_ = false;
    bool use_std_loader_ = true;
    bool noload_ = false;
    bool force_delay_load_ = false;

    i_render* render_ = nullptr;
    i_env* env_ = nullptr;

    u32 tex_size_ = 0;
    bool env_managed_ = false;
    bool force_load_ = false;
    u32 group_mask_ = 0;

    u32 cursor_ = 0;
    u32 untransmitted_ = 0;
    bool loading_pending_ = false;
    bool device_lost_ = false; // between "reninv" and "renres": no default-pool texture is made
    bool first_generate_ = true;
    u32 name_counter_ = 0;
};

} // namespace render
