// The sample module's objects: the window, the environment, the task pool, the scene and the
// entry object, one creator each.
#include <algorithm>
#include <thread>

#include "api/outside/env.h"
#include "core/factory.h"
#include "sample/module/app.h"
#include "sample/module/scene.h"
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

const bool registered[] = {
    base::register_class<sample_window>("i_window"),
    base::register_class<sample_env>("i_env"),
    base::register_class<sample_tasks>("i_task"),
    base::register_class<scene>("i_scenecplx"),
    base::register_class<app>("i_app"),
};

} // namespace

} // namespace sample
