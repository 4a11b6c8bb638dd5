#pragma once
// Stand-ins of the game's modules that the renderer calls: a real Win32 window, an environment
// that hands out a compiled settings reader built by the test, and a pipeline that records what
// reaches it. Each is an engine object, registered with the test's object manager by the fixture.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "api/outside/env.h"
#include "api/outside/pipeline.h"
#include "api/outside/window.h"
#include "pack/cfgpack.h"

namespace config {
class cfg_reader;
}

namespace test {

// A visible top-level window of the given client size; destroyed with the object.
class test_window : public i_window {
public:
    test_window(i_objman* manager, u32 width, u32 height);
    ~test_window() override;

    HWND get_hwnd() override { return hwnd_; }
    void resize(const u32* size, u32 flags) override;

    // Window messages seen since the last call, by id; drains the queue first.
    std::vector<u32> take_messages();
    u32 resize_calls = 0;

private:
    HWND hwnd_ = nullptr;
};

// Settings sections named by object identities, set before the objects read them.
class test_env : public i_env {
public:
    explicit test_env(i_objman* manager);
    ~test_env() override;

    // The section of identity ("i_render:render", ...), made on first use.
    u32 section(const std::string& identity);
    void set(const std::string& identity, const std::string& key, pack::cfg_cell value);

    h_ac_reader* get_settings() override;
    const char* get_texture_variant() override { return variant.c_str(); }

    std::string variant;

private:
    pack::cfgpack_writer writer_;
    std::vector<std::pair<std::string, u32>> sections_;
    std::string image_;
    std::unique_ptr<config::cfg_reader> reader_;
};

// Records the names of the messages it is handed and of its broadcasts, and passes both on
// through the object manager's channel of the message's name, so that drawing objects see them.
class test_pipeline : public i_pipeline {
public:
    explicit test_pipeline(i_objman* manager);

    void handle_message(base::h_message* msg) override;
    int broadcast(const char* name, base::h_message* msg, u32 flags) override;

    std::vector<std::string> received;

private:
    void pass_on(const char* name, base::h_message* msg);
};

// A compiled settings reader over sections and keys written by the test, for creation records.
class test_settings {
public:
    test_settings();
    ~test_settings();

    void set(const std::string& identity, const std::string& key, pack::cfg_cell value);
    h_ac_reader* reader();

private:
    test_env env_{nullptr};
};

} // namespace test
