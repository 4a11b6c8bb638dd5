#pragma once
// A running render device for the tests of the renderer's drawing objects: a window, an
// environment, the object manager stand-in and the real i_render, created and past its first
// frame. Link test_render_rig, and not render_device itself, with the object library under test.
//
//   test::render_rig rig;                 // device made, first restore done
//   rig.add(my_object);                   // to the table; rig.sync() resolves the links
//   rig.send("generate");                 // to every object that handles it
//   rig.frame();                          // one frame; rig.held_frame() keeps the picture to read
#include <string>

#include "api/render/render.h"
#include "tests/support/outside/outside.h"
#include "tests/support/outside/pixels.h"
#include "tests/support/outside/render_objman.h"
#include "tests/support/temp_dir.h"

namespace test {

class render_rig {
public:
    static constexpr u32 width = 320;
    static constexpr u32 height = 240;

    // configure runs before the device is created, to add settings or objects.
    template <class F> explicit render_rig(F configure) : render_rig(false)
    {
        configure(*this);
        start();
    }
    render_rig() : render_rig(false) { start(); }
    ~render_rig();
    render_rig(const render_rig&) = delete;
    render_rig& operator=(const render_rig&) = delete;

    // The installation's shared data folder, root\shared\ (the one search folder).
    std::string shared_folder() const { return dir.path() + "shared\\"; }

    // Adds an object to the table; destroyed by the rig unless taken back with remove.
    void add(base::i_object* obj);
    void sync() { manager.sync_all(); }
    void send(const char* name) { manager.send(name); }
    void frame(u32 count = 1);
    // A frame that is not presented, and its back buffer.
    picture held_frame();

    IDirect3DDevice9* device() const { return render->get_device(); }

    temp_dir dir;
    render_objman manager;
    test_settings creation;
    test_window* window = nullptr;
    test_env* env = nullptr;
    i_render* render = nullptr;

private:
    explicit render_rig(bool);
    void start();

    std::vector<base::i_object*> owned_;
};

} // namespace test
