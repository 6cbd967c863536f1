// The real app on the headless desktop: the panel's "Settings..." opens the settings window, whose
// hotkey field records a new combination from real key presses; the new hotkey is stored and
// starts a dictation from anywhere, and the old one no longer does.
#include "TestMain.h"
#include "TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QTest>

#include <optional>

#include "AppProcess.h"
#include "DesktopTools.h"

namespace {

// The stored value of a key in the app's settings file (typed JSON: {"int": 40} and the like).
QJsonValue storedValue(const QString& settingsFile, const QString& key)
{
    QFile file(settingsFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject entry = QJsonDocument::fromJson(file.readAll()).object().value(key).toObject();
    return entry.isEmpty() ? QJsonValue() : *entry.begin();
}

} // namespace

class TestSettingsWindow : public QObject {
    Q_OBJECT

private slots:
    void theHotkeyFieldRecordsANewGlobalHotkey();
};

void TestSettingsWindow::theHotkeyFieldRecordsANewGlobalHotkey()
{
    AppProcess app;
    app.setSetting("parlova.hasCompletedOnboarding", true);
    app.setSetting("parlova.recordingMode", "Toggle");
    app.setSetting("parlova.requireTextFieldFocus", false);
    // The default preset, Medium, runs the engine's "small" model.
    QVERIFY(app.addModel(testModelsDir() + "/hello-en.bin", "ggml-small.bin"));
    QVERIFY(app.start(PARLOVA_APP_BINARY));
    QVERIFY(app.waitForLine("[HotkeyManager] Registered hotkey: Alt+Space") >= 0);
    QVERIFY(app.waitForLine("[WhisperContext] Model loaded: ", 0, hangGuardMs) >= 0);
    const qint64 pid = app.pid();

    const auto icon = waitForWindow(pid, "Parlova", [](QRect r) { return r.width() <= 64 && r.height() <= 64; });
    QVERIFY2(icon, "no tray icon");
    click(icon->center());
    const auto panel = waitForWindow(pid, "Parlova", [](QRect r) { return r.width() == 280; });
    QVERIFY2(panel, "no panel after a click on the icon");
    // "Settings..." sits at the panel's bottom edge, left of "Quit". The panel's first frame may take
    // a while on a busy machine, and a click before it is lost: click until the window comes.
    const auto isSettings = [](QRect r) { return r.width() == 500; };
    std::optional<QRect> settings;
    for (int attempt = 0; attempt < 5 && !settings; ++attempt) {
        QTest::qWait(1000);
        click({panel->left() + 196, panel->bottom() - 19});
        settings = waitForWindow(pid, "Parlova Settings", isSettings, 3000);
    }
    QVERIFY2(settings, "no settings window after a click on Settings...");
    QTest::qWait(1500); // the window's first frame

    // The hotkey field at the end of the General tab's first row.
    const qsizetype from = app.lines().size();
    bool recorded = false;
    for (int attempt = 0; attempt < 3 && !recorded; ++attempt) {
        click({settings->left() + 417, settings->top() + 119});
        QTest::qWait(300);
        run("xdotool", {"key", "ctrl+shift+k"});
        recorded = app.waitForLine("[HotkeyManager] Registered hotkey: Ctrl+Shift+K", from, 3000) >= 0;
    }
    QVERIFY2(recorded, qPrintable(app.lines().join('\n')));
    QVERIFY(app.waitForLine("[HotkeyManager] Updated hotkey to: Ctrl+Shift+K", from) >= 0);

    // Stored as the virtual key code of K and the control and shift modifier bits.
    const QString settingsFile = app.settingsFile();
    QCOMPARE(storedValue(settingsFile, "ParlovaHotkeyKeyCode").toInt(), 40);
    QCOMPARE(storedValue(settingsFile, "ParlovaHotkeyModifiers").toInt(), 0x1000 | 0x200);

    // The new combination starts and stops a dictation; the old one does nothing.
    const qsizetype before = app.lines().size();
    run("xdotool", {"key", "alt+space"});
    QTest::qWait(1000);
    QVERIFY(app.linesStartingWith("[Dictation] Started recording", before).isEmpty());
    run("xdotool", {"key", "ctrl+shift+k"});
    QVERIFY2(app.waitForLine("[Dictation] Started recording in batch mode", before) >= 0, qPrintable(app.lines().join('\n')));
    QTest::qWait(500);
    run("xdotool", {"key", "ctrl+shift+k"});
    QVERIFY(app.waitForLine("[Dictation] Stopped recording", before) >= 0);

    QVERIFY2(app.terminate(), qPrintable("SIGTERM did not end the app cleanly: " + app.ending() + "\n" + app.lines().join('\n')));
}

PARLOVA_TEST_GUILESS_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
