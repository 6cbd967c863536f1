// Preloaded into the app by end-to-end tests. It notes every connection to the sound server that
// is disconnected after main() has returned, while the process runs its libraries' teardown, in the
// file named by PARLOVA_EXIT_PROBE_LOG. A library whose connection has a thread of its own may tear
// it down there without stopping that thread first, and the process then aborts now and then.
#include <pulse/context.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

using Main = int (*)(int, char**, char**);
using StartMain = int (*)(Main, int, char**, void (*)(), void (*)(), void (*)(), void*);

Main appMain = nullptr;
std::atomic<bool> mainReturned = false;

int watchedMain(int argc, char** argv, char** environment)
{
    const int status = appMain(argc, argv, environment);
    mainReturned = true;
    return status;
}

} // namespace

extern "C" int __libc_start_main(Main main, int argc, char** argv, void (*init)(), void (*fini)(),
                                 void (*rtldFini)(), void* stackEnd)
{
    const auto real = reinterpret_cast<StartMain>(dlsym(RTLD_NEXT, "__libc_start_main"));
    appMain = main;
    return real(watchedMain, argc, argv, init, fini, rtldFini, stackEnd);
}

extern "C" void pa_context_disconnect(pa_context* context)
{
    using Disconnect = void (*)(pa_context*);
    static const auto real = reinterpret_cast<Disconnect>(dlsym(RTLD_NEXT, "pa_context_disconnect"));
    if (mainReturned) {
        if (const char* path = std::getenv("PARLOVA_EXIT_PROBE_LOG")) {
            if (FILE* log = std::fopen(path, "a")) {
                std::fputs("a sound server connection was disconnected after main returned\n", log);
                std::fclose(log);
            }
        }
    }
    real(context);
}
