#pragma once
// i_task: the task pool of another engine module, reached as "i_task":"task". Only the operations
// that the renderer calls are declared.
#include "core/object.h"

// Runs once on some worker thread with the owner and the record handed to submit.
using task_job = void (*)(base::i_object* owner, void* record);

class i_task : public base::i_object {
public:
    using base::i_object::i_object;

    // At least 1.
    virtual u32 get_worker_count() = 0;
    virtual void submit(base::i_object* owner, task_job job, void* record) = 0;
    // Returns when every submitted job has finished.
    virtual void wait_all() = 0;
};
