#pragma once

// An X error handler of the test's own, the process's handler while it lives (the one it found is
// put back afterwards). It counts the errors it is given and returns, as Qt's own handler does.
// One at a time.
class XErrorRecorder {
public:
    XErrorRecorder();
    ~XErrorRecorder();
    XErrorRecorder(const XErrorRecorder&) = delete;
    XErrorRecorder& operator=(const XErrorRecorder&) = delete;

    int count() const;
    // Whether it is the process's error handler right now.
    bool isInstalled() const;

    // Makes a request on the connection that the server refuses with BadWindow, and waits for
    // the answer, so that the error has reached the process's handler on return.
    static void causeBadWindow(struct _XDisplay* display);
    // The same on a connection of its own, opened for it; false without a display.
    static bool causeBadWindowElsewhere();
};
