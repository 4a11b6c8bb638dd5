#pragma once
// adv_image's platform side: the Direct3D format of a FourCC, the view of a whole loose file mapped
// through the engine's file mapping, and the upload of a level into a surface. The format and its
// checked view are in atf_view.h.
#include <d3d9.h>

#include "render/textures/atf_view.h"

namespace fmap {
class h_fmap;
}

namespace adv_image {

// The Direct3D format that a level of this FourCC is uploaded from; D3DFMT_UNKNOWN when none
// fits (ART8, unknown FourCCs): such images are refused.
D3DFORMAT upload_format(u32 fourcc);

// An image over a whole loose file, mapped read-only through a file object that the caller keeps
// open for the image's life. Unmaps its view when destroyed.
class h_atf_image1_ipfm : public h_atf_image1_ptr {
public:
    explicit h_atf_image1_ipfm(fmap::h_fmap* file);
    ~h_atf_image1_ipfm() override;
    h_atf_image1_ipfm(const h_atf_image1_ipfm&) = delete;
    h_atf_image1_ipfm& operator=(const h_atf_image1_ipfm&) = delete;

private:
    fmap::h_fmap* file_;
    const void* view_ = nullptr;
};

namespace filter {
inline constexpr u32 none = 1;           // D3DX_FILTER_NONE
inline constexpr u32 best = 0xFFFFFFFFu; // D3DX_DEFAULT
} // namespace filter

// Fills a surface from one level of a sound image; true on D3D_OK.
bool load_level_into_surface(const h_atf_image_& image, u32 level, IDirect3DSurface9* surface, u32 filter);
// The filter that an upload uses: none when the surface has the level's size.
u32 filter_for(const h_atf_image_& image, u32 level, IDirect3DSurface9* surface);

} // namespace adv_image
