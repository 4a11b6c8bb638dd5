// The overlays on a real device with the sample effects, pictures read back: the clear colour,
// a fade, the background picture, a stored image, the frame rate, and screenshots in each format.
#include <d3dx9.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "api/outside/messages.h"
#include "pack/image.h"
#include "render/camera/camera.h"
#include "render/overlays/overlay_objects.h"
#include "render/textures/texture_manager.h"
#include "tests/render/font/font_rig.h"
#include "tests/support/outside/device_loss.h"
#include "tests/support/outside/vtable_patch.h"

namespace {

using test::font_rig;

constexpr u32 clear_rgb = font_rig::clear_colour & 0xFFFFFF;

// The screen as a front buffer holds it, where every pixel tells its place in steps of 8: red x / 8,
// green y / 8, blue 0x80. (Wine's front buffer gives only a window that lies wholly on the screen.)
u32 screen_pixel(LONG x, LONG y)
{
    return u32(x / 8) << 16 | u32(y / 8) << 8 | 0x80;
}

HRESULT STDMETHODCALLTYPE screen_front_buffer(IDirect3DDevice9*, UINT, IDirect3DSurface9* dst)
{
    D3DSURFACE_DESC desc{};
    dst->GetDesc(&desc);
    D3DLOCKED_RECT locked{};
    if (FAILED(dst->LockRect(&locked, nullptr, 0)))
        return D3DERR_INVALIDCALL;
    for (u32 y = 0; y < desc.Height; ++y) {
        u32* row = reinterpret_cast<u32*>(static_cast<u8*>(locked.pBits) + y * locked.Pitch);
        for (u32 x = 0; x < desc.Width; ++x)
            row[x] = 0xFF000000u | screen_pixel(LONG(x), LONG(y));
    }
    dst->UnlockRect();
    return D3D_OK;
}

// The pixels of a saved picture.
test::picture read_picture(IDirect3DDevice9* device, const std::string& file)
{
    D3DXIMAGE_INFO info{};
    if (FAILED(D3DXGetImageInfoFromFileA(file.c_str(), &info)))
        return {};
    IDirect3DSurface9* s = nullptr;
    device->CreateOffscreenPlainSurface(info.Width, info.Height, D3DFMT_X8R8G8B8, D3DPOOL_SCRATCH, &s, nullptr);
    test::picture p;
    if (s &&
        SUCCEEDED(D3DXLoadSurfaceFromFileA(s, nullptr, nullptr, file.c_str(), nullptr, D3DX_FILTER_NONE, 0, nullptr)))
        p = test::read_surface(device, s);
    if (s)
        s->Release();
    return p;
}

class overlays_test : public testing::Test {
protected:
    template <class T> T* add(const char* name)
    {
        base::h_mes_objdesc desc(name, &f.rig->manager, f.rig->creation.reader());
        T* obj = new T(&desc);
        f.rig->add(obj);
        f.rig->sync();
        base::h_message generate("generate");
        obj->handle_message(&generate);
        return obj;
    }

    void tick(base::i_object* obj, float seconds)
    {
        h_mes_tick msg(seconds);
        obj->handle_message(&msg);
    }

    font_rig f;
};

TEST_F(overlays_test, clearing_loads_the_cameras_transforms)
{
    EXPECT_EQ(f.rig->held_frame().rgb(160, 120), clear_rgb); // without a camera: clears only
    auto* cam = add<render::camera>("camera");
    f.rig->sync(); // the clearing object finds the camera now
    const base::vec4 at = {3.0f, 4.0f, -5.0f, 1.0f};
    cam->set_position(&at, true);
    cam->build_view_projection(-1.0f, -1.0f);
    f.rig->frame();
    D3DMATRIX view{}, projection{};
    f.rig->device()->GetTransform(D3DTS_VIEW, &view);
    f.rig->device()->GetTransform(D3DTS_PROJECTION, &projection);
    EXPECT_EQ(std::memcmp(&view, cam->get_view_matrix(), sizeof view), 0);
    EXPECT_EQ(std::memcmp(&projection, cam->get_projection_matrix(), sizeof projection), 0);
    EXPECT_NE(view._43, 0.0f);
}

TEST_F(overlays_test, fades_from_black_and_towards_a_colour)
{
    auto* fader = add<overlays::fader>("fader");
    EXPECT_EQ(f.rig->held_frame().rgb(5, 5), clear_rgb); // no fade yet
    fader->start_fade(1.0f, 0xFF000000, false);
    tick(fader, 0.5f); // not yet: the first frame shows the start
    EXPECT_EQ(f.rig->held_frame().rgb(5, 5), 0x000000u);
    tick(fader, 0.5f);
    EXPECT_TRUE(test::near_colour(f.rig->held_frame().rgb(300, 200), 0x000020, 2));
    tick(fader, 0.6f);
    EXPECT_EQ(f.rig->held_frame().rgb(5, 5), clear_rgb); // over

    fader->start_fade(0.0f, 0xFFFF8000, true); // no duration: at its end at once
    tick(fader, 0.02f);
    f.rig->frame();
    tick(fader, 0.02f);
    EXPECT_EQ(f.rig->held_frame().rgb(160, 120), 0xFF8000u);
}

TEST_F(overlays_test, background_picture_covers_the_screen_while_shown)
{
    auto* back = add<overlays::back_viewer>("backviewer");
    back->set_visible(true);
    EXPECT_EQ(f.rig->held_frame().rgb(160, 120), clear_rgb); // visible without an image: nothing
    back->set_image("fonttex");
    back->set_colour(0xFF00C000);
    const test::picture p = f.rig->held_frame();
    test::save_back_buffer(f.rig->device(), "background.png");
    EXPECT_EQ(p.rgb(1, 1), 0x00C000u);
    EXPECT_EQ(p.rgb(318, 238), 0x00C000u);
    back->set_image("");
    back->set_image(nullptr); // releases nothing the second time
    EXPECT_EQ(f.rig->held_frame().rgb(160, 120), clear_rgb);
}

// The picture's reference goes back by the handle, also while the texture is absent: a
// default-pool texture is dropped while the device is lost and keeps its holders' count.
TEST_F(overlays_test, background_gives_its_picture_back_while_the_device_is_lost)
{
    const base::s_object_key key{"i_texman", "texman"};
    auto* texman = static_cast<render::texture_manager*>(f.rig->manager.find_object(&key));
    ASSERT_NE(texman, nullptr);
    auto* back = add<overlays::back_viewer>("backviewer");
    base::h_mes_objdesc desc("backviewer2", &f.rig->manager, f.rig->creation.reader());
    auto* other = new overlays::back_viewer(&desc); // destroyed here, not by the rig
    f.rig->manager.add_object(other);
    f.rig->sync();
    s_tex_handle held;
    texman->acquire_texture(&held, "fonttex", "", 0xFFFFFFFF); // the test's own reference
    const render::s_texture_entry* rec = texman->record_of(&held);
    ASSERT_EQ(rec->pool, u32(D3DPOOL_DEFAULT));
    back->set_image("fonttex");
    other->set_image("fonttex");

    test::device_loss loss(f.rig->device());
    loss.lose();
    f.rig->frame();
    ASSERT_EQ(rec->texture, nullptr) << "dropped with the device";
    const u32 before = rec->saved_refs;
    back->set_image("");
    EXPECT_EQ(rec->saved_refs, before - 1) << "set_image gives the reference back";
    other->destroy();
    EXPECT_EQ(rec->saved_refs, before - 2) << "so does the destructor";

    loss.allow_reset(0);
    f.rig->frame();
    ASSERT_NE(rec->texture, nullptr);
    const ULONG held_now = rec->texture->AddRef() - 1;
    rec->texture->Release();
    EXPECT_EQ(held_now, before - 2) << "the reset restores only the references still held";
    texman->release_texture(&held);
}

TEST_F(overlays_test, stored_images_are_shared_and_placed_in_pixels)
{
    auto* store = add<overlays::image_store>("imgstore");
    const std::string file = f.rig->dir.write("pic.bmp", pack::bmp_image(4, 4, 0x30A0F0));
    // 50 x 40 pixels at (100, 60).
    const base::mat4 place = {{{50, 0, 0, 0}, {0, 40, 0, 0}, {0, 0, 1, 0}, {100, 60, 0, 1}}};
    const base::mat4 other = {{{50, 0, 0, 0}, {0, 40, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    const u32 id = store->acquire_image(file.c_str(), &place.m[0][0]);
    EXPECT_EQ(store->acquire_image(file.c_str(), &other.m[0][0]), id); // shared; the first matrix stays
    ASSERT_NE(store->texture_of(id), nullptr);

    test::frame_drawer* drawer = new test::frame_drawer(&f.rig->manager);
    f.rig->add(drawer);
    drawer->draw = [&] { store->draw_image(id, 0xFFFFFFFF); };
    test::picture p = f.rig->held_frame();
    test::save_back_buffer(f.rig->device(), "image.png");
    EXPECT_EQ(p.rgb(101, 61), 0x30A0F0u);
    EXPECT_EQ(p.rgb(148, 98), 0x30A0F0u);
    EXPECT_EQ(p.rgb(152, 61), clear_rgb);
    EXPECT_EQ(p.rgb(99, 61), clear_rgb);

    store->release_image(id);
    EXPECT_NE(store->texture_of(id), nullptr); // one acquisition left
    store->release_image(id);
    EXPECT_EQ(store->live_count(), 0u);
    const u32 missing = store->acquire_image((f.rig->dir / "none.bmp").c_str(), &place.m[0][0]);
    EXPECT_EQ(missing, id); // the freed id again
    EXPECT_EQ(store->texture_of(missing), nullptr);
    drawer->draw = [&] { store->draw_image(missing, 0xFFFFFFFF); };
    f.rig->held_frame(); // an untextured quad; nothing fails
    drawer->draw = nullptr;
}

TEST_F(overlays_test, frame_rate_in_the_bottom_right_corner)
{
    f.rig->env->set("i_reninfo:reninfo", "draw_fps", pack::cell_bool(true));
    f.rig->creation.set("i_reninfo:reninfo", "draw_info_pos", pack::cell_u32(7));
    f.rig->creation.set("i_reninfo:reninfo", "draw_info_color", pack::cell_u32(0xFFFFFFFF));
    auto* info = add<overlays::render_info>("reninfo");
    const test::picture p = f.rig->held_frame();
    test::save_back_buffer(f.rig->device(), "reninfo.png");
    EXPECT_EQ(info->frame_rate(), 0.0f);
    // "... 0.00" in the first font (glyphs 16 x 32): its last glyph ends at the right edge.
    EXPECT_EQ(p.rgb(312, 222), 0xFFFFFFu);
    EXPECT_EQ(p.rgb(312, 200), clear_rgb);
    EXPECT_EQ(p.rgb(5, 5), clear_rgb);
}

TEST_F(overlays_test, screenshots_in_each_format)
{
    f.rig->creation.set("i_scrshoteff:scrshoteff", "shot_dir", pack::cell_str(f.rig->dir / "shots"));
    auto* shots = add<overlays::screenshots>("scrshoteff");
    struct row {
        u32 format;
        const char* file;
        D3DXIMAGE_FILEFORMAT type;
        u32 tolerance; // the gamma curve of the saved picture rounds a little
    };
    const row rows[] = {{0, "shots\\one.bmp", D3DXIFF_BMP, 1},
                        {1, "shots\\one.jpg", D3DXIFF_JPG, 8},
                        {2, "shots\\one.png", D3DXIFF_PNG, 1}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.file);
        shots->set_format(r.format, 0);
        shots->request_screenshot("one");
        EXPECT_TRUE(shots->is_pending());
        f.rig->frame();
        EXPECT_FALSE(shots->is_pending());
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(D3DXGetImageInfoFromFileA((f.rig->dir / r.file).c_str(), &info), D3D_OK);
        EXPECT_EQ(info.Width, 320u);
        EXPECT_EQ(info.ImageFileFormat, r.type);
        IDirect3DSurface9* s = nullptr;
        f.rig->device()->CreateOffscreenPlainSurface(320, 240, D3DFMT_X8R8G8B8, D3DPOOL_SCRATCH, &s, nullptr);
        ASSERT_EQ(D3DXLoadSurfaceFromFileA(s, nullptr, nullptr, (f.rig->dir / r.file).c_str(), nullptr,
                                           D3DX_FILTER_NONE, 0, nullptr),
                  D3D_OK);
        const u32 centre = test::read_surface(f.rig->device(), s).rgb(160, 120);
        EXPECT_TRUE(test::near_colour(centre, clear_rgb, r.tolerance)) << std::hex << centre;
        s->Release();
    }

    shots->set_format(7, 1);
    EXPECT_EQ(shots->format(), 2u);
    EXPECT_EQ(shots->size(), 1u);
    const std::string first = shots->make_path(nullptr), second = shots->make_path(nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.substr(first.size() - 9), "_0000.png");
    EXPECT_EQ(second.substr(second.size() - 9), "_0001.png");

    shots->request_capture();
    f.rig->frame();
    EXPECT_NE(shots->captured(), nullptr); // kept, and no file written
    shots->take_screenshot("now");
    std::ifstream now(f.rig->dir / "shots\\now.png", std::ios::binary);
    EXPECT_TRUE(now.good());
}

// A window partly past the screen's right and bottom edges: the shot holds what of its client
// area is on the screen, in its place, and black for the rest.
TEST_F(overlays_test, front_buffer_shot_of_a_window_reaching_past_the_screen)
{
    f.rig->creation.set("i_scrshoteff:scrshoteff", "shot_dir", pack::cell_str(f.rig->dir / "shots"));
    auto* shots = add<overlays::screenshots>("scrshoteff");
    shots->set_format(2, 0);
    ASSERT_EQ(f.rig->render->get_present_params()->SwapEffect, D3DSWAPEFFECT_DISCARD); // reads the front buffer
    const HWND hwnd = f.rig->window->get_hwnd();
    const LONG screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
    RECT frame{};
    GetWindowRect(hwnd, &frame);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    // The client area's last 64 columns and 48 rows lie past the screen.
    SetWindowPos(hwnd, nullptr, screen_w - 256 - (origin.x - frame.left), screen_h - 192 - (origin.y - frame.top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    ASSERT_EQ(origin.x, screen_w - 256);
    ASSERT_EQ(origin.y, screen_h - 192);

    {
        test::vtable_patch front(f.rig->device(), test::device_slot::get_front_buffer_data,
                                 reinterpret_cast<void*>(&screen_front_buffer));
        shots->take_screenshot("past");
    }
    const test::picture p = read_picture(f.rig->device(), f.rig->dir / "shots\\past.png");
    ASSERT_EQ(p.width, 320u);
    ASSERT_EQ(p.height, 240u);
    for (const POINT at : {POINT{4, 4}, POINT{251, 4}, POINT{4, 187}, POINT{251, 187}})
        EXPECT_TRUE(test::near_colour(p.rgb(at.x, at.y), screen_pixel(origin.x + at.x, origin.y + at.y), 1))
            << at.x << ", " << at.y << ": " << std::hex << p.rgb(at.x, at.y);
    EXPECT_EQ(p.rgb(260, 100), 0u) << "past the right edge";
    EXPECT_EQ(p.rgb(100, 200), 0u) << "past the bottom edge";

    // Wholly off the screen nothing is copied, and a frame that a capture kept does not show instead.
    shots->request_capture();
    f.rig->frame();
    ASSERT_NE(shots->captured(), nullptr);
    SetWindowPos(hwnd, nullptr, screen_w + 10, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    {
        test::vtable_patch front(f.rig->device(), test::device_slot::get_front_buffer_data,
                                 reinterpret_cast<void*>(&screen_front_buffer));
        shots->take_screenshot("off");
    }
    EXPECT_EQ(read_picture(f.rig->device(), f.rig->dir / "shots\\off.png").rgb(160, 120), 0u);
}

// A frame kept by a capture has the size of its time; a shot after a video-mode change is taken
// at the new size.
TEST_F(overlays_test, a_kept_capture_gives_way_after_a_video_mode_change)
{
    f.rig->creation.set("i_scrshoteff:scrshoteff", "shot_dir", pack::cell_str(f.rig->dir / "shots"));
    auto* shots = add<overlays::screenshots>("scrshoteff");
    shots->set_format(2, 0);
    shots->request_capture();
    f.rig->frame();
    ASSERT_NE(shots->captured(), nullptr);

    const u32 size[2] = {400, 300};
    f.rig->render->change_video_mode(size, nullptr);
    ASSERT_EQ(f.rig->render->get_back_buffer_desc()->Width, 400u);
    shots->request_screenshot("after");
    f.rig->frame();
    const test::picture p = read_picture(f.rig->device(), f.rig->dir / "shots\\after.png");
    ASSERT_EQ(p.width, 400u);
    ASSERT_EQ(p.height, 300u);
    EXPECT_TRUE(test::near_colour(p.rgb(399, 299), clear_rgb, 1)) << std::hex << p.rgb(399, 299);
}

} // namespace
