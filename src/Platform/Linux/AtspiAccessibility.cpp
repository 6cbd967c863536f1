#include "AtspiAccessibility.h"

#include "AtspiElement.h"
#include "FocusSearch.h"
#include "XErrorTrap.h"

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

// An AT-SPI object as the focus search sees it.
class AtspiNode : public AccessibleNode {
public:
    // Takes over the reference.
    explicit AtspiNode(AtspiAccessible* accessible) : m_accessible(accessible) {}
    ~AtspiNode() override { g_object_unref(m_accessible); }
    AtspiNode(const AtspiNode&) = delete;
    AtspiNode& operator=(const AtspiNode&) = delete;

    AtspiAccessible* accessible() const { return m_accessible; }

    States states() const override
    {
        States states;
        AtspiStateSet* set = atspi_accessible_get_state_set(m_accessible);
        if (!set)
            return states;
        Unref unref(set);
        states.focused = atspi_state_set_contains(set, ATSPI_STATE_FOCUSED);
        states.editable = atspi_state_set_contains(set, ATSPI_STATE_EDITABLE);
        states.showing = atspi_state_set_contains(set, ATSPI_STATE_SHOWING);
        states.active = atspi_state_set_contains(set, ATSPI_STATE_ACTIVE);
        states.managesDescendants = atspi_state_set_contains(set, ATSPI_STATE_MANAGES_DESCENDANTS);
        return states;
    }

    bool isMenu() const override
    {
        const AtspiRole role = atspi_accessible_get_role(m_accessible, nullptr);
        return role == ATSPI_ROLE_MENU_BAR || role == ATSPI_ROLE_MENU;
    }

    int childCount() const override { return atspi_accessible_get_child_count(m_accessible, nullptr); }

    std::unique_ptr<AccessibleNode> child(int index) const override
    {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(m_accessible, index, nullptr);
        if (!child)
            return nullptr;
        return std::make_unique<AtspiNode>(child);
    }

private:
    AtspiAccessible* m_accessible;
};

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

// The window with the keyboard focus (the window manager's active window, else the X input focus)
// and its ancestors below the root, the focused one first: the focus may rest on a child window,
// while the owner's id and class sit on the top-level one. reachedTop tells whether the last one
// is a top-level window. Call it with X errors trapped: a window may vanish between two requests,
// and its errors then mean "no answer".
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
            return focusedIn(app, false, FocusSearch::Limits{});
        }
    }
    // No window is known to be active: take the focused element of an active window anywhere,
    // all applications together within the time of one search.
    const QDeadlineTimer deadline = FocusSearch::Limits{}.deadline;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    Unref unrefDesktop(desktop);
    const int count = atspi_accessible_get_child_count(desktop, nullptr);
    for (int i = 0; i < count && !deadline.hasExpired(); ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!app)
            continue;
        Unref unref(app);
        if (atspi_accessible_get_process_id(app, nullptr) == QCoreApplication::applicationPid())
            continue;
        FocusSearch::Limits limits;
        limits.deadline = deadline;
        if (AccessibilityElementPtr element = focusedIn(app, true, limits))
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
    const XErrorTrap windowsMayVanish(m_display);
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
    const XErrorTrap windowsMayVanish(m_display);
    bool reachedTop = false;
    const QList<Window> chain = focusedWindowAndAncestors(m_display, &reachedTop);
    if (!reachedTop)
        return std::nullopt;
    return quint64(chain.last());
}

bool AtspiAccessibility::isKeyboardFocusNowhere() const
{
    if (!ensureDisplay())
        return false;
    const XErrorTrap windowsMayVanish(m_display);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    if (focus == None)
        return true;
    const Window root = DefaultRootWindow(m_display);
    if (focus != PointerRoot && focus != root)
        return false;
    // Keys then go to the window under the pointer.
    Window rootReturn = None;
    Window child = None;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(m_display, root, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask))
        return false;
    return child == None;
}

AccessibilityElementPtr AtspiAccessibility::focusedElementOfApplication(qint64 pid)
{
    if (pid == QCoreApplication::applicationPid() || !isProcessTrusted() || !ensureConnected())
        return nullptr;
    AtspiAccessible* app = application(pid);
    if (!app)
        return nullptr;
    Unref unref(app);
    return focusedIn(app, false, FocusSearch::Limits{});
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

AccessibilityElementPtr AtspiAccessibility::focusedIn(AtspiAccessible* application, bool activeWindowsOnly,
    const FocusSearch::Limits& limits) const
{
    // States change with every keystroke in the application: drop what was cached of it before.
    // (Turning the cache off instead makes libatspi call out from inside its own event dispatch,
    // which deadlocks.)
    atspi_accessible_clear_cache(application);
    const AtspiNode node(static_cast<AtspiAccessible*>(g_object_ref(application)));
    const std::unique_ptr<AccessibleNode> found = FocusSearch::inApplication(node, activeWindowsOnly, limits);
    if (!found)
        return nullptr;
    return std::make_shared<AtspiElement>(static_cast<const AtspiNode&>(*found).accessible());
}

QStringList AtspiAccessibility::frontmostWindowClass() const
{
    if (!ensureDisplay())
        return {};
    const XErrorTrap windowsMayVanish(m_display);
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
