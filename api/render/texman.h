#pragma once
// i_texman: the renderer's shared store of Direct3D textures, linked as "i_texman":"texman".
// Textures are found by name in a catalogue built at the first "generate" (loose image files and
// archive entries of type "texture"), created on first request and shared by reference counting.
// Callers hold an s_tex_handle and bind it through the manager, which fades streamed levels in.
// Every operation runs on the thread that sends the engine's messages.
#include <d3d9.h>

#include <string>

#include "core/errors.h"
#include "core/object.h"

namespace fmap {
class h_resmap;
}

// What callers hold. The slot is the address of the record's texture field: stable while the
// record lives, and null in the null handle. The field itself is null while the texture is absent
// (not loaded yet, lost with the device, or failed to load).
struct s_tex_handle {
    IDirect3DTexture9** texture = nullptr;
    u32 record = 0xFFFFFFFF;

    IDirect3DTexture9* get() const { return texture ? *texture : nullptr; }
    bool is_null() const { return texture == nullptr; }
};

class i_texman : public base::i_object {
public:
    // A name without a record; the detail is the requested name.
    class h_except_texture : public errors::h_except {
    public:
        explicit h_except_texture(std::string name) : h_except("txt_err_texture", std::move(name)) {}
    };

    using base::i_object::i_object;

    // Frees every texture, whatever its count.
    ~i_texman() override = default;

    // Finds name + "_" + variant (when variant is not empty), else name; throws h_except_texture
    // when neither exists. Adds a reference, loading the texture when it has none; the handle is
    // returned also when loading failed (its field stays null). group (0..31, or 0xFFFFFFFF for
    // none) selects the environment's per-group minification.
    virtual s_tex_handle* acquire_texture(s_tex_handle* out, const char* name, const char* variant, u32 group) = 0;
    // A new managed texture named "add_%04u", level 0 filled from A8R8G8B8 pixels (pitch 0 means
    // width * bytes_per_pixel), the rest filtered. The caller owns the one reference; the null
    // handle when the texture cannot be created.
    virtual s_tex_handle* create_dynamic_texture(s_tex_handle* out, const char* format_key, const void* pixels,
                                                 u32 width, u32 height, u32 bytes_per_pixel, u32 pitch) = 0;
    // A new managed texture named name with undefined contents; the caller owns the one reference.
    virtual s_tex_handle* create_texture(s_tex_handle* out, const char* name, const char* format_key, u32 width,
                                         u32 height) = 0;
    // A texture read from an archive entry that the caller chose, named after the entry (with
    // "_%04u" appended when unique), shrunk by extra_minification further halvings.
    virtual s_tex_handle* acquire_entry_texture(s_tex_handle* out, const char* format_key, fmap::h_resmap* archive,
                                                u32 entry, u32 extra_minification, bool unique) = 0;
    // Gives back one reference of a handle that the manager gave out; h becomes the null handle.
    virtual u32 release_texture(s_tex_handle* h) = 0;
    // Sets the texture (null for a null handle) on a sampler, with the mip range of its streaming.
    virtual HRESULT bind_texture(const s_tex_handle* h, u32 sampler) = 0;
    // Loads the texture named src_name into dst's level 0 and rebuilds dst's other levels; false
    // when the source has no texture. dst must hold a texture.
    virtual bool copy_texture(const s_tex_handle* dst, const char* src_name) = 0;
    // Fills dst from mip level `level` of the handle's source, read as a mip-chain image.
    virtual bool load_source_level(const s_tex_handle* h, IDirect3DSurface9* dst, u32 level) = 0;
    // Stops streaming the texture: it counts as fully loaded and shown from now on.
    virtual void cancel_streaming(const s_tex_handle* h) = 0;
    // True when every level is uploaded and shown; false for a null handle.
    virtual bool is_texture_ready(const s_tex_handle* h) = 0;
};
