#pragma once
// core::s_sync: a critical section that a class derives from to guard its operations.
#include <windows.h>

namespace core {

struct s_sync {
    s_sync() { InitializeCriticalSection(&section); }
    ~s_sync() { DeleteCriticalSection(&section); }
    s_sync(const s_sync&) = delete;
    s_sync& operator=(const s_sync&) = delete;

    void lock() { EnterCriticalSection(&section); }
    void unlock() { LeaveCriticalSection(&section); }

    CRITICAL_SECTION section;
};

// Holds an s_sync for the lifetime of a scope.
class s_lock {
public:
    explicit s_lock(s_sync& sync) : sync_(sync) { sync_.lock(); }
    ~s_lock() { sync_.unlock(); }
    s_lock(const s_lock&) = delete;
    s_lock& operator=(const s_lock&) = delete;

private:
    s_sync& sync_;
};

} // namespace core
