#include "platform/db/process_end.h"

#include "platform/db/detail/firebird.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

using namespace Firebird;

namespace db {

namespace {

// The engine's own shutdown is given this long to roll back and detach every attachment; the
// process ends this long after exit began, whatever is still running.
constexpr unsigned kEngineShutdownMs = 3000;
constexpr auto kProcessEndLimit = std::chrono::seconds(4);

std::mutex mutex;
bool asked = false;
// How many of the engine's plugin modules were loaded when the handler was last registered.
int modulesAtRegistration = 0;

// stdio buffers written out only when no other thread holds them: a thread stuck inside a
// write must not keep the process from ending.
void flushIfFree(FILE* f)
{
    if (::ftrylockfile(f) == 0) {
        std::fflush(f);
        ::funlockfile(f);
    }
}

void endAfterLimit(int status)
{
    try {
        std::thread([status] {
            std::this_thread::sleep_for(kProcessEndLimit);
            flushIfFree(stdout);
            flushIfFree(stderr);
            ::_exit(status);
        }).detach();
    } catch (...) {
        // No thread to spare: the alarm's default action ends the process instead.
        ::signal(SIGALRM, SIG_DFL);
        ::alarm(static_cast<unsigned>(kProcessEndLimit.count()));
    }
}

// Once per process copy of this code; a second caller (exit on one thread, a watcher ending
// the process on another) waits for the first to finish.
void shutDownEngineOnce(int status)
{
    static std::once_flag once;
    std::call_once(once, [status] {
        // The program's own handlers answer in its event loop, which has stopped for good.
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGINT, SIG_DFL);
        endAfterLimit(status);
        // The engine's shutdown: a thread of its own does the work while this one waits at
        // most the limit. Every later shutdown request (the plugins' exit handlers, another
        // copy of this code) waits for it and finds it done.
        IStatus* st = detail::master()->getStatus();
        CheckStatusWrapper w(st);
        detail::provider()->shutdown(&w, kEngineShutdownMs, fb_shutrsn_app_stopped);
        st->dispose();
    });
}

void atProcessExit(int status, void*)
{
    shutDownEngineOnce(status);
}

int pluginModulesLoaded()
{
    const char* dir =
        detail::master()->getConfigManager()->getDirectory(IConfigManager::DIR_PLUGINS);
    if (!dir || !*dir)
        return 0;
    struct Count
    {
        const char* dir;
        size_t length;
        int n;
    } count{dir, std::strlen(dir), 0};
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* c = static_cast<Count*>(data);
            if (info->dlpi_name && std::strncmp(info->dlpi_name, c->dir, c->length) == 0)
                ++c->n;
            return 0;
        },
        &count);
    return count.n;
}

// The module holding the handler is never unloaded from now on: exit calls into it.
void keepThisModuleLoaded()
{
    Dl_info info;
    if (::dladdr(reinterpret_cast<void*>(&atProcessExit), &info) && info.dli_fname)
        ::dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

// Exit handlers run in the reverse order of their registration; the engine's plugins
// register theirs as they are loaded, so ours is registered again after each new one.
void registerIfNeeded()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!asked)
        return;
    const int modules = pluginModulesLoaded();
    if (modules <= modulesAtRegistration)
        return;
    if (modulesAtRegistration == 0)
        keepThisModuleLoaded();
    if (::on_exit(atProcessExit, nullptr) == 0)
        modulesAtRegistration = modules;
}

} // namespace

void shutDownEngineAtExit()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        asked = true;
    }
    registerIfNeeded();
}

void endProcessNow(int status)
{
    shutDownEngineOnce(status);
    flushIfFree(stdout);
    flushIfFree(stderr);
    ::_exit(status);
}

namespace detail {

void engineModulesMayHaveChanged()
{
    registerIfNeeded();
}

} // namespace detail

} // namespace db
