// The render device on a real Direct3D 9 device under Wine: creation from the settings, the first
// frames, a lost device with a failing reset, a video-mode change, and a clean shutdown.
#include <gtest/gtest.h>
#include <wrl/client.h>

#include <algorithm>
#include <bit>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "api/outside/messages.h"
#include "render/device/render_device.h"
#include "tests/support/outside/device_loss.h"
#include "tests/support/outside/outside.h"
#include "tests/support/outside/pixels.h"
#include "tests/support/outside/render_objman.h"
#include "tests/support/temp_dir.h"

namespace {

using Microsoft::WRL::ComPtr;

// Without "img_res" the back buffer takes this size, and the expected aspect of 4 / 3 follows from
// it.
constexpr u32 client_width = 320;
constexpr u32 client_height = 240;

// Records the device messages it receives; on "render" clears the target to its colour and, when
// asked, reads render target 0 back. With hold_buffer it owns a default-pool vertex buffer from
// "renres" to "reninv", as the drawing objects do, so that a reset fails while it lives.
class probe : public base::i_object {
public:
    explicit probe(i_objman* manager) : i_object(manager, "i_probe", "probe")
    {
        // The table is static so that it is still there after the constructor returns.
        static constexpr base::s_msg_entry messages[] = {
            {"render", &base::on<&probe::on_render>},
            {"reninv", &base::on<&probe::on_reninv>},
            {"renres", &base::on<&probe::on_renres>},
            {"changevm", &base::on<&probe::on_changevm>},
        };
        set_message_table(messages, std::size(messages));
    }

    // The capture comes after the clear, so it shows this frame's colour. GetRenderTarget adds a
    // reference, which the local ComPtr gives back before the handler ends; a reference left on
    // the target could make a later reset fail.
    void on_render(base::h_message* msg)
    {
        events.emplace_back(msg->name);
        render->clear(0, colour, 1.0f, 0);
        if (capture) {
            ComPtr<IDirect3DSurface9> target;
            render->get_device()->GetRenderTarget(0, target.GetAddressOf());
            captured = test::read_surface(render->get_device(), target.Get());
        }
    }
    void on_reninv(base::h_message* msg)
    {
        events.emplace_back(msg->name);
        // Resetting an empty pointer does nothing, so this also holds when no buffer was made.
        buffer.Reset();
    }
    void on_renres(base::h_message* msg)
    {
        events.emplace_back(msg->name);
        // The check for an existing buffer keeps a repeated "renres" from replacing one that is
        // still held.
        if (hold_buffer && !buffer)
            buffer = test::adopt(render->create_vertex_buffer(4096, D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT));
    }
    // The size is read while the message is handled, so a "changevm" sent before the reset would
    // record the old size and be caught.
    void on_changevm(base::h_message* msg)
    {
        events.emplace_back(msg->name);
        const D3DSURFACE_DESC* desc = render->get_back_buffer_desc();
        changevm_size = {desc->Width, desc->Height};
    }

    // Joins the names with single spaces, such as "renres render", and empties the list. Each
    // expectation therefore covers only what came since the last call, and an empty string means
    // that nothing arrived.
    std::string take_events()
    {
        std::string all;
        for (const std::string& e : events)
            all += (all.empty() ? "" : " ") + e;
        events.clear();
        return all;
    }

    // The render and changevm handlers use this without a null check, so create() sets it before
    // the probe is linked.
    i_render* render = nullptr;
    // The top byte is alpha. The pictures are compared by their low 24 bits, so 0xFF10E030 is
    // expected back as 0x10E030.
    u32 colour = 0xFF2050C0;
    bool capture = false;
    bool hold_buffer = false;
    ComPtr<IDirect3DVertexBuffer9> buffer;
    test::picture captured;
    std::vector<std::string> events;
    std::pair<u32, u32> changevm_size; // the back buffer that the last "changevm" saw
};

class device_test : public testing::Test {
protected:
    // Only the helpers are built here. The device object waits for create(), so a test can still
    // change `creation` and `env` first.
    device_test() : manager(root_of(dir))
    {
        window = new test::test_window(&manager, client_width, client_height);
        env = new test::test_env(&manager);
        spy = new probe(&manager);
        // A video section without "img_res": the device takes the window's client size.
        env->set("i_render:render", "gamma", pack::cell_f32(1.0f));
    }

    // The device goes first because its shutdown sends "reninv", which the probe must still be
    // there to receive. These objects are ended by destroy(), not by delete, and a test that
    // destroys the device itself has to set `render` to null.
    ~device_test() override
    {
        if (render)
            render->destroy();
        for (base::i_object* obj : {static_cast<base::i_object*>(spy), static_cast<base::i_object*>(env),
                                    static_cast<base::i_object*>(window)})
            obj->destroy();
        if (pipeline)
            pipeline->destroy();
    }

    // Static because it runs in the initialiser list, before the fixture's other members exist. It
    // returns the path without its last character, so the path must not be empty.
    static std::string root_of(const test::temp_dir& d)
    {
        std::string root = d.path();
        root.pop_back();
        return root;
    }

    // Builds the device object from the creation settings and links it.
    void create(bool with_pipeline = false)
    {
        // The settings are handed over here, so anything a test puts in `creation` has to be there
        // before create().
        base::h_mes_objdesc desc("render", &manager, creation.reader());
        render = new render::render_device(&desc);
        spy->render = render;
        manager.add_object(window);
        manager.add_object(env);
        if (with_pipeline) {
            pipeline = new test::test_pipeline(&manager);
            manager.add_object(pipeline);
        }
        manager.add_object(render);
        manager.add_object(spy);
        manager.sync_all();
        // The device is told that the application is active, since with paint_render off an
        // inactive one draws no frames. There is still no Direct3D device at this point;
        // generate() brings it.
        h_mes_activate active(true);
        render->handle_message(&active);
    }

    // The first call creates the Direct3D device. The message goes straight to the device object,
    // so the probe records only what the device itself sends on.
    void generate()
    {
        base::h_message msg("generate");
        render->handle_message(&msg);
    }

    // Each tick is one chance to draw a frame or, on a lost device, to try a reset. The step is
    // fixed at 0.02 seconds, so no test depends on real time.
    void tick(u32 frames = 1)
    {
        for (u32 i = 0; i < frames; ++i) {
            h_mes_tick msg(0.02f);
            render->handle_message(&msg);
        }
    }

    // Frames until the first restore is behind and the frames present.
    void start()
    {
        create();
        generate();
        // The first frame carries the restore and the second is a plain one. Their events are
        // dropped so that the test starts from an empty list.
        tick(2);
        spy->take_events();
    }

    // A frame with the back buffer kept: nothing is presented, so the buffer can be read after it.
    test::picture held_frame()
    {
        // The frame is a real tick, so the probe records its "render" too; callers must expect
        // that event or take it away before their next check. Presenting is allowed again before
        // the picture is returned.
        render->hold_present(true);
        tick();
        test::picture p = test::read_back_buffer(render->get_device());
        render->hold_present(false);
        return p;
    }

    // Must stay declared before `manager`: members are initialised in the order of declaration,
    // and the manager's root is taken from this directory.
    test::temp_dir dir;
    test::render_objman manager;
    test::test_settings creation;
    test::test_window* window = nullptr;
    test::test_env* env = nullptr;
    test::test_pipeline* pipeline = nullptr;
    probe* spy = nullptr;
    render::render_device* render = nullptr;
};

TEST_F(device_test, first_frames_restore_then_present)
{
    create();
    // Building and linking the object creates no Direct3D device; only "generate" does.
    EXPECT_EQ(render->get_device(), nullptr);
    generate();
    ASSERT_NE(render->get_device(), nullptr);
    EXPECT_EQ(spy->take_events(), "") << "nothing is announced before the first frame";

    const D3DPRESENT_PARAMETERS* pp = render->get_present_params();
    EXPECT_TRUE(pp->Windowed);
    const D3DSURFACE_DESC* desc = render->get_back_buffer_desc();
    EXPECT_EQ(desc->Width, client_width);
    EXPECT_EQ(desc->Height, client_height);
    EXPECT_EQ(render->get_present_rect()->right, static_cast<LONG>(client_width));
    EXPECT_NEAR(render->get_aspect(), 4.0f / 3.0f, 0.001f);
    // The log is searched by the format string, not by the text with its numbers filled in.
    EXPECT_TRUE(manager.logged("Create render device %u x %u, %u Hz"));

    spy->capture = true;
    tick();
    EXPECT_EQ(spy->take_events(), "renres render") << "the first frame is preceded by renres";
    // This check stops the test on a wrong size, so the pixel reads below stay inside the picture.
    ASSERT_EQ(spy->captured.width, client_width);
    EXPECT_EQ(spy->captured.rgb(10, 10), spy->colour & 0xFFFFFF);
    EXPECT_EQ(spy->captured.rgb(client_width - 1, client_height - 1), spy->colour & 0xFFFFFF);

    spy->colour = 0xFF10E030;
    const test::picture p = held_frame();
    EXPECT_EQ(spy->take_events(), "render");
    ASSERT_EQ(p.width, client_width);
    EXPECT_EQ(p.rgb(160, 120), 0x10E030u);
    EXPECT_TRUE(test::save_back_buffer(render->get_device(), "out\\first_frame.png"));

    // A later "generate" has nothing left to restore.
    generate();
    EXPECT_EQ(spy->take_events(), "");
}

TEST_F(device_test, render_info_log)
{
    create();
    generate();
    std::ifstream in("out\\render_info.log");
    ASSERT_TRUE(in);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 8u);
    // rfind with position 0 is a test for a prefix. The rest of such lines depends on the display
    // and driver, so only the fixed parts are compared.
    EXPECT_EQ(lines[0].rfind("Display mode : ", 0), 0u) << lines[0];
    // D3DFMT_X8R8G8B8 is 22 in decimal, which is 16 in hexadecimal.
    EXPECT_NE(lines[0].find("  fmt: 16"), std::string::npos) << lines[0] << " (X8R8G8B8, hexadecimal)";
    EXPECT_EQ(lines[1], "  Window mode");
    // Direct3D writes the client size that it took into the parameters.
    EXPECT_EQ(lines[2], "FS Back buf mode : 320 x 240  0 Hz  fmt: 16");
    EXPECT_EQ(lines[3].rfind("Avail texmem : ", 0), 0u);
    EXPECT_EQ(lines[6].rfind("Driver version : ", 0), 0u);
    EXPECT_EQ(lines[7].rfind("Device id : 0x", 0), 0u);
}

TEST_F(device_test, lost_device_and_a_failing_reset)
{
    start();
    test::device_loss loss(render->get_device());

    // Three ticks on a lost device must give a single "reninv": the announcement belongs to the
    // change into the lost state, not to each frame that finds it lost.
    loss.lose();
    tick(3);
    EXPECT_EQ(spy->take_events(), "reninv") << "one reninv per loss, no frames while lost";

    // The argument is the number of resets that still fail before one succeeds. With 1, the next
    // tick makes call 1 and fails, and the tick after makes call 2 and restores.
    loss.allow_reset(1);
    tick();
    EXPECT_EQ(loss.reset_calls(), 1u);
    EXPECT_EQ(spy->take_events(), "") << "a failed reset leaves the device lost";

    spy->colour = 0xFFC03010;
    tick();
    EXPECT_EQ(loss.reset_calls(), 2u);
    EXPECT_EQ(spy->take_events(), "renres render") << "restored before the next frame";

    const test::picture p = held_frame();
    EXPECT_EQ(spy->take_events(), "render");
    ASSERT_EQ(p.width, client_width);
    EXPECT_EQ(p.rgb(5, 200), 0xC03010u) << "the same picture after the loss";
}

TEST_F(device_test, video_mode_change)
{
    start();
    const u32 size[2] = {400, 300};
    // A null second argument leaves the margins alone. The whole change happens inside this call:
    // resources are released, the device is reset, they are rebuilt, and only then is "changevm"
    // sent, so its receivers find the new back buffer.
    render->change_video_mode(size, nullptr);
    EXPECT_EQ(window->resize_calls, 1u);
    EXPECT_EQ(spy->take_events(), "reninv renres changevm");
    EXPECT_EQ(render->get_back_buffer_desc()->Width, 400u);
    EXPECT_EQ(render->get_back_buffer_desc()->Height, 300u);
    EXPECT_EQ(render->get_present_params()->BackBufferWidth, 400u);
    // The present rectangle, where the overlays place themselves, is the whole new back buffer.
    EXPECT_EQ(render->get_present_rect()->right, 400);
    EXPECT_EQ(render->get_present_rect()->bottom, 300);

    const std::vector<u32> seen = window->take_messages();
    EXPECT_NE(std::find(seen.begin(), seen.end(), static_cast<u32>(WM_PAINT)), seen.end()) << "a repaint is asked for";

    spy->colour = 0xFF808000;
    const test::picture p = held_frame();
    EXPECT_EQ(spy->take_events(), "render");
    ASSERT_EQ(p.width, 400u);
    EXPECT_EQ(p.rgb(399, 299), 0x808000u);

    // Margins inset the presented rectangle.
    const RECT margins{10, 20, 30, 40};
    // A null size keeps 400 x 300. Left and top are taken as they are, while right and bottom are
    // measured from the far edges: 400 - 30 = 370 and 300 - 40 = 260.
    render->change_video_mode(nullptr, &margins);
    const RECT* rc = render->get_present_rect();
    EXPECT_EQ(rc->left, 10);
    EXPECT_EQ(rc->top, 20);
    EXPECT_EQ(rc->right, 370);
    EXPECT_EQ(rc->bottom, 260);
    tick();
    // Margins alone still go through the full sequence of release, restore and "changevm",
    // although the size is unchanged.
    EXPECT_EQ(spy->take_events(), "reninv renres changevm render");
}

TEST_F(device_test, force_reset_announces_without_resetting)
{
    start();
    render->force_reset();
    // Both messages arrive within the call, without a tick.
    EXPECT_EQ(spy->take_events(), "reninv renres");
    render->force_reset();
    EXPECT_EQ(spy->take_events(), "reninv renres") << "sent again, even right after a loss";
    spy->colour = 0xFF0000FF;
    const test::picture p = held_frame();
    EXPECT_EQ(spy->take_events(), "render") << "frames go on without the query ring";
    EXPECT_EQ(p.rgb(0, 0), 0x0000FFu);
}

// A forced reset loses nothing: a real loss after it is announced and reset as any other, and a
// video-mode change after it resets the device to the new size.
TEST_F(device_test, force_reset_leaves_the_device_running)
{
    // Set before start(), so that the first "renres" already creates the buffer. From then on a
    // reset that is not preceded by "reninv" would fail on it.
    spy->hold_buffer = true;
    start();
    render->force_reset();
    EXPECT_EQ(spy->take_events(), "reninv renres");
    // The forced reset released the buffer and made a new one, so a live default-pool resource is
    // in place when the real loss comes.
    ASSERT_TRUE(spy->buffer);

    {
        // The block limits this object's life, so that it is gone before the forced reset and the
        // size change below.
        test::device_loss loss(render->get_device());
        loss.lose();
        tick();
        EXPECT_EQ(spy->take_events(), "reninv");
        EXPECT_FALSE(spy->buffer);
        loss.allow_reset(0);
        spy->colour = 0xFF30A050;
        tick();
        EXPECT_EQ(loss.reset_calls(), 1u);
        EXPECT_EQ(spy->take_events(), "renres render");
    }
    EXPECT_EQ(held_frame().rgb(160, 120), 0x30A050u) << "the picture is back after the loss";
    spy->take_events();

    render->force_reset();
    const u32 size[2] = {400, 300};
    render->change_video_mode(size, nullptr);
    // The first pair comes from force_reset and the rest from the mode change. The second "reninv"
    // matters: without it the buffer would still be held when the device is resized.
    EXPECT_EQ(spy->take_events(), "reninv renres reninv renres changevm");
    EXPECT_EQ(render->get_back_buffer_desc()->Width, 400u);
    EXPECT_EQ(held_frame().width, 400u);
}

// A restore follows only a successful reset: a "generate" while the device is lost, or a
// video-mode change whose reset fails, leaves it to the reset that succeeds, and "changevm" goes
// out after that restore, with the new size.
TEST_F(device_test, restore_waits_for_a_successful_reset)
{
    spy->hold_buffer = true;
    create();
    // Only generate() is called, not start(), so the first restore is still due when the device is
    // lost.
    generate();
    {
        test::device_loss loss(render->get_device());
        loss.lose();
        tick(); // lost before the first frame
        EXPECT_EQ(spy->take_events(), "reninv");
        generate();
        EXPECT_EQ(spy->take_events(), "") << "no restore on a lost device";
        // With no failures left, one tick resets, restores and draws. The restore still due from
        // creation and the one after the loss come as a single "renres".
        loss.allow_reset(0);
        tick();
        EXPECT_EQ(loss.reset_calls(), 1u);
        EXPECT_EQ(spy->take_events(), "renres render");
    }
    spy->colour = 0xFF4080C0;
    EXPECT_EQ(held_frame().rgb(10, 10), 0x4080C0u);
    spy->take_events();

    struct row {
        const char* what;
        bool lost_first;       // lost before the change, else the change's own reset fails
        const char* at_change; // the messages of the change itself
    };
    const row rows[] = {{"lost before the change", true, ""}, {"failed reset in the change", false, "reninv"}};
    // The width goes from 400 to 440 between the rows, so each row asks for a size that the device
    // does not have yet.
    u32 width = 400;
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        test::device_loss loss(render->get_device());
        if (r.lost_first) {
            loss.lose();
            tick();
            EXPECT_EQ(spy->take_events(), "reninv");
        } else {
            // The device is running here, so the change itself sends "reninv" and then meets the
            // failing reset. In the other row "reninv" went out with the loss, and the change adds
            // no message.
            loss.allow_reset(1);
        }
        const u32 size[2] = {width, 300};
        render->change_video_mode(size, nullptr);
        EXPECT_EQ(spy->take_events(), r.at_change);
        loss.allow_reset(0);
        tick();
        // The requested size outlives the failed or postponed reset. The tick that succeeds
        // restores first, then announces the size, then draws.
        EXPECT_EQ(spy->take_events(), "renres changevm render");
        EXPECT_EQ(spy->changevm_size, std::make_pair(width, 300u)) << "changevm reports the new size";
        EXPECT_EQ(held_frame().width, width);
        spy->take_events();
        width += 40;
    }
}

// The same on a device still waiting for its first restore: a video-mode change whose reset fails
// restores nothing until a reset succeeds.
TEST_F(device_test, a_failed_reset_before_the_first_restore_restores_nothing)
{
    spy->hold_buffer = true;
    create();
    generate();
    test::device_loss loss(render->get_device());
    // The device is never lost here; the one failure is spent on the reset inside the mode change.
    loss.allow_reset(1);
    const u32 size[2] = {360, 280};
    render->change_video_mode(size, nullptr);
    EXPECT_EQ(spy->take_events(), "reninv");
    loss.allow_reset(0);
    tick();
    // A single "renres" serves both the first restore and the reset that succeeded late.
    EXPECT_EQ(spy->take_events(), "renres changevm render");
    EXPECT_EQ(spy->changevm_size, std::make_pair(360u, 280u));
}

TEST_F(device_test, inactive_application)
{
    creation.set("i_render:render", "paint_render", pack::cell_bool(false));
    create();
    generate();
    h_mes_activate inactive(false);
    render->handle_message(&inactive);
    tick(2);
    EXPECT_EQ(spy->take_events(), "") << "no frames while inactive without paint_render";
    h_mes_winmes paint(window->get_hwnd(), WM_PAINT, 0, 0);
    render->handle_message(&paint);
    // With paint_render off, a paint message draws no more than the ticks did. The first restore
    // stays due and arrives with the first active frame below.
    EXPECT_EQ(spy->take_events(), "");

    h_mes_activate active(true);
    render->handle_message(&active);
    tick();
    EXPECT_EQ(spy->take_events(), "renres render");
}

TEST_F(device_test, paint_render_draws_on_wm_paint)
{
    start();
    h_mes_activate inactive(false);
    render->handle_message(&inactive);
    h_mes_winmes paint(window->get_hwnd(), WM_PAINT, 0, 0);
    render->handle_message(&paint);
    h_mes_winmes other(window->get_hwnd(), WM_SIZE, 0, 0);
    render->handle_message(&other);
    // Two messages were sent and one frame is expected: WM_PAINT draws, while WM_SIZE does not.
    EXPECT_EQ(spy->take_events(), "render");
}

TEST_F(device_test, pipeline_takes_render_and_renres)
{
    create(true);
    generate();
    tick();
    // The pipeline is handed "renres" as a broadcast and "render" directly. The probe must still
    // see each of them once, which would fail if the device also sent them itself.
    EXPECT_EQ(pipeline->received, (std::vector<std::string>{"broadcast:renres", "render"}));
    EXPECT_EQ(spy->take_events(), "renres render") << "the pipeline passes both on";
    render->force_reset();
    EXPECT_EQ(spy->take_events(), "reninv renres") << "reninv always goes through the channel";
}

TEST_F(device_test, settings)
{
    creation.set("i_render:render", "vertex_processing", pack::cell_u32(3));
    creation.set("i_render:render", "adapter", pack::cell_u32(9)); // no such adapter: the first one
    creation.set("i_render:render", "enable_safe_mode", pack::cell_bool(false));
    env->set("i_render:render", "force_vram", pack::cell_u32(7));
    env->set("i_render:render", "safe_mode", pack::cell_bool(true));
    // Replaces the 320 / 240 that would otherwise follow from the back buffer.
    env->set("i_render:render", "aspect", pack::cell_f32(1.6f));
    env->set("i_render:render", "aniso", pack::cell_f32(1.0f));
    create();
    generate();
    ASSERT_NE(render->get_device(), nullptr);
    std::ifstream info("out\\render_info.log");
    std::string display;
    std::getline(info, display);
    EXPECT_EQ(display.rfind("Display mode : 1280 x 720", 0), 0u) << display << " (the desktop of the first adapter)";
    // The setting 7 is past the largest step and ends at 1024, as in forced_video_megabytes.
    EXPECT_EQ(manager.sysinfo.forced_megabytes, 1024u);
    EXPECT_TRUE(manager.logged("Vid mem size forced to %u Mb"));
    EXPECT_FALSE(manager.logged("Safe mode enabled!")) << "safe mode needs enable_safe_mode";
    // The automatic depth buffer is the other sign that safe mode stayed off, since safe mode
    // turns it off.
    EXPECT_TRUE(render->get_present_params()->EnableAutoDepthStencil);
    EXPECT_FLOAT_EQ(render->get_aspect(), 1.6f);
    EXPECT_FLOAT_EQ(render->get_anisotropy(), 1.0f);
    // The setter limits its argument as well, so 1.5 reads back as 1.
    render->set_anisotropy(1.5f);
    EXPECT_FLOAT_EQ(render->get_anisotropy(), 1.0f);
}

TEST_F(device_test, safe_mode_draws_through_its_own_target)
{
    creation.set("i_render:render", "enable_safe_mode", pack::cell_bool(true));
    env->set("i_render:render", "safe_mode", pack::cell_bool(true));
    start();
    EXPECT_TRUE(manager.logged("Safe mode enabled!"));
    EXPECT_FALSE(render->get_present_params()->EnableAutoDepthStencil);

    spy->capture = true;
    spy->colour = 0xFF604020;
    // Two surfaces are compared: the probe captures render target 0 while the frame is drawn, and
    // held_frame reads the back buffer afterwards. Equal colours show that the copy between them
    // took place.
    const test::picture p = held_frame();
    ComPtr<IDirect3DSurface9> back_buffer;
    render->get_device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back_buffer.GetAddressOf());
    ASSERT_EQ(p.width, client_width);
    EXPECT_EQ(p.rgb(100, 100), 0x604020u) << "the safe target is stretched onto the back buffer";
    ASSERT_EQ(spy->captured.width, client_width);
    EXPECT_EQ(spy->captured.rgb(100, 100), 0x604020u);
}

TEST_F(device_test, render_target_is_kept_and_given_back)
{
    start();
    IDirect3DDevice9* device = render->get_device();
    ComPtr<IDirect3DSurface9> own;
    device->GetRenderTarget(0, own.GetAddressOf());
    const auto s1 = test::adopt(render->create_render_target(64, 64, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, false));
    const auto s2 = test::adopt(render->create_render_target(64, 64, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, false));
    ASSERT_TRUE(s1 && s2);
    EXPECT_EQ(render->set_render_target(0, s1.Get()), D3D_OK);
    EXPECT_EQ(render->set_render_target(0, s2.Get()), D3D_OK);
    // Null brings back the target that was there before the first call, not s1, which was merely
    // set before s2.
    EXPECT_EQ(render->set_render_target(0, nullptr), D3D_OK);
    ComPtr<IDirect3DSurface9> now;
    device->GetRenderTarget(0, now.GetAddressOf());
    EXPECT_EQ(now.Get(), own.Get());
    // Only the references taken here remain on s1 and s2.
    EXPECT_EQ(s1->AddRef(), 2u);
    s1->Release();

    // Direct3D 9 allows render targets only in the default pool, so the managed pool makes this
    // creation fail.
    EXPECT_EQ(render->create_texture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), nullptr)
        << "a failed creation gives null";
    const auto decl = test::adopt(render->create_vertex_declaration_from_fvf(D3DFVF_XYZ | D3DFVF_DIFFUSE));
    ASSERT_TRUE(decl);
    EXPECT_EQ(render->fvf_of_declaration(decl.Get()), static_cast<u32>(D3DFVF_XYZ | D3DFVF_DIFFUSE));
}

TEST_F(device_test, full_screen_takes_the_nearest_mode)
{
    // A window size that is not the desktop's cannot stay windowed.
    env->set("i_render:render", "img_res", pack::cell_words(800, 600, 60, 0));
    create();
    generate();
    EXPECT_TRUE(manager.logged("Skip win mode!"));
    const D3DPRESENT_PARAMETERS* pp = render->get_present_params();
    EXPECT_FALSE(pp->Windowed);
    EXPECT_EQ(pp->BackBufferWidth, 1280u) << "the one mode of the display";
    EXPECT_EQ(pp->BackBufferHeight, 720u);
    // "changevm" goes out during "generate", ahead of the first "renres", which waits for the
    // first frame.
    EXPECT_EQ(spy->take_events(), "changevm");
    // The top four bits must be WS_POPUP and WS_VISIBLE, 0x80000000 + 0x10000000, with neither
    // WS_CHILD nor WS_MINIMIZE set.
    EXPECT_EQ(static_cast<u32>(GetWindowLongA(window->get_hwnd(), GWL_STYLE)) & 0xF0000000u, 0x90000000u);
    tick(2);
    EXPECT_EQ(spy->take_events(), "renres render render");
}

TEST_F(device_test, sampler_values_are_sent_when_they_change)
{
    start();
    IDirect3DDevice9* device = render->get_device();
    auto sampler = [&](D3DSAMPLERSTATETYPE type) {
        // Starts from a value that no check expects, so a query that fails cannot pass for a right
        // answer.
        DWORD value = 0xDEAD;
        device->GetSamplerState(0, type, &value);
        return value;
    };
    EXPECT_EQ(render->set_texture(0, nullptr, 2, 0.5f), D3D_OK);
    EXPECT_EQ(sampler(D3DSAMP_MAXMIPLEVEL), 2u);
    const float bias = 0.5f;
    // Direct3D takes this float state as the raw bits in a DWORD, so the bits are compared and not
    // a converted number.
    EXPECT_EQ(sampler(D3DSAMP_MIPMAPLODBIAS), std::bit_cast<DWORD>(bias));

    // Changed behind the cache: equal arguments send nothing.
    device->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 5);
    render->set_texture(0, nullptr, 2, 0.5f);
    EXPECT_EQ(sampler(D3DSAMP_MAXMIPLEVEL), 5u);

    // A frame starts from the default states and an empty cache: the values are sent again.
    tick();
    // 0 is the default, so the 5 written behind the cache is gone as well.
    EXPECT_EQ(sampler(D3DSAMP_MAXMIPLEVEL), 0u);
    render->set_texture(0, nullptr, 2, 0.5f);
    EXPECT_EQ(sampler(D3DSAMP_MAXMIPLEVEL), 2u);
}

TEST_F(device_test, shutdown_leaves_no_direct3d_reference)
{
    start();
    tick(5);
    spy->take_events();
    IDirect3DDevice9* device = render->get_device();
    IDirect3D9* direct3d = nullptr;
    device->GetDirect3D(&direct3d); // a reference of the test's own
    // The two extra references keep both pointers usable after destroy(), so that the counts can
    // be read from them.
    device->AddRef();
    render->destroy();
    // Keeps the fixture's destructor from destroying the device a second time.
    render = nullptr;
    EXPECT_EQ(spy->take_events(), "reninv");
    // The device is released before direct3d because it holds a reference to it; in the other
    // order the count of direct3d could not reach 0.
    EXPECT_EQ(device->Release(), 0u) << "the device held no reference of its own any more";
    EXPECT_EQ(direct3d->Release(), 0u);
    EXPECT_EQ(window->refcount(), 1u) << "the window's reference was given back";
}

} // namespace
