#include "XErrorTrap.h"

#include <X11/Xlib.h>

namespace {
// A function pointer converts to another function pointer type and back unchanged.
using KeptHandler = void (*)();

KeptHandler kept(XErrorHandler handler)
{
    return reinterpret_cast<KeptHandler>(handler);
}

XErrorHandler handler(KeptHandler kept)
{
    return reinterpret_cast<XErrorHandler>(kept);
}
} // namespace

// The traps alive, the innermost one first and each one's outer trap after it.
struct XErrorTraps {
    static inline XErrorTrap* innermost = nullptr;

    static int handle(Display* display, XErrorEvent* error)
    {
        const XErrorTrap* outermost = nullptr;
        for (XErrorTrap* trap = innermost; trap; trap = trap->m_outer) {
            if (trap->m_display == display) {
                if (trap->m_error == Success)
                    trap->m_error = error->error_code;
                return 0;
            }
            outermost = trap;
        }
        const XErrorHandler before = outermost ? handler(outermost->m_found) : nullptr;
        return before && before != handle ? before(display, error) : 0;
    }
};

XErrorTrap::XErrorTrap(Display* display)
    : m_display(display)
    , m_outer(XErrorTraps::innermost)
{
    // Errors of requests made before the trap are not its own.
    answerOutstanding();
    m_found = kept(XSetErrorHandler(XErrorTraps::handle));
    XErrorTraps::innermost = this;
}

XErrorTrap::~XErrorTrap()
{
    // The errors of this trap's requests are its own, also those not asked for with sync().
    answerOutstanding();
    if (XErrorTraps::innermost == this) {
        XErrorTraps::innermost = m_outer;
        XSetErrorHandler(handler(m_found));
        return;
    }
    // Traps that began after this one are still alive: the one just inside it now lies within
    // this one's outer trap, and puts back what this one found when it ends in its turn, unless
    // it found a handler other than the traps' own.
    XErrorTrap* inner = XErrorTraps::innermost;
    while (inner->m_outer != this)
        inner = inner->m_outer;
    inner->m_outer = m_outer;
    if (handler(inner->m_found) == XErrorTraps::handle)
        inner->m_found = m_found;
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
