#include "XErrorTrap.h"

#include <X11/Xlib.h>

#include <vector>

// The traps alive, and the handler each of them found, the outermost one's first.
struct XErrorTraps {
    static inline XErrorTrap* innermost = nullptr;
    static inline std::vector<XErrorHandler> found;

    static int handle(Display* display, XErrorEvent* error)
    {
        for (XErrorTrap* trap = innermost; trap; trap = trap->m_outer) {
            if (trap->m_display == display) {
                if (trap->m_error == Success)
                    trap->m_error = error->error_code;
                return 0;
            }
        }
        const XErrorHandler before = found.empty() ? nullptr : found.front();
        return before && before != handle ? before(display, error) : 0;
    }
};

XErrorTrap::XErrorTrap(Display* display)
    : m_display(display)
    , m_outer(XErrorTraps::innermost)
{
    // Errors of requests made before the trap are not its own.
    answerOutstanding();
    XErrorTraps::found.push_back(XSetErrorHandler(XErrorTraps::handle));
    XErrorTraps::innermost = this;
}

XErrorTrap::~XErrorTrap()
{
    // The errors of this trap's requests are its own, also those not asked for with sync().
    answerOutstanding();
    XErrorTraps::innermost = m_outer;
    XSetErrorHandler(XErrorTraps::found.back());
    XErrorTraps::found.pop_back();
}

int XErrorTrap::sync()
{
    XSync(m_display, False);
    return m_error;
}

void XErrorTrap::answerOutstanding()
{
    if (NextRequest(m_display) - 1 != LastKnownRequestProcessed(m_display))
        XSync(m_display, False);
}
