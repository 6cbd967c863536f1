#pragma once

struct _XDisplay;

// Xlib reports an error through the one error handler of the process, later, once the server's
// answer is read. While a trap lives, errors of its display's requests are recorded in the trap
// instead of reaching that handler (whose default ends the process); errors of every other
// connection (Qt's own among them) go on to the handler that was installed before the first trap,
// unchanged. Traps nest: an error goes to the innermost trap of its display, an inner trap leaves
// the outer one recording once it ends, and each trap puts back exactly the handler it found.
// Main thread only.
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
    XErrorTrap* m_outer;
    int m_error = 0;
};
