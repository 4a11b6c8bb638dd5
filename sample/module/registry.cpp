// The sample module's objects: the window, the environment, the task pool, the scene, the entry
// object, the sight overlay, the units (the tank, its crew and the target board) with the
// divisions and the collision world of the range, and the add-ins, landmarks and selection marks
// that the sample does without, one creator each.
#include <algorithm>
#include <thread>

#include "api/outside/addins.h"
#include "api/outside/env.h"
#include "api/outside/landmarks.h"
#include "api/outside/select.h"
#include "core/factory.h"
#include "sample/module/app.h"
#include "sample/module/scene.h"
#include "sample/module/sight.h"
#include "sample/module/units.h"
#include "sample/module/window.h"
#include "tests/support/outside/task_pool.h"

namespace sample {

namespace {

// The user's settings are the sections of the program record itself, which the object manager
// hands every object as its creation reader and keeps for the whole run.
class sample_env final : public i_env {
public:
    explicit sample_env(base::h_mes_objdesc* desc)
        : i_env(desc->manager, "i_env", desc->object_name), settings_(desc->config)
    {
    }
    h_ac_reader* get_settings() override { return settings_; }
    const char* get_texture_variant() override { return ""; }

private:
    h_ac_reader* settings_;
};

// Worker threads for the mesh manager's ray queries: one less than the processors, at most four.
class sample_tasks final : public test::task_pool {
public:
    explicit sample_tasks(base::h_mes_objdesc* desc) : task_pool(desc->manager, worker_count()) {}

private:
    static u32 worker_count()
    {
        const u32 processors = std::max(2u, std::thread::hardware_concurrency());
        return std::min(4u, processors - 1);
    }
};

// The sample's tank carries no add-in parts: every name is unknown, and nothing is drawn.
class sample_addins final : public i_addins {
public:
    explicit sample_addins(base::h_mes_objdesc* desc) : i_addins(desc->manager, "i_addins", desc->object_name) {}
    i32 create_addin(const char*, const float*) override { return -1; }
    void set_mode(i32, u32, float) override {}
    void set_matrix(i32, const float*) override {}
    void draw(i32, const float*, u32, u32) override {}
};

// Nor does the sample draw map landmarks or selection marks: the camera matrix that the cockpit
// hands them every frame is not kept.
class sample_landmarks final : public i_landmarks {
public:
    explicit sample_landmarks(base::h_mes_objdesc* desc) : i_landmarks(desc->manager, "i_landmarks", desc->object_name)
    {
    }
    void set_view_matrix(const float*) override {}
};

class sample_select final : public i_select {
public:
    explicit sample_select(base::h_mes_objdesc* desc) : i_select(desc->manager, "i_select", desc->object_name) {}
    void set_view_matrix(const float*, u32) override {}
};

const bool registered[] = {
    base::register_class<sample_window>("i_window"),
    base::register_class<sample_env>("i_env"),
    base::register_class<sample_tasks>("i_task"),
    base::register_class<scene>("i_scenecplx"),
    base::register_class<app>("i_app"),
    base::register_class<sight_overlay>("i_sighteff"),
    base::register_class<sample_addins>("i_addins"),
    base::register_class<sample_landmarks>("i_landmarks"),
    base::register_class<sample_select>("i_select"),
    base::register_class<sample_unit>("i_unit"),
    base::register_class<sample_divisions>("i_divisions"),
    base::register_class<sample_coldet>("i_coldet"),
};

} // namespace

} // namespace sample
