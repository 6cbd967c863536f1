#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class GlobalHotkey;

// The one system-wide key combination that starts and stops dictation. It keeps the combination
// (a macOS virtual key code and a Carbon modifier mask, the stored form) in the user-defaults
// store, registers it with the desktop and turns the desktop's pressed and released events into
// two callbacks, run on a later turn of the main event loop. Main thread only.
class HotkeyManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(quint32 currentKeyCode READ currentKeyCode NOTIFY currentKeyCodeChanged)
    Q_PROPERTY(quint32 currentModifiers READ currentModifiers NOTIFY currentModifiersChanged)
    Q_PROPERTY(QString hotkeyDisplayString READ hotkeyDisplayString NOTIFY hotkeyDisplayStringChanged)
    Q_PROPERTY(bool isPaused READ isPaused WRITE setPaused NOTIFY isPausedChanged)
    Q_PROPERTY(bool isHotkeyPressed READ isHotkeyPressed NOTIFY isHotkeyPressedChanged)

public:
    static constexpr quint32 defaultKeyCode = 49;      // Space
    static constexpr quint32 defaultModifiers = 2048;  // option

    // The process-wide instance, created on first use on the desktop's hotkey.
    static HotkeyManager& shared();
    // Installs the instance that shared() returns (tests install one on a fake); not owned.
    static void setShared(HotkeyManager* manager);

    // Reads the stored combination (without writing it back). Takes ownership of the backend.
    // The app uses shared(); tests make their own.
    explicit HotkeyManager(std::unique_ptr<GlobalHotkey> backend, QObject* parent = nullptr);
    ~HotkeyManager() override;

    quint32 currentKeyCode() const { return m_currentKeyCode; }
    quint32 currentModifiers() const { return m_currentModifiers; }
    QString hotkeyDisplayString() const;

    bool isPaused() const { return m_isPaused; }
    void setPaused(bool paused);
    bool isHotkeyPressed() const { return m_isHotkeyPressed; }

    void setOnHotkeyPressed(std::function<void()> callback) { m_onHotkeyPressed = std::move(callback); }
    void setOnHotkeyReleased(std::function<void()> callback) { m_onHotkeyReleased = std::move(callback); }

    // What registerHotkey() achieved, for telling the user.
    struct Registration {
        // The display text of the combination that could not be registered; empty on success.
        QString unavailable;
        // The default combination's text when it was registered in its place for this run
        // (and became the current one, not stored); empty otherwise.
        QString fallback;
        // The default combination's text when it could not be registered either.
        QString fallbackUnavailable;
    };

    // (Re)registers the current combination. When the desktop refuses it, the default
    // combination is registered in its place for this run, if it differs and can be.
    Registration registerHotkey();
    Q_INVOKABLE void unregisterHotkey();
    // Stores a new combination and registers it. A combination that cannot be registered is
    // not kept: the previous one is registered again and stays stored and shown.
    Q_INVOKABLE void updateHotkey(quint32 keyCode, quint32 modifiers);
    // Removes the registration, stops listening to the desktop, lets go of a press still held
    // (no release follows for it) and clears both callbacks.
    void cleanup();

    // Type-ahead at the end of a dictation: keys typed from the release on wait until the
    // dictated text is in (see GlobalHotkey::armTypeAhead).
    void armTypeAhead();
    void releaseTypeAhead();
    bool typeAheadLeaked() const;

    // The backend, for the text-insertion side (see GlobalHotkey::releaseKeyboardGrab).
    GlobalHotkey& backend() const { return *m_backend; }

    // Display text of a combination the way Linux desktops write it, e.g. "Alt+Space" or
    // "Ctrl+Shift+K": the modifiers in the order Ctrl, Alt, Shift, Super, then the key, joined by
    // "+"; key code 0 gives the modifiers alone. Modifiers up to 10000 are a Carbon mask, larger
    // values the modifier flags of a keyboard event.
    static QString string(quint32 keyCode, quint32 modifiers);
    // The Carbon mask of a keyboard event's modifier flags.
    static quint32 nsEventToCarbonModifiers(quint32 flags);

signals:
    void currentKeyCodeChanged();
    void currentModifiersChanged();
    void hotkeyDisplayStringChanged();
    void isPausedChanged();
    void isHotkeyPressedChanged();

private:
    static QString keyString(quint32 keyCode);

    void setCurrentKeyCode(quint32 keyCode);
    void setCurrentModifiers(quint32 modifiers);
    void setHotkeyPressed(bool pressed);
    bool tryRegister(quint32 keyCode, quint32 modifiers);
    void installHandlers();
    void handleHotkeyEvent();
    void handleHotkeyRelease();

    GlobalHotkey* m_backend;   // child
    bool m_handlersInstalled = false;
    bool m_isRegistered = false;
    bool m_isHotkeyPressed = false;
    bool m_isPaused = false;
    std::function<void()> m_onHotkeyPressed;
    std::function<void()> m_onHotkeyReleased;
    quint32 m_currentKeyCode = defaultKeyCode;
    quint32 m_currentModifiers = defaultModifiers;
};
