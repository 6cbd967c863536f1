#include "AppProcess.h"
#include "DesktopTools.h"
#include "Managers/HotkeyManager.h"
#include "Platform/GlobalHotkey.h"
#include "Platform/Platform.h"
#include "TestMain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

const quint32 storedKeyCode = 2;        // D
const quint32 storedModifiers = 4608;   // control and shift

} // namespace

// The real app on the desktop, started with a stored hotkey that another client already holds.
class TestHotkeyFallback : public QObject {
    Q_OBJECT

private slots:
    void heldHotkeyAtLaunch_data()
    {
        QTest::addColumn<bool>("defaultHeld");
        QTest::addColumn<QString>("notification");

        const QString stored = HotkeyManager::string(storedKeyCode, storedModifiers);
        const QString standard = HotkeyManager::string(HotkeyManager::defaultKeyCode, HotkeyManager::defaultModifiers);
        QTest::newRow("the default stands in")
            << false
            << QStringLiteral("The hotkey %1 is not available, so %2 starts dictation for now. You can choose "
                              "another hotkey in Settings.").arg(stored, standard);
        QTest::newRow("the default is held too")
            << true
            << QStringLiteral("Neither the hotkey %1 nor %2 is available, so dictation has no hotkey. Choose "
                              "another hotkey in Settings.").arg(stored, standard);
    }

    void heldHotkeyAtLaunch()
    {
        QFETCH(bool, defaultHeld);
        QFETCH(QString, notification);

        // Another client on the X server holds the combination first.
        std::unique_ptr<GlobalHotkey> other = createGlobalHotkey();
        QCOMPARE(other->registerHotkey(storedKeyCode, storedModifiers), int(GlobalHotkey::registered));
        std::unique_ptr<GlobalHotkey> otherDefault;
        if (defaultHeld) {
            otherDefault = createGlobalHotkey();
            QCOMPARE(otherDefault->registerHotkey(HotkeyManager::defaultKeyCode, HotkeyManager::defaultModifiers),
                     int(GlobalHotkey::registered));
        }
        notificationHistory();

        AppProcess app;
        app.setSetting(QStringLiteral("ParlovaHotkeyKeyCode"), qint64(storedKeyCode));
        app.setSetting(QStringLiteral("ParlovaHotkeyModifiers"), qint64(storedModifiers));
        app.setSetting(QStringLiteral("parlova.requireTextFieldFocus"), false);
        app.setSetting(QStringLiteral("parlova.hasCompletedOnboarding"), true);
        QVERIFY(app.start(QStringLiteral(PARLOVA_APP_BINARY)));

        const qsizetype failed = app.waitForLine(QStringLiteral("[HotkeyManager] Failed to register hotkey: -3"));
        QVERIFY2(failed >= 0, qPrintable(app.lines().join('\n') + app.errors()));
        const QStringList expected{QStringLiteral("Parlova"), QStringLiteral("Parlova"), notification};
        QTRY_VERIFY_WITH_TIMEOUT(notificationHistory().contains(expected), 10000);

        if (!defaultHeld) {
            QVERIFY(app.waitForLine(QStringLiteral("[HotkeyManager] Registered hotkey: ")
                                        + HotkeyManager::string(HotkeyManager::defaultKeyCode,
                                                                HotkeyManager::defaultModifiers),
                                    failed) > failed);
            // The default now starts a dictation in the app.
            const qsizetype before = app.lines().size();
            run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+space")});
            QVERIFY2(app.waitForLine(QStringLiteral("[Dictation] "), before) >= 0, qPrintable(app.lines().join('\n')));
        } else {
            QTest::qWait(500);
            QVERIFY(app.linesStartingWith(QStringLiteral("[HotkeyManager] Registered hotkey: ")).isEmpty());
        }

        // The stored choice stays for the next launch.
        QVERIFY(app.terminate());
        QFile settings(app.settingsFile());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QJsonObject stored = QJsonDocument::fromJson(settings.readAll()).object();
        QCOMPARE(stored.value(QStringLiteral("ParlovaHotkeyKeyCode")).toObject().value(QStringLiteral("integer")).toInt(),
                 int(storedKeyCode));
        QCOMPARE(stored.value(QStringLiteral("ParlovaHotkeyModifiers")).toObject().value(QStringLiteral("integer")).toInt(),
                 int(storedModifiers));
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestHotkeyFallback)
#include "tst_hotkeyfallback.moc"
