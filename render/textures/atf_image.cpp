/*
 * Joins the checked level view of atf_view.h to Direct3D 9 and to mapped loose files. The
 * constructor maps the file and hands the view to attach, which decides whether the image is
 * usable. A caller then asks filter_for for a filter and passes it to load_level_into_surface.
 */
#include "render/textures/atf_image.h"

#include <d3dx9.h>

#include "core/fmap.h"

namespace adv_image {

D3DFORMAT upload_format(u32 fourcc)
{
    switch (fourcc) {
    case fourcc_dxt1:
        return D3DFMT_DXT1;
    case fourcc_dxt5:
        return D3DFMT_DXT5;
    case fourcc_rgb4:
        return D3DFMT_A4R4G4B4;
    case fourcc_rgb8:
        return D3DFMT_A8R8G8B8;
    case fourcc_a8:
        return D3DFMT_A8;
    default:
        return D3DFMT_UNKNOWN; // ART8 and what the format does not know
    }
}

h_atf_image1_ipfm::h_atf_image1_ipfm(fmap::h_fmap* file) : file_(file)
{
    if (!file_ || !file_->is_open())
        return;
    view_ = file_->map_view(0, 0);
    if (view_)
        attach(view_, file_->file_size());
}

h_atf_image1_ipfm::~h_atf_image1_ipfm()
{
    // The view is given back even when attach refused the image, so the file object must still be
    // alive here.
    if (view_)
        file_->unmap_view(view_);
}

u32 filter_for(const h_atf_image_& image, u32 level, IDirect3DSurface9* surface)
{
    D3DSURFACE_DESC desc{};
    if (FAILED(surface->GetDesc(&desc)))
        return filter::best;
    // D3DX_FILTER_NONE copies without scaling, so it is chosen only for equal sizes.
    const bool same = desc.Width == image.level_width(level) && desc.Height == image.level_height(level);
    return same ? filter::none : filter::best;
}

bool load_level_into_surface(const h_atf_image_& image, u32 level, IDirect3DSurface9* surface, u32 filter)
{
    const u8* data = image.level_data(level, nullptr);
    if (!data || !surface)
        return false;
    const u32 fourcc = image.format();
    const u32 w = image.level_width(level);
    const u32 h = image.level_height(level);
    const RECT source = {0, 0, LONG(w), LONG(h)};
    return D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, data, upload_format(fourcc),
                                     static_cast<UINT>(row_pitch(fourcc, w)), nullptr, &source, filter, 0) == D3D_OK;
}

} // namespace adv_image
