// The real app with a damaged model file in place of the preset's model: it keeps running, every
// press of the hotkey tells the user on the desktop which model to download again, and the file is
// given to the engine only once.
#include "AppProcess.h"
#include "DesktopTools.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString notificationText = QStringLiteral(
    "The model Small could not be loaded. Its file may be damaged: please download it again in Settings.");

// How many of the notification daemon's notifications are the app's word about the damaged model.
qsizetype modelNotifications()
{
    return notificationHistory().count(QStringList{"Parlova", "Parlova", notificationText});
}

} // namespace

class TestDamagedModel : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { runToEnd("xdotool", {"keyup", "alt", "space"}); }

    void eachPressTellsTheUserToDownloadTheModelAgain_data()
    {
        QTest::addColumn<QByteArray>("content");
        QFile model(testModelsDir() + "/hello-en.bin");
        QVERIFY(model.open(QIODevice::ReadOnly));
        const QByteArray whole = model.readAll();
        // whisper.cpp takes a real model cut inside its header for a model without weights, whose
        // first transcription threw.
        QTest::newRow("cut inside its header") << whole.left(5000);
        QTest::newRow("cut inside its weights") << whole.left(whole.size() / 2);
        // whisper.cpp itself loads this one and runs it on weights that are partly missing.
        QTest::newRow("cut 200 bytes short, inside its last tensor") << whole.chopped(200);
        QTest::newRow("a web page") << QByteArray("<!DOCTYPE html><html><body>Sign in to continue</body></html>\n");
        QTest::newRow("empty") << QByteArray();
    }

    void eachPressTellsTheUserToDownloadTheModelAgain()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString damaged = dir.filePath("damaged.bin");
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        AppProcess app;
        app.setSetting("parlova.hasCompletedOnboarding", true);
        app.setSetting("parlova.requireTextFieldFocus", false);
        // The default preset, Medium, runs the engine's "small" model.
        QVERIFY(app.addModel(damaged, "ggml-small.bin"));
        QVERIFY(app.start(PARLOVA_APP_BINARY));
        QVERIFY2(app.waitForLine("[HotkeyManager] Registered hotkey: Alt+Space") >= 0, qPrintable(app.errors()));
        // The launch tries the file once.
        QVERIFY2(app.waitForLine("[WhisperContext] Couldn't load model at ") >= 0, qPrintable(app.lines().join('\n')));
        const qsizetype before = modelNotifications();

        for (int press = 1; press <= 2; ++press) {
            const qsizetype from = app.lines().size();
            QVERIFY(runToEnd("xdotool", {"key", "alt+space"}));
            QVERIFY2(app.waitForLine("[Dictation] Failed to load model JIT: modelLoadFailed", from) >= 0,
                     qPrintable(app.lines().join('\n')));
            QTRY_COMPARE_WITH_TIMEOUT(modelNotifications(), before + press, 10000);
            QVERIFY(app.linesStartingWith("[Dictation] Started recording", from).isEmpty());
        }

        QVERIFY(app.isRunning());
        QCOMPARE(app.linesStartingWith("[WhisperContext] Couldn't load model at ").size(), 1);
        QVERIFY2(app.terminate(), qPrintable(app.ending() + "\n" + app.lines().join('\n')));
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestDamagedModel)
#include "tst_damagedmodel.moc"
