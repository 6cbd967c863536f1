#pragma once

struct _XDisplay;

// Xlib reports an error through the one error handler of the process, later, once the server's
// answer is read. While a trap lives, errors of its display's requests are recorded in the trap
// instead of reaching that handler (whose default ends the process); errors of every other
// connection (Qt's own among them) go on to the handler that was installed before the outermost
// trap, unchanged. Traps nest: an error goes to the innermost trap of its display, and each trap
// records the first error it is given. They may end in any order (a trap held in a std::optional
// or on the heap may end before one that began after it): a trap that ends leaves the chain
// wherever it stands. Only the innermost trap's end puts a handler back, the one it found; a trap
// that ends within others hands the handler it found on to the trap just inside it, if that one
// found the traps' own. So once every trap has ended, the handler found by the first is installed
// again. Main thread only.
class XErrorTrap {
public:
    explicit XErrorTrap(_XDisplay* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits for the server to have answered every request so far; the first error this trap
    // recorded (Success if none).
    int sync();

private:
    friend struct XErrorTraps;
    // Reads the answers to every request made so far, if any is still unanswered.
    void answerOutstanding();

    _XDisplay* m_display;
    // The next trap out, which began before this one and is still alive.
    XErrorTrap* m_outer;
    // The process's handler when this trap began: an XErrorHandler, kept as a function pointer
    // of another type, since only Xlib's header (whose macros clash with Qt's) names its type.
    void (*m_found)() = nullptr;
    int m_error = 0;
};
