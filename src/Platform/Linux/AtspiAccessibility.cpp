#include "AtspiAccessibility.h"

#include "AtspiElement.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#pragma push_macro("signals")
#undef signals
#include <atspi/atspi.h>
#pragma pop_macro("signals")

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {
const QString busService = QStringLiteral("org.a11y.Bus");
const QString busPath = QStringLiteral("/org/a11y/bus");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int busTimeoutMs = 1000;
// Bounds the search of one application: enough for any real window, little time for a huge tree.
constexpr int searchBudget = 4000;
constexpr int searchDepth = 64;

class Unref {
public:
    explicit Unref(gpointer object) : m_object(object) {}
    ~Unref()
    {
        if (m_object)
            g_object_unref(m_object);
    }
    Unref(const Unref&) = delete;
    Unref& operator=(const Unref&) = delete;

private:
    gpointer m_object;
};

bool hasState(AtspiAccessible* accessible, AtspiStateType state)
{
    AtspiStateSet* set = atspi_accessible_get_state_set(accessible);
    if (!set)
        return false;
    Unref unref(set);
    return atspi_state_set_contains(set, state);
}

// A focused, showing node under node (a new reference), or null.
AtspiAccessible* findFocused(AtspiAccessible* node, int depth, int& budget)
{
    if (--budget < 0 || depth > searchDepth)
        return nullptr;
    if (hasState(node, ATSPI_STATE_FOCUSED))
        return static_cast<AtspiAccessible*>(g_object_ref(node));
    // Hidden parts hold no focus, and long lists and tables manage their own items.
    if (depth > 0 && (!hasState(node, ATSPI_STATE_SHOWING)
                      || hasState(node, ATSPI_STATE_MANAGES_DESCENDANTS)))
        return nullptr;
    const int count = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        if (!child)
            continue;
        Unref unref(child);
        if (AtspiAccessible* found = findFocused(child, depth + 1, budget))
            return found;
    }
    return nullptr;
}

int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// An X property of one 32-bit value, if the window has it.
std::optional<unsigned long> cardinalProperty(Display* display, Window window, Atom property, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, 1, False, type, &actualType, &format,
        &items, &remaining, &data);
    std::optional<unsigned long> value;
    if (status == Success && data && format == 32 && items == 1)
        value = *reinterpret_cast<unsigned long*>(data);
    if (data)
        XFree(data);
    return value;
}

// While it lives, X errors of this connection mean "no answer", not a crash: a window may vanish
// between two requests.
class XErrorsIgnored {
public:
    explicit XErrorsIgnored(Display* display)
        : m_display(display)
    {
        XSync(m_display, False);
        m_previous = XSetErrorHandler(ignoreXError);
    }
    ~XErrorsIgnored()
    {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    XErrorsIgnored(const XErrorsIgnored&) = delete;
    XErrorsIgnored& operator=(const XErrorsIgnored&) = delete;

private:
    Display* m_display;
    int (*m_previous)(Display*, XErrorEvent*) = nullptr;
};

// The window with the keyboard focus (the window manager's active window, else the X input focus)
// and its ancestors below the root, the focused one first: the focus may rest on a child window,
// while the owner's id and class sit on the top-level one. reachedTop tells whether the last one
// is a top-level window. Call it with X errors ignored.
QList<Window> focusedWindowAndAncestors(Display* display, bool* reachedTop = nullptr)
{
    const Window root = DefaultRootWindow(display);
    Window window = cardinalProperty(display, root, XInternAtom(display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW)
                        .value_or(0);
    if (window == 0) {
        int revert = 0;
        XGetInputFocus(display, &window, &revert);
        if (window == PointerRoot)
            window = 0;
    }
    QList<Window> chain;
    bool top = false;
    for (int level = 0; window != 0 && window != root && level < 32; ++level) {
        chain.append(window);
        Window parent = 0;
        Window rootReturn = 0;
        Window* children = nullptr;
        unsigned int childCount = 0;
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &childCount))
            break;
        if (children)
            XFree(children);
        if (parent == root) {
            top = true;
            break;
        }
        window = parent;
    }
    if (reachedTop)
        *reachedTop = top;
    return chain;
}
} // namespace

AtspiAccessibility::AtspiAccessibility() = default;

AtspiAccessibility::~AtspiAccessibility()
{
    if (m_display)
        XCloseDisplay(m_display);
}

bool AtspiAccessibility::isProcessTrusted() const
{
    QDBusMessage call = QDBusMessage::createMethodCall(busService, busPath, propertiesInterface, "Get");
    call << statusInterface << QStringLiteral("IsEnabled");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, busTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

void AtspiAccessibility::requestTrust()
{
    QDBusMessage call = QDBusMessage::createMethodCall(busService, busPath, propertiesInterface, "Set");
    call << statusInterface << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
    QDBusConnection::sessionBus().call(call, QDBus::Block, busTimeoutMs);
}

AccessibilityElementPtr AtspiAccessibility::focusedElement()
{
    if (!isProcessTrusted() || !ensureConnected())
        return nullptr;
    const std::optional<qint64> frontmost = frontmostApplicationPid();
    if (frontmost == QCoreApplication::applicationPid())
        return nullptr;
    if (frontmost) {
        if (AtspiAccessible* app = application(*frontmost)) {
            Unref unref(app);
            return focusedIn(app, false);
        }
    }
    // No window is known to be active: take the focused element of an active window anywhere.
    AtspiAccessible* desktop = atspi_get_desktop(0);
    Unref unrefDesktop(desktop);
    const int count = atspi_accessible_get_child_count(desktop, nullptr);
    for (int i = 0; i < count; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!app)
            continue;
        Unref unref(app);
        if (atspi_accessible_get_process_id(app, nullptr) == QCoreApplication::applicationPid())
            continue;
        if (AccessibilityElementPtr element = focusedIn(app, true))
            return element;
    }
    return nullptr;
}

bool AtspiAccessibility::ensureDisplay() const
{
    if (!m_display) {
        auto* self = const_cast<AtspiAccessibility*>(this);
        self->m_display = XOpenDisplay(nullptr);
    }
    return m_display != nullptr;
}

std::optional<qint64> AtspiAccessibility::frontmostApplicationPid() const
{
    if (!ensureDisplay())
        return std::nullopt;
    const XErrorsIgnored errorsIgnored(m_display);
    const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
    for (const Window window : focusedWindowAndAncestors(m_display)) {
        if (const auto value = cardinalProperty(m_display, window, pidAtom, XA_CARDINAL))
            return qint64(*value);
    }
    return std::nullopt;
}

std::optional<quint64> AtspiAccessibility::focusedWindow() const
{
    if (!ensureDisplay())
        return std::nullopt;
    const XErrorsIgnored errorsIgnored(m_display);
    bool reachedTop = false;
    const QList<Window> chain = focusedWindowAndAncestors(m_display, &reachedTop);
    if (!reachedTop)
        return std::nullopt;
    return quint64(chain.last());
}

AccessibilityElementPtr AtspiAccessibility::focusedElementOfApplication(qint64 pid)
{
    if (pid == QCoreApplication::applicationPid() || !isProcessTrusted() || !ensureConnected())
        return nullptr;
    AtspiAccessible* app = application(pid);
    if (!app)
        return nullptr;
    Unref unref(app);
    return focusedIn(app, false);
}

bool AtspiAccessibility::ensureConnected()
{
    if (!m_connected)
        m_connected = atspi_init() >= 0;
    return m_connected;
}

AtspiAccessible* AtspiAccessibility::application(qint64 pid) const
{
    AtspiAccessible* desktop = atspi_get_desktop(0);
    Unref unref(desktop);
    const int count = atspi_accessible_get_child_count(desktop, nullptr);
    for (int i = 0; i < count; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!app)
            continue;
        if (atspi_accessible_get_process_id(app, nullptr) == pid)
            return app;
        g_object_unref(app);
    }
    return nullptr;
}

AccessibilityElementPtr AtspiAccessibility::focusedIn(AtspiAccessible* application, bool activeWindowsOnly) const
{
    // States change with every keystroke in the application: drop what was cached of it before.
    // (Turning the cache off instead makes libatspi call out from inside its own event dispatch,
    // which deadlocks.)
    atspi_accessible_clear_cache(application);
    int budget = searchBudget;
    const int count = atspi_accessible_get_child_count(application, nullptr);
    // Active windows first: an inactive one may still mark the field that had its focus.
    for (bool active : {true, false}) {
        if (!active && activeWindowsOnly)
            break;
        for (int i = 0; i < count; ++i) {
            AtspiAccessible* window = atspi_accessible_get_child_at_index(application, i, nullptr);
            if (!window)
                continue;
            Unref unref(window);
            if (hasState(window, ATSPI_STATE_ACTIVE) != active)
                continue;
            if (AtspiAccessible* found = findFocused(window, 1, budget)) {
                auto element = std::make_shared<AtspiElement>(found);
                g_object_unref(found);
                return element;
            }
        }
    }
    return nullptr;
}

QStringList AtspiAccessibility::frontmostWindowClass() const
{
    if (!ensureDisplay())
        return {};
    const XErrorsIgnored errorsIgnored(m_display);
    for (const Window window : focusedWindowAndAncestors(m_display)) {
        XClassHint hint{nullptr, nullptr};
        if (!XGetClassHint(m_display, window, &hint))
            continue;
        const QStringList windowClass{QString::fromLocal8Bit(hint.res_name ? hint.res_name : ""),
                                      QString::fromLocal8Bit(hint.res_class ? hint.res_class : "")};
        if (hint.res_name)
            XFree(hint.res_name);
        if (hint.res_class)
            XFree(hint.res_class);
        return windowClass;
    }
    return {};
}
