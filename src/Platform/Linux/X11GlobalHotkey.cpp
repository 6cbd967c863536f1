#include "X11GlobalHotkey.h"

#include "X11KeyMap.h"
#include "XErrorTrap.h"

#include <QSocketNotifier>

#include <algorithm>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {
// The hotkey backends alive in this process; synthesized keys ask them to let go of the keyboard.
QList<X11GlobalHotkey*> liveHotkeys;
} // namespace

X11GlobalHotkey::X11GlobalHotkey(QObject* parent)
    : GlobalHotkey(parent)
{
    liveHotkeys.append(this);
    m_typeAheadLimit.setSingleShot(true);
    connect(&m_typeAheadLimit, &QTimer::timeout, this, &X11GlobalHotkey::typeAheadTimedOut);
}

X11GlobalHotkey::~X11GlobalHotkey()
{
    liveHotkeys.removeOne(this);
    if (!m_display)
        return;
    abandonPress();
    unregisterHotkey();
    delete m_notifier;
    XCloseDisplay(m_display);
}

bool X11GlobalHotkey::openDisplay()
{
    if (m_display)
        return true;
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        return false;
    m_root = DefaultRootWindow(m_display);

    Bool supported = False;
    XkbSetDetectableAutoRepeat(m_display, True, &supported);
    m_detectableAutoRepeat = supported;

    // Servers on evdev number their keys as the Linux input codes + 8.
    m_evdevKeycodes = XKeysymToKeycode(m_display, XK_space) == 65;

    int event = 0;
    int error = 0;
    if (XQueryExtension(m_display, "XInputExtension", &m_xinputOpcode, &event, &error)) {
        int major = 2;
        int minor = 1;
        if (XIQueryVersion(m_display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1))
            m_xinputOpcode = -1;
    } else {
        m_xinputOpcode = -1;
    }

    findModifierMasks();
    m_autoRepeat.attach(m_display);

    m_notifier = new QSocketNotifier(ConnectionNumber(m_display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11GlobalHotkey::readEvents);
    return true;
}

void X11GlobalHotkey::findModifierMasks()
{
    unsigned int numLockMask = 0;
    XModifierKeymap* map = XGetModifierMapping(m_display);
    if (map) {
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < map->max_keypermod; ++i) {
                const KeyCode keycode = map->modifiermap[modifier * map->max_keypermod + i];
                if (!keycode)
                    continue;
                const KeySym sym = XkbKeycodeToKeysym(m_display, keycode, 0, 0);
                const unsigned int mask = 1u << modifier;
                if (sym == XK_Num_Lock && !numLockMask)
                    numLockMask = mask;
                else if ((sym == XK_Alt_L || sym == XK_Alt_R) && !m_altMask)
                    m_altMask = mask;
                else if ((sym == XK_Super_L || sym == XK_Super_R) && !m_superMask)
                    m_superMask = mask;
            }
        }
        XFreeModifiermap(map);
    }
    if (!numLockMask)
        numLockMask = Mod2Mask;
    if (!m_altMask)
        m_altMask = Mod1Mask;
    if (!m_superMask)
        m_superMask = Mod4Mask;
    m_lockVariants = {0u, static_cast<unsigned int>(LockMask), numLockMask, LockMask | numLockMask};
}

int X11GlobalHotkey::xKeycode(quint32 keyCode) const
{
    int minKeycode = 0;
    int maxKeycode = 0;
    XDisplayKeycodes(m_display, &minKeycode, &maxKeycode);
    if (m_evdevKeycodes) {
        if (const std::optional<int> evdev = X11KeyMap::evdevCode(keyCode)) {
            const int keycode = *evdev + 8;
            if (keycode >= minKeycode && keycode <= maxKeycode
                && XkbKeycodeToKeysym(m_display, KeyCode(keycode), 0, 0) != NoSymbol)
                return keycode;
        }
    }
    if (const std::optional<unsigned long> sym = X11KeyMap::keysym(keyCode))
        return XKeysymToKeycode(m_display, *sym);
    return 0;
}

int X11GlobalHotkey::registerHotkey(quint32 keyCode, quint32 modifiers)
{
    unregisterHotkey();
    if (!openDisplay())
        return noDisplay;
    const int keycode = xKeycode(keyCode);
    if (!keycode)
        return noSuchKey;
    const unsigned int state = X11KeyMap::xModifiers(modifiers, m_altMask, m_superMask);

    int error = Success;
    {
        XErrorTrap trap(m_display);
        for (unsigned int variant : m_lockVariants)
            XGrabKey(m_display, keycode, state | variant, m_root, False, GrabModeAsync, GrabModeAsync);
        error = trap.sync();
        if (error != Success) {
            // Some variants may have been granted; give them back.
            for (unsigned int variant : m_lockVariants)
                XUngrabKey(m_display, keycode, state | variant, m_root);
            trap.sync();
        }
    }
    readEventsLater();
    if (error != Success)
        return error == BadAccess ? taken : refused;

    m_grabbedKeycode = keycode;
    m_grabbedState = state;
    m_modifierKeys.clear();
    if (XModifierKeymap* map = XGetModifierMapping(m_display)) {
        for (int modifier = 0; modifier < 8; ++modifier) {
            if (!(state & (1u << modifier)))
                continue;
            for (int i = 0; i < map->max_keypermod; ++i) {
                if (const KeyCode code = map->modifiermap[modifier * map->max_keypermod + i])
                    m_modifierKeys.insert(code);
            }
        }
        XFreeModifiermap(map);
    }
    if (!m_chord.heldKey())
        m_chord.setChord(keycode, m_modifierKeys);
    return registered;
}

void X11GlobalHotkey::unregisterHotkey()
{
    if (!m_grabbedKeycode)
        return;
    {
        XErrorTrap trap(m_display);
        for (unsigned int variant : m_lockVariants)
            XUngrabKey(m_display, m_grabbedKeycode, m_grabbedState | variant, m_root);
        trap.sync();
    }
    readEventsLater();
    m_grabbedKeycode = 0;
    m_grabbedState = 0;
}

bool X11GlobalHotkey::releaseKeyboardGrab()
{
    if (!m_display)
        return false;
    // The keys may have gone up already, with their events still waiting here.
    XSync(m_display, False);
    readEvents();
    if (!m_chord.holdsKeyboard() || (m_chord.heldKey() && m_xinputOpcode < 0))
        return false;
    run(m_chord.handBack());
    return true;
}

void X11GlobalHotkey::whileKeyboardFree(Display* own, const std::function<void(Display*)>& post)
{
    const auto holder = std::find_if(liveHotkeys.cbegin(), liveHotkeys.cend(),
        [](const X11GlobalHotkey* hotkey) { return hotkey->m_display && hotkey->m_chord.holdsKeyboard(); });
    if (holder == liveHotkeys.cend()) {
        post(own);
        XSync(own, False);
        return;
    }
    X11GlobalHotkey* hotkey = *holder;
    Display* display = hotkey->m_display;
    // Other clients' requests wait meanwhile, keys synthesized by other programs among them; the
    // keyboard's own input does not. Only this connection's requests are served, so nothing here
    // waits on another client.
    XGrabServer(display);
    const bool free = hotkey->releaseKeyboardGrab();
    if (free) {
        post(display);
        XSync(display, False);
        hotkey->takeKeyboardBack();
    }
    XUngrabServer(display);
    XSync(display, False);
    if (!free) {
        // The hold could not be let go of: the keys go as they would without one.
        post(own);
        XSync(own, False);
    }
}

void X11GlobalHotkey::abandonPress()
{
    if (!m_display)
        return;
    run(m_chord.abandon());
    m_typeAheadLimit.stop();
    m_typeAheadOverrun = false;
    m_typeAheadLeaked = false;
    m_autoRepeat.switchOn();
    updateRawSelection();
}

void X11GlobalHotkey::armTypeAhead()
{
    if (!m_display)
        return;
    // The combination's keys may have gone up already, with their events still waiting here.
    XSync(m_display, False);
    readEvents();
    run(m_chord.armTypeAhead(chordKeysDown()));
}

void X11GlobalHotkey::releaseTypeAhead()
{
    if (!m_display)
        return;
    // Keys of the combination that went up meanwhile may begin the type-ahead only now: its time
    // limit stops once it has ended.
    endTypeAhead();
    m_typeAheadLimit.stop();
    m_typeAheadOverrun = false;
    m_typeAheadLeaked = false;
    updateRawSelection();
}

void X11GlobalHotkey::typeAheadTimedOut()
{
    if (!m_chord.isTypingAhead())
        return;
    // Held no longer: what was typed goes to the window now, and so does all that follows.
    m_typeAheadOverrun = true;
    endTypeAhead();
    updateRawSelection();
}

void X11GlobalHotkey::endTypeAhead()
{
    // Keys typed right up to now are among the events waiting here. Other clients' requests wait
    // until the replay is posted, so keys another program synthesizes follow it; a key typed on
    // the keyboard in the instant the replay runs may land among the replayed ones.
    XGrabServer(m_display);
    XSync(m_display, False);
    readEvents();
    run(m_chord.endTypeAhead(chordKeysDown()));
    XUngrabServer(m_display);
    XSync(m_display, False);
}

void X11GlobalHotkey::replayTypedKeys()
{
    const QList<ChordGrab::TypedKey> keys = m_chord.takeTypedKeys();
    if (keys.isEmpty())
        return;
    if (m_typeAheadOverrun)
        m_typeAheadLeaked = true;
    // A key the user still holds is let go of first: a press of a key that is down already would
    // count for nothing.
    std::array<char, 32> down{};
    XQueryKeymap(m_display, down.data());
    QSet<int> released;
    for (const ChordGrab::TypedKey& typed : keys) {
        const int key = typed.key;
        if (key > 0 && key < 256 && (down[key / 8] & (1 << (key % 8))) && !released.contains(key)) {
            XTestFakeKeyEvent(m_display, static_cast<unsigned int>(key), False, CurrentTime);
            released.insert(key);
        }
    }
    for (const ChordGrab::TypedKey& typed : keys)
        XTestFakeKeyEvent(m_display, static_cast<unsigned int>(typed.key), typed.pressed ? True : False, CurrentTime);
    XSync(m_display, False);
    readEventsLater();
}

void X11GlobalHotkey::takeKeyboardBack()
{
    if (!m_display || !m_chord.isHandedBack())
        return;
    // A release of the hotkey while the keyboard was away is among the events waiting here.
    XSync(m_display, False);
    readEvents();
    run(m_chord.takeBack(chordKeysDown()));
    if (!m_chord.holdsKeyboard())
        m_autoRepeat.switchOn();
}

void X11GlobalHotkey::keyboardLost()
{
    m_watchingHeldOn = false;
    run(m_chord.keyboardLost(chordKeysDown()));
}

void X11GlobalHotkey::watchHeldOnWindow(bool watch)
{
    if (watch == m_watchingHeldOn || m_heldOn == m_root)
        return;
    // The server ends a grab whose window is unmapped or destroyed without telling its holder;
    // the window's own structure events tell.
    XErrorTrap trap(m_display);
    XSelectInput(m_display, m_heldOn, watch ? StructureNotifyMask : NoEventMask);
    m_watchingHeldOn = trap.sync() == Success && watch;
}

void X11GlobalHotkey::updateRawSelection()
{
    const bool releases = m_xinputOpcode >= 0 && m_chord.heldKey();
    const bool presses = m_xinputOpcode >= 0 && m_typeAheadOverrun;
    if (releases == m_watchingRawRelease && presses == m_watchingRawPress)
        return;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (releases)
        XISetMask(bits, XI_RawKeyRelease);
    if (presses)
        XISetMask(bits, XI_RawKeyPress);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    int error = Success;
    {
        XErrorTrap trap(m_display);
        XISelectEvents(m_display, m_root, &mask, 1);
        error = trap.sync();
    }
    readEventsLater();
    if (error == Success) {
        m_watchingRawRelease = releases;
        m_watchingRawPress = presses;
    }
}

void X11GlobalHotkey::readEventsLater()
{
    // A round trip may have read events that the socket will not announce again.
    if (XQLength(m_display) > 0)
        QMetaObject::invokeMethod(this, &X11GlobalHotkey::readEvents, Qt::QueuedConnection);
}

void X11GlobalHotkey::readEvents()
{
    while (m_display && XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        handleEvent(event);
    }
}

void X11GlobalHotkey::handleEvent(XEvent& event)
{
    switch (event.type) {
    case KeyPress:
        handlePress(event);
        break;
    case KeyRelease: {
        const int keycode = int(event.xkey.keycode);
        if (!m_chord.holdsKeyboard() && keycode != m_chord.heldKey())
            break;
        // Without detectable auto-repeat every repeat arrives as a release and a press
        // with the same time stamp.
        if (keycode == m_chord.heldKey() && !m_detectableAutoRepeat && XEventsQueued(m_display, QueuedAfterReading)) {
            XEvent next;
            XPeekEvent(m_display, &next);
            if (next.type == KeyPress && next.xkey.keycode == event.xkey.keycode && next.xkey.time == event.xkey.time) {
                XNextEvent(m_display, &next);
                break;
            }
        }
        run(m_chord.keyReleased(keycode, chordKeysDown()));
        break;
    }
    case UnmapNotify:
        if (m_watchingHeldOn && event.xunmap.window == m_heldOn)
            keyboardLost();
        break;
    case DestroyNotify:
        if (m_watchingHeldOn && event.xdestroywindow.window == m_heldOn)
            keyboardLost();
        break;
    case GenericEvent:
        if (event.xcookie.extension == m_xinputOpcode && XGetEventData(m_display, &event.xcookie)) {
            const int type = event.xcookie.evtype;
            const int keycode = static_cast<const XIRawEvent*>(event.xcookie.data)->detail;
            XFreeEventData(m_display, &event.xcookie);
            handleRawEvent(type, keycode);
        }
        break;
    default:
        break;
    }
}

void X11GlobalHotkey::handleRawEvent(int type, int keycode)
{
    if (type == XI_RawKeyRelease && m_watchingRawRelease)
        run(m_chord.rawKeyReleased(keycode));
    else if (type == XI_RawKeyPress && m_watchingRawPress)
        m_typeAheadLeaked = true;
}

void X11GlobalHotkey::handlePress(const XEvent& event)
{
    const unsigned int modifiers = ShiftMask | ControlMask | m_altMask | m_superMask;
    const int keycode = int(event.xkey.keycode);
    if (!m_grabbedKeycode || keycode != m_grabbedKeycode || (event.xkey.state & modifiers) != m_grabbedState) {
        // Any other key while the keyboard is held: nobody gets it, unless it is typed ahead.
        if (m_chord.holdsKeyboard())
            run(m_chord.otherKeyPressed(keycode, chordKeysDown()));
        return;
    }
    // A held keyboard reports on the window it is held on; a press reported on the root window
    // came through the passive grab, so the held one is gone (the server ends a grab whose window
    // goes away).
    const bool lost = m_chord.holdsKeyboard() && event.xkey.window != m_heldOn;
    if (lost)
        keyboardLost();
    // A press of the held key before its release was seen is its auto-repeat: the raw events
    // tell every release, whoever holds the keyboard. Without them a lost grab may have taken the
    // release elsewhere, and the press counts as a new one. A press of another combination than
    // the held one is always new.
    if (keycode == m_chord.heldKey() && (m_watchingRawRelease || !lost))
        return;
    m_chord.setChord(m_grabbedKeycode, m_modifierKeys);
    run(m_chord.combinationPressed());
}

QSet<int> X11GlobalHotkey::chordKeysDown() const
{
    std::array<char, 32> keys{};
    XQueryKeymap(m_display, keys.data());
    QSet<int> down;
    const auto check = [&](int code) {
        if (code > 0 && code < 256 && (keys[code / 8] & (1 << (code % 8))))
            down.insert(code);
    };
    for (int code : m_chord.keys())
        check(code);
    return down;
}

void X11GlobalHotkey::run(const QList<ChordGrab::Step>& steps)
{
    for (ChordGrab::Step step : steps) {
        switch (step) {
        case ChordGrab::Step::holdKeyboard:
            holdKeyboard();
            // Keys that went up before the grab was ours sent their releases elsewhere.
            run(m_chord.keysChanged(chordKeysDown()));
            break;
        case ChordGrab::Step::releaseKeyboard:
            releaseKeyboard();
            // Handed to the keys synthesized right now: taken back once the event loop runs.
            if (m_chord.isHandedBack())
                QMetaObject::invokeMethod(this, &X11GlobalHotkey::takeKeyboardBack, Qt::QueuedConnection);
            break;
        case ChordGrab::Step::watchRawRelease:
            updateRawSelection();
            break;
        case ChordGrab::Step::reportPress:
            emit pressed();
            break;
        case ChordGrab::Step::reportRelease:
            finishPress();
            break;
        case ChordGrab::Step::startTypeAhead:
            m_typeAheadOverrun = false;
            m_typeAheadLimit.start(typeAheadLimitMs);
            break;
        case ChordGrab::Step::replayTypedKeys:
            replayTypedKeys();
            break;
        }
    }
}

void X11GlobalHotkey::holdKeyboard()
{
    // The press's own grab ends with its key; an active grab by the same client takes its place
    // without a gap. Held on the focused window, the grab hands that window its focus back (a
    // grab elsewhere takes it away), so its toolkit keeps the focused field focused meanwhile.
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    XErrorTrap trap(m_display);
    m_heldOn = m_root;
    if (focus != None && focus != PointerRoot) {
        // A window that is gone by now answers with an error, which Xlib reports as success.
        const int status = XGrabKeyboard(m_display, focus, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        if (trap.sync() == Success && status == GrabSuccess)
            m_heldOn = focus;
    }
    if (m_heldOn == m_root)
        XGrabKeyboard(m_display, m_root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    trap.sync();
    watchHeldOnWindow(true);
    // The held key's repeats come here again, not to the window.
    m_autoRepeat.switchOn();
    readEventsLater();
}

void X11GlobalHotkey::releaseKeyboard()
{
    // Synchronously, so that keys synthesized next find the keyboard free.
    watchHeldOnWindow(false);
    XUngrabKeyboard(m_display, CurrentTime);
    if (m_chord.heldKey() && m_chord.isHandedBack())
        m_autoRepeat.switchOff(m_chord.heldKey());
    XSync(m_display, False);
    readEventsLater();
}

void X11GlobalHotkey::finishPress()
{
    m_autoRepeat.switchOn();
    updateRawSelection();
    emit released();
}
