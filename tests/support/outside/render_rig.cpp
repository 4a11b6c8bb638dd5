#include "tests/support/outside/render_rig.h"

#include "api/outside/messages.h"
#include "render/device/render_device.h"

namespace test {

namespace {

std::string without_last_backslash(std::string path)
{
    if (!path.empty() && path.back() == '\\')
        path.pop_back();
    return path;
}

} // namespace

render_rig::render_rig(bool) : manager(without_last_backslash(dir.path()))
{
    window = new test_window(&manager, width, height);
    env = new test_env(&manager);
    // A video section without "img_res": the device takes the window's client size.
    env->set("i_render:render", "gamma", pack::cell_f32(1.0f));
    manager.add_object(window);
    manager.add_object(env);
}

void render_rig::start()
{
    base::h_mes_objdesc desc("render", &manager, creation.reader());
    render = new render::render_device(&desc);
    manager.add_object(render);
    for (base::i_object* obj : owned_)
        manager.add_object(obj);
    manager.sync_all();
    h_mes_activate active(true);
    render->handle_message(&active);
    base::h_message generate("generate");
    render->handle_message(&generate);
    frame(); // the first restore: "renres", and a status text instead of the picture
}

render_rig::~render_rig()
{
    // The drawing objects first: they give their device resources back before the device goes.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it)
        (*it)->destroy();
    render->destroy();
    env->destroy();
    window->destroy();
}

void render_rig::add(base::i_object* obj)
{
    owned_.push_back(obj);
    if (render)
        manager.add_object(obj);
}

void render_rig::frame(u32 count)
{
    for (u32 i = 0; i < count; ++i) {
        h_mes_tick tick(0.02f);
        render->handle_message(&tick);
    }
}

picture render_rig::held_frame()
{
    render->hold_present(true);
    frame();
    picture p = read_back_buffer(device());
    render->hold_present(false);
    return p;
}

} // namespace test
