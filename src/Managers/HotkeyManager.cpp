#include "HotkeyManager.h"

#include "Platform/GlobalHotkey.h"
#include "Platform/Platform.h"
#include "Platform/UserDefaults.h"
#include "Support/Log.h"

#include <QVariant>
#include <QStringList>

#include <limits>
#include <optional>

namespace {
const QString kHotkeyKeyCode = QStringLiteral("ParlovaHotkeyKeyCode");
const QString kHotkeyModifiers = QStringLiteral("ParlovaHotkeyModifiers");

HotkeyManager* installedShared = nullptr;

// Carbon masks and the event modifier flags they stand for, with the names Linux keyboards and
// desktops give them, in the order the desktops' shortcut settings show them.
struct Modifier {
    quint32 carbon;
    quint32 eventFlag;
    const char16_t* name;
};
constexpr Modifier modifiers[] = {
    {0x1000, 0x40000, u"Ctrl"},    // control
    {0x800, 0x80000, u"Alt"},      // option
    {0x200, 0x20000, u"Shift"},    // shift
    {0x100, 0x100000, u"Super"},   // command
};

// The bits a stored modifier mask may hold: command, shift, option and control.
constexpr quint32 modifierBits = 0x100 | 0x200 | 0x800 | 0x1000;

// A stored value as an unsigned 32-bit one: 0 when the key is absent, none when it holds
// something else than a whole number in that range.
std::optional<quint32> storedValue(const QString& key)
{
    const QVariant stored = UserDefaults::standard().object(key);
    switch (stored.typeId()) {
    case QMetaType::UnknownType:
        return 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        break;
    case QMetaType::Double:
        if (stored.toDouble() != double(stored.toLongLong()))
            return std::nullopt;
        break;
    default:
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = stored.toLongLong(&ok);
    if (!ok || value < 0 || value > qint64(std::numeric_limits<quint32>::max()))
        return std::nullopt;
    return quint32(value);
}
} // namespace

HotkeyManager& HotkeyManager::shared()
{
    if (!installedShared)
        installedShared = new HotkeyManager(createGlobalHotkey());
    return *installedShared;
}

void HotkeyManager::setShared(HotkeyManager* manager)
{
    installedShared = manager;
}

HotkeyManager::HotkeyManager(std::unique_ptr<GlobalHotkey> backend, QObject* parent)
    : QObject(parent)
    , m_backend(backend.release())
{
    m_backend->setParent(this);
    // A damaged combination is not taken apart: a key code or a mask that the app cannot have
    // written leaves the default, rather than grabbing the key without its modifiers.
    const std::optional<quint32> keyCode = storedValue(kHotkeyKeyCode);
    const std::optional<quint32> modifiers = storedValue(kHotkeyModifiers);
    if (keyCode && *keyCode != 0 && modifiers && (*modifiers & ~modifierBits) == 0) {
        m_currentKeyCode = *keyCode;
        m_currentModifiers = *modifiers;
    }
}

HotkeyManager::~HotkeyManager()
{
    cleanup();
    if (installedShared == this)
        installedShared = nullptr;
}

QString HotkeyManager::hotkeyDisplayString() const
{
    return string(m_currentKeyCode, m_currentModifiers);
}

void HotkeyManager::setPaused(bool paused)
{
    if (m_isPaused == paused)
        return;
    m_isPaused = paused;
    emit isPausedChanged();
}

void HotkeyManager::setCurrentKeyCode(quint32 keyCode)
{
    const bool changed = m_currentKeyCode != keyCode;
    m_currentKeyCode = keyCode;
    UserDefaults::standard().setInteger(kHotkeyKeyCode, qint64(keyCode));
    if (changed) {
        emit currentKeyCodeChanged();
        emit hotkeyDisplayStringChanged();
    }
}

void HotkeyManager::setCurrentModifiers(quint32 modifiers)
{
    const bool changed = m_currentModifiers != modifiers;
    m_currentModifiers = modifiers;
    UserDefaults::standard().setInteger(kHotkeyModifiers, qint64(modifiers));
    if (changed) {
        emit currentModifiersChanged();
        emit hotkeyDisplayStringChanged();
    }
}

void HotkeyManager::setHotkeyPressed(bool pressed)
{
    if (m_isHotkeyPressed == pressed)
        return;
    m_isHotkeyPressed = pressed;
    emit isHotkeyPressedChanged();
}

void HotkeyManager::installHandlers()
{
    if (m_handlersInstalled)
        return;
    connect(m_backend, &GlobalHotkey::pressed, this, &HotkeyManager::handleHotkeyEvent);
    connect(m_backend, &GlobalHotkey::released, this, &HotkeyManager::handleHotkeyRelease);
    m_handlersInstalled = true;
}

bool HotkeyManager::tryRegister(quint32 keyCode, quint32 modifiers)
{
    const int status = m_backend->registerHotkey(keyCode, modifiers);
    m_isRegistered = status == GlobalHotkey::registered;
    if (!m_isRegistered)
        logLine(QStringLiteral("[HotkeyManager] Failed to register hotkey: %1").arg(status));
    else
        logLine(QStringLiteral("[HotkeyManager] Registered hotkey: %1").arg(string(keyCode, modifiers)));
    return m_isRegistered;
}

HotkeyManager::Registration HotkeyManager::registerHotkey()
{
    unregisterHotkey();
    installHandlers();
    if (tryRegister(m_currentKeyCode, m_currentModifiers))
        return {};

    Registration registration;
    registration.unavailable = hotkeyDisplayString();
    if (m_currentKeyCode != defaultKeyCode || m_currentModifiers != defaultModifiers) {
        if (tryRegister(defaultKeyCode, defaultModifiers)) {
            // For this run only: the stored combination is tried again at the next launch.
            const bool keyChanged = m_currentKeyCode != defaultKeyCode;
            const bool modifiersChanged = m_currentModifiers != defaultModifiers;
            m_currentKeyCode = defaultKeyCode;
            m_currentModifiers = defaultModifiers;
            if (keyChanged)
                emit currentKeyCodeChanged();
            if (modifiersChanged)
                emit currentModifiersChanged();
            emit hotkeyDisplayStringChanged();
            registration.fallback = hotkeyDisplayString();
        } else {
            registration.fallbackUnavailable = string(defaultKeyCode, defaultModifiers);
        }
    }
    return registration;
}

void HotkeyManager::unregisterHotkey()
{
    if (!m_isRegistered)
        return;
    m_backend->unregisterHotkey();
    m_isRegistered = false;
}

void HotkeyManager::updateHotkey(quint32 keyCode, quint32 modifiers)
{
    unregisterHotkey();
    installHandlers();
    if (tryRegister(keyCode, modifiers)) {
        setCurrentKeyCode(keyCode);
        setCurrentModifiers(modifiers);
    } else {
        // Keep the combination that worked rather than one that does nothing.
        tryRegister(m_currentKeyCode, m_currentModifiers);
    }
    logLine(QStringLiteral("[HotkeyManager] Updated hotkey to: %1").arg(hotkeyDisplayString()));
}

void HotkeyManager::cleanup()
{
    unregisterHotkey();
    // A key still held now would otherwise keep what its press changed on the desktop.
    m_backend->abandonPress();
    if (m_handlersInstalled) {
        disconnect(m_backend, nullptr, this, nullptr);
        m_handlersInstalled = false;
    }
    m_onHotkeyPressed = nullptr;
    m_onHotkeyReleased = nullptr;
}

void HotkeyManager::armTypeAhead()
{
    m_backend->armTypeAhead();
}

void HotkeyManager::releaseTypeAhead()
{
    m_backend->releaseTypeAhead();
}

bool HotkeyManager::typeAheadLeaked() const
{
    return m_backend->typeAheadLeaked();
}

void HotkeyManager::handleHotkeyEvent()
{
    if (m_isPaused)
        return;
    QMetaObject::invokeMethod(this, [this] {
        setHotkeyPressed(true);
        if (m_onHotkeyPressed) {
            const std::function<void()> callback = m_onHotkeyPressed;
            callback();
        }
    }, Qt::QueuedConnection);
}

void HotkeyManager::handleHotkeyRelease()
{
    QMetaObject::invokeMethod(this, [this] {
        setHotkeyPressed(false);
        if (m_onHotkeyReleased) {
            const std::function<void()> callback = m_onHotkeyReleased;
            callback();
        }
    }, Qt::QueuedConnection);
}

QString HotkeyManager::string(quint32 keyCode, quint32 modifiers)
{
    const bool carbonMask = modifiers <= 10000;
    QStringList parts;
    for (const Modifier& modifier : ::modifiers) {
        if (modifiers & (carbonMask ? modifier.carbon : modifier.eventFlag))
            parts.append(QString::fromUtf16(modifier.name));
    }
    if (keyCode != 0) {
        switch (keyCode) {
        case 36:
            parts.append(QStringLiteral("Return"));
            break;
        case 48:
            parts.append(QStringLiteral("Tab"));
            break;
        case 49:
            parts.append(QStringLiteral("Space"));
            break;
        case 53:
            parts.append(QStringLiteral("Esc"));
            break;
        default:
            parts.append(keyString(keyCode));
        }
    }
    return parts.join(QLatin1Char('+'));
}

quint32 HotkeyManager::nsEventToCarbonModifiers(quint32 flags)
{
    quint32 mask = 0;
    for (const Modifier& modifier : modifiers) {
        if (flags & modifier.eventFlag)
            mask |= modifier.carbon;
    }
    return mask;
}

QString HotkeyManager::keyString(quint32 keyCode)
{
    switch (keyCode) {
    case 1: return QStringLiteral("S");
    case 2: return QStringLiteral("D");
    case 3: return QStringLiteral("F");
    case 4: return QStringLiteral("H");
    case 5: return QStringLiteral("G");
    case 6: return QStringLiteral("Z");
    case 7: return QStringLiteral("X");
    case 8: return QStringLiteral("C");
    case 9: return QStringLiteral("V");
    case 11: return QStringLiteral("B");
    case 12: return QStringLiteral("Q");
    case 13: return QStringLiteral("W");
    case 14: return QStringLiteral("E");
    case 15: return QStringLiteral("R");
    case 16: return QStringLiteral("Y");
    case 17: return QStringLiteral("T");
    case 18: return QStringLiteral("1");
    case 19: return QStringLiteral("2");
    case 20: return QStringLiteral("3");
    case 21: return QStringLiteral("4");
    case 22: return QStringLiteral("6");
    case 23: return QStringLiteral("5");
    case 24: return QStringLiteral("=");
    case 25: return QStringLiteral("9");
    case 26: return QStringLiteral("7");
    case 27: return QStringLiteral("-");
    case 28: return QStringLiteral("8");
    case 29: return QStringLiteral("0");
    case 30: return QStringLiteral("]");
    case 31: return QStringLiteral("O");
    case 32: return QStringLiteral("U");
    case 33: return QStringLiteral("[");
    case 34: return QStringLiteral("I");
    case 35: return QStringLiteral("P");
    case 37: return QStringLiteral("L");
    case 38: return QStringLiteral("J");
    case 39: return QStringLiteral("'");
    case 40: return QStringLiteral("K");
    case 41: return QStringLiteral(";");
    case 42: return QStringLiteral("\\");
    case 43: return QStringLiteral(",");
    case 44: return QStringLiteral("/");
    case 45: return QStringLiteral("N");
    case 46: return QStringLiteral("M");
    case 47: return QStringLiteral(".");
    case 50: return QStringLiteral("`");
    case 51: return QStringLiteral("⌫");
    case 117: return QStringLiteral("⌦");
    case 122: return QStringLiteral("F1");
    case 120: return QStringLiteral("F2");
    case 99: return QStringLiteral("F3");
    case 118: return QStringLiteral("F4");
    case 96: return QStringLiteral("F5");
    case 97: return QStringLiteral("F6");
    case 98: return QStringLiteral("F7");
    case 100: return QStringLiteral("F8");
    case 101: return QStringLiteral("F9");
    case 109: return QStringLiteral("F10");
    case 103: return QStringLiteral("F11");
    case 111: return QStringLiteral("F12");
    case 115: return QStringLiteral("Home");
    case 119: return QStringLiteral("End");
    case 116: return QStringLiteral("PgUp");
    case 121: return QStringLiteral("PgDn");
    case 123: return QStringLiteral("←");
    case 124: return QStringLiteral("→");
    case 125: return QStringLiteral("↓");
    case 126: return QStringLiteral("↑");
    default: return QStringLiteral("?");
    }
}
