/*
 * Takes pictures of the screen and writes them to files, or keeps one frame in memory for
 * captured(). take_screenshot works at once, while the two request methods set flags that the next
 * "render" message acts on. Both ways go through ensure_capture, which gives capture_ the back
 * buffer's size in 24-bit pixels; the copying, clearing and gamma steps rely on that surface being
 * there. Saving releases it, so only a capture request leaves a frame behind.
 */
#include <d3dx9.h>

#include <cstring>

#include "api/shell/ac_reader.h"
#include "api/shell/arcman.h"
#include "core/dirs.h"
#include "core/objman.h"
#include "render/overlays/overlay_objects.h"

namespace overlays {

namespace {

// Indexed like the extensions in shot_extension; the two orders must agree or a file's name would
// not fit its contents.
constexpr D3DXIMAGE_FILEFORMAT file_formats[] = {D3DXIFF_BMP, D3DXIFF_JPG, D3DXIFF_PNG};

} // namespace

screenshots::screenshots(base::h_mes_objdesc* desc) : i_scrshoteff(desc->manager, "i_scrshoteff", desc->object_name)
{
    static constexpr base::s_msg_entry messages[] = {{"render", &base::on<&screenshots::on_render>}};
    static const base::s_link links[] = {
        {"i_window", "window", base::link_to<&screenshots::window_>, base::link_flags::required},
        {"i_render", "render", base::link_to<&screenshots::render_>,
         base::link_flags::required | base::link_flags::hold},
        {"i_cursor", "cursor", base::link_to<&screenshots::cursor_>, 0},
    };
    u32 node = none_u32;
    if (desc->config && desc->config->find_node(identity(), 0, &node, nullptr)) {
        static constexpr s_param_desc table[] = {
            {"$", "shot_dir"}, {"u", "format"}, {"u", "size"}, {"b", "hide_cursor"}};
        const char* dir = nullptr;
        void* const dests[] = {&dir, &format_, &size_, &hide_cursor_};
        desc->config->read_params(node, std::size(table), table, dests);
        // Without a configured folder the default one takes the same route through user_path_str.
        const std::string folder = dir ? dir : "users\\scrshots";
        if (h_arcman* arcman = manager()->get_arcman())
            arcman->user_path_str(&shot_dir_, folder.c_str());
        else
            shot_dir_ = folder;
    }
    set_link_table(links, std::size(links));
    set_message_table(messages, std::size(messages));
}

void screenshots::set_format(u32 format, u32 size)
{
    // An unknown format such as 7 leaves the current one in place, but the size is taken all the
    // same.
    if (format < 3)
        format_ = format;
    size_ = size;
}

std::string screenshots::make_path(const char* file_name)
{
    const std::string folder = shot_folder(shot_dir_);
    if (!folder.empty())
        base::create_dirs(folder.c_str());
    std::string name;
    if (file_name) {
        name = file_name;
    } else {
        SYSTEMTIME now;
        GetLocalTime(&now);
        // The counter keeps pictures taken within one second apart: the first name ends in _0000,
        // the next in _0001.
        name = shot_name(now, counter_++);
    }
    return folder + name + shot_extension(format_);
}

bool screenshots::ensure_capture()
{
    const D3DSURFACE_DESC* bb = render_->get_back_buffer_desc();
    if (capture_) {
        // A frame kept by a capture has the size of its time; after a video-mode change the next
        // picture needs a surface of the new back buffer's size.
        D3DSURFACE_DESC kept{};
        capture_->GetDesc(&kept);
        if (kept.Width != bb->Width || kept.Height != bb->Height)
            capture_.Reset();
    }
    if (!capture_)
        *capture_.ReleaseAndGetAddressOf() =
            render_->create_offscreen_plain_surface(bb->Width, bb->Height, D3DFMT_R8G8B8, D3DPOOL_SCRATCH);
    return capture_ != nullptr;
}

void screenshots::capture_back_buffer()
{
    IDirect3DDevice9* device = render_->get_device();
    Microsoft::WRL::ComPtr<IDirect3DSurface9> back;
    if (!device || FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.GetAddressOf())))
        return;
    // D3DX converts the back buffer's format to the 3-byte pixels that apply_gamma walks through.
    D3DXLoadSurfaceFromSurface(capture_.Get(), nullptr, nullptr, back.Get(), nullptr, nullptr,
                               size_ == 0 ? D3DX_FILTER_NONE : D3DX_DEFAULT, 0);
}

// Copies the window's client area out of an image of the whole screen, for swap chains whose back
// buffer is not dependable after a present.
void screenshots::capture_front_buffer()
{
    IDirect3DDevice9* device = render_->get_device();
    HWND hwnd = window_->get_hwnd();
    if (!device)
        return;
    RECT rc{};
    GetClientRect(hwnd, &rc);
    const D3DSURFACE_DESC* bb = render_->get_back_buffer_desc();
    const SIZE picture = {LONG(bb->Width), LONG(bb->Height)};
    const SIZE screen = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // GetFrontBufferData accepts only an A8R8G8B8 surface and, for a windowed device, fills it
    // with the entire screen, hence the size.
    if (!front_)
        *front_.ReleaseAndGetAddressOf() =
            render_->create_offscreen_plain_surface(screen.cx, screen.cy, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH);
    if (!front_)
        return;
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    RECT source{}, dest{};
    // An 800 x 600 window at (-50, 20) on a 1920 x 1080 screen gives source (0, 20, 750, 620) and
    // dest (50, 0, 800, 600), so the left 50 columns are cleared to black.
    const bool copies =
        front_buffer_copy(origin, {rc.right - rc.left, rc.bottom - rc.top}, picture, screen, &source, &dest);
    // What is not copied is black, also in a surface that a capture kept.
    if (!copies || dest.left != 0 || dest.top != 0 || dest.right != picture.cx || dest.bottom != picture.cy)
        clear_capture();
    if (copies && SUCCEEDED(device->GetFrontBufferData(0, front_.Get())))
        D3DXLoadSurfaceFromSurface(capture_.Get(), nullptr, &dest, front_.Get(), nullptr, &source, D3DX_FILTER_NONE, 0);
    // A screen-sized surface is large, about 8 MB at 1920 x 1080, so it is held only during the
    // shot.
    front_.Reset();
}

void screenshots::clear_capture()
{
    D3DSURFACE_DESC desc{};
    capture_->GetDesc(&desc);
    D3DLOCKED_RECT locked{};
    if (FAILED(capture_->LockRect(&locked, nullptr, 0)))
        return;
    // Rows are cleared one at a time because the pitch may be larger than 3 x Width.
    for (u32 y = 0; y < desc.Height; ++y)
        std::memset(static_cast<u8*>(locked.pBits) + y * locked.Pitch, 0, 3 * desc.Width);
    capture_->UnlockRect();
}

void screenshots::apply_gamma()
{
    D3DSURFACE_DESC desc{};
    capture_->GetDesc(&desc);
    D3DLOCKED_RECT locked{};
    if (FAILED(capture_->LockRect(&locked, nullptr, 0)))
        return;
    for (u32 y = 0; y < desc.Height; ++y) {
        u8* row = static_cast<u8*>(locked.pBits) + y * locked.Pitch;
        for (u32 x = 0; x < desc.Width; ++x) {
            u8* p = row + 3 * x;
            // The bytes lie in memory as blue, green, red: 0x10, 0x20, 0x30 become 0xFF302010, and
            // the same order is used to write them back.
            u32 colour = 0xFF000000u | u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16;
            render_->apply_gamma(&colour, 1, true);
            p[0] = u8(colour);
            p[1] = u8(colour >> 8);
            p[2] = u8(colour >> 16);
        }
    }
    capture_->UnlockRect();
}

void screenshots::save(const std::string& path)
{
    D3DXSaveSurfaceToFileA(path.c_str(), file_formats[shot_format_or_bmp(format_)], capture_.Get(), nullptr, nullptr);
    // Also ends the life of a frame kept by an earlier capture, so captured() is null after any
    // saved picture.
    capture_.Reset();
}

void screenshots::take_screenshot(const char* file_name)
{
    const std::string path = make_path(file_name);
    if (!ensure_capture())
        return;
    // With the discard swap effect the back buffer's contents are undefined after a present, and
    // this call can come at any time, so the visible image is read instead.
    if (render_->get_present_params()->SwapEffect == D3DSWAPEFFECT_DISCARD)
        capture_front_buffer();
    else
        capture_back_buffer();
    apply_gamma();
    save(path);
}

void screenshots::request_screenshot(const char* file_name)
{
    // The path, with its time and counter, is fixed at the request and not at the render that
    // saves it. A second request before that render replaces the first one's path.
    pending_path_ = make_path(file_name);
    pending_ = true;
    if (cursor_ && hide_cursor_)
        cursor_->show(false);
}

void screenshots::request_capture()
{
    capture_only_ = true;
    // The null name still generates a path and uses up a counter value, though no file is written
    // for a capture.
    request_screenshot(nullptr);
}

void screenshots::on_render(base::h_message*)
{
    if (!pending_)
        return;
    const bool capture_only = capture_only_;
    // Both flags are cleared before the work, so a failed capture is not tried again on the next
    // frame.
    pending_ = capture_only_ = false;
    if (ensure_capture()) {
        capture_back_buffer();
        // A kept frame stays as it was drawn, without the gamma step.
        if (!capture_only) {
            apply_gamma();
            save(pending_path_);
        }
    }
    // Outside the capture branch, so the cursor hidden by the request comes back even when no
    // surface could be made.
    if (cursor_ && hide_cursor_)
        cursor_->show(true);
}

} // namespace overlays
