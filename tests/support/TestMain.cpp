#include "TestMain.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#ifdef PARLOVA_SANITIZE
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Filled by static objects' constructors: a function's own static, made on first use.
std::vector<std::function<void()>>& cleanups()
{
    static std::vector<std::function<void()>> registered;
    return registered;
}

} // namespace

void atTestProgramEnd(std::function<void()> cleanup)
{
    cleanups().push_back(std::move(cleanup));
}

void endTestProgram(int status)
{
    std::vector<std::function<void()>>& pending = cleanups();
    while (!pending.empty()) {
        const std::function<void()> cleanup = std::move(pending.back());
        pending.pop_back();
        cleanup();
    }
    std::fflush(nullptr);
#ifdef PARLOVA_SANITIZE
    // LeakSanitizer checks at exit, which the process skips here.
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}
