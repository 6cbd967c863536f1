// The real app on the headless desktop: its icon appears in the tray, a click on the icon opens
// the panel under it, which closes on losing the focus and on a second click; the first launch
// puts the onboarding window on screen, and SIGTERM ends the app cleanly. With PARLOVA_SHOTS_DIR set, screenshots of the desktop go there.
#include "TestMain.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "AppProcess.h"
#include "DesktopTools.h"

#include <csignal>
#include <optional>

namespace {

void screenshot(const QString& name)
{
    const QString folder = qEnvironmentVariable("PARLOVA_SHOTS_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    run("import", {"-window", "root", folder + "/" + name + ".png"});
}

} // namespace

class TestStatusIcon : public QObject {
    Q_OBJECT

private slots:
    void theIconOpensThePanel();
};

void TestStatusIcon::theIconOpensThePanel()
{
    // The Small preset's engine model is in the models folder; the others are not.
    AppProcess app;
    QVERIFY(app.addModel(testModelsDir() + "/hello-en.bin", "ggml-base.bin"));
    QVERIFY(app.start(QStringLiteral(PARLOVA_APP_BINARY)));
    const qint64 pid = app.pid();

    // The tray icon: a small window of ours that the tray host embeds.
    const auto icon = waitForWindow(pid, "Parlova", [](QRect r) { return r.width() <= 64 && r.height() <= 64; });
    QVERIFY2(icon, "no tray icon");

    // The first launch puts the onboarding window on screen.
    QVERIFY(waitForWindow(pid, "Welcome to Parlova", [](QRect) { return true; }));
    // Half a second after launch the onboarding window is brought to the front; let that pass first.
    QTest::qWait(1000);

    const auto isPanel = [](QRect r) { return r.width() == 280; };
    click(icon->center());
    const auto panel = waitForWindow(pid, "Parlova", isPanel);
    QVERIFY2(panel, "no panel after a click on the icon");
    // Under the icon, inside the screen.
    QVERIFY(panel->top() >= icon->bottom());
    QVERIFY(panel->left() >= 0);
    QTest::qWait(1500); // the first frame of a fresh QML cache takes a while
    screenshot("panel");
    QVERIFY2(findWindow(pid, "Parlova", isPanel), "the panel closed by itself");

    // It closes when another window takes the focus...
    const QStringList onboarding = visibleWindows(pid, "Welcome to Parlova");
    QVERIFY(!onboarding.isEmpty());
    run("xdotool", {"windowfocus", "--sync", onboarding.first()});
    QVERIFY2(QTest::qWaitFor([&] { return !findWindow(pid, "Parlova", isPanel); }, 10000),
             "the panel stayed open without the focus");

    // ...and at a second click on the icon.
    QTest::qWait(500);
    click(icon->center());
    QVERIFY(waitForWindow(pid, "Parlova", isPanel));
    click(icon->center());
    QVERIFY2(QTest::qWaitFor([&] { return !findWindow(pid, "Parlova", isPanel); }, 10000),
             "a second click left the panel open");

    QVERIFY2(app.terminate(), "SIGTERM did not end the app cleanly");
}

PARLOVA_TEST_GUILESS_MAIN(TestStatusIcon)
#include "tst_statusicon.moc"
