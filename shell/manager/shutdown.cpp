// The end of a run: "run" and its crash report, and the destructor's shutdown.
#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <cstdlib>
#include <fstream>

#include "core/dirs.h"
#include "shell/data/arcman.h"
#include "shell/data/compress.h"
#include "shell/data/resman.h"
#include "shell/data/text_packs.h"
#include "shell/data/timer.h"
#include "shell/manager/cleanup.h"
#include "shell/manager/objman.h"
#include "shell/system/sysinfo.h"

namespace shell {

namespace {

// The manager whose "run" is under way: a machine fault has no other way to reach it.
h_objman* running = nullptr;

LONG WINAPI on_machine_fault(EXCEPTION_POINTERS*)
{
    if (running)
        running->report_crash(errors::h_except("txt_err_failure", ""));
    return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

void h_objman::on_run(base::i_object* self, base::h_message* msg)
{
    auto* manager = static_cast<h_objman*>(self);
    if (!manager->entry_)
        return;
    running = manager;
    const LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(&on_machine_fault);
    try {
        manager->entry_->handle_message(msg);
    } catch (const errors::h_except& e) {
        manager->report_crash(e);
    } catch (...) {
        manager->report_crash(errors::h_except("txt_err_failure", ""));
    }
    SetUnhandledExceptionFilter(previous);
    running = nullptr;
}

void h_objman::report_crash(const errors::h_except& e)
{
    const std::string head = text_->get_text("txt_execpt_head", nullptr);
    const std::string text = text_->get_text(e.key() ? e.key() : "", nullptr);
    const std::string path = std::string(get_temp_folder()) + "last_bug.txt";
    {
        std::ofstream out(path, std::ios::out | std::ios::trunc);
        out << head << '\n' << text << '\n';
        if (!e.detail().empty())
            out << "[ " << e.detail() << " ]" << '\n';
    }
    ShellExecuteA(nullptr, "open", "notepad", path.c_str(), nullptr, SW_MAXIMIZE);
    std::exit(1);
}

void h_objman::delete_at_exit(const base::h_strlist* paths)
{
    if (!paths)
        return;
    delete_list_.reserve(delete_list_.size() + paths->count());
    for (u32 i = 0; i < paths->count(); ++i)
        if (*paths->get(i))
            delete_list_.emplace_back(paths->get(i));
}

bool h_objman::launch_starter(const char* program, const char* extra)
{
    std::string command = "\"starter.exe\" root\\programs\\" + std::string(program ? program : "") + ".progpack";
    if (extra && *extra)
        command += std::string(", ") + extra;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

void h_objman::queue_temp_folder()
{
    if (temp_folder_.empty())
        return;
    base::h_strlist found;
    base::find_files(temp_folder_.c_str(), "*.*", &found);
    delete_at_exit(&found);
}

void h_objman::delete_queued_files()
{
    modules_.clear(); // module files can be deleted only once they are unloaded
    const std::vector<std::string> remembered = delete_files(delete_list_);
    delete_list_.clear();
    if (remembered.empty())
        return;
    const std::string batch = system_temp_folder() + "korv_uninst.cmd";
    {
        std::ofstream out(batch, std::ios::out | std::ios::trunc);
        if (!out)
            return;
        out << uninstall_batch(remembered);
    }
    ShellExecuteA(nullptr, "open", batch.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

h_objman::~h_objman()
{
    const bool restart = updater_ && !delete_list_.empty();
    destroy_all_objects();
    queue_temp_folder();
    if (!is_developer_mode())
        delete_queued_files();
    record_.release();
    text_->clear();
    if (restart)
        launch_starter(program_name_.c_str(), restart_args_.c_str());

    flatdata_.close_locked();
    channels_.clear();
    arcman_.reset();
    resman_.reset();
    timer_.reset();
    if (timer_period_set_)
        timeEndPeriod(1);
    text_.reset();
    sysinfo_.reset();
    compress_.reset();
    modules_.clear(); // in developer mode the modules are freed only here
}

} // namespace shell
