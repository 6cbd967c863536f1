// The idle app after use: the real app on the headless desktop is left alone for a span, then
// dictates a few times (hold to talk, into a real Qt text field) and is left alone for another
// span. For each span it takes the CPU time and the wake-ups (context switches) of all its
// threads from /proc; an idle app uses neither, whether or not it has dictated.
//
//   bench_idle <scripted model> [idle seconds] [dictations]
//
// Prints the wake-ups per thread on standard error and the figures on standard output, the CPU
// use after the dictations last.
#include "AppProcess.h"
#include "ProcessActivity.h"
#include "TextTarget.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

// X11 last: its macros would clash with Qt's names.
#include "BenchHotkey.h"

#include <cstdio>
#include <functional>

namespace {

const QString phrase = QStringLiteral("Hello world.");
// Long enough for the last dictation's one-shot work (the clipboard restore, the pill's fade) to end.
constexpr int settleMs = 3000;

bool spinUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return true;
}

// Sleeps without spinning an event loop, so that this process does not disturb the one measured.
ProcessActivity idleSpan(qint64 pid, int seconds)
{
    const ProcessActivity before = ProcessActivity::sample(pid);
    QThread::sleep(seconds);
    return ProcessActivity::sample(pid).since(before);
}

int fail(const char* what, AppProcess* app = nullptr)
{
    std::fprintf(stderr, "bench_idle: %s\n", what);
    if (app)
        std::fprintf(stderr, "%s\n", qPrintable(app->lines().join('\n')));
    return 1;
}

void report(const char* span, const ProcessActivity& activity, int seconds)
{
    for (const QString& thread : activity.busiestThreads())
        std::fprintf(stderr, "%s, wake-ups of %s\n", span, qPrintable(thread));
    std::printf("%s wake-ups over %d s: %lld\n", span, seconds, activity.totalSwitches());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 2)
        return fail("usage: bench_idle <scripted model> [idle seconds] [dictations]");
    const int seconds = arguments.size() > 2 ? arguments.at(2).toInt() : 30;
    const int dictations = arguments.size() > 3 ? arguments.at(3).toInt() : 3;

    QTemporaryDir folder;
    const QString speech = folder.filePath("speech.wav");
    QProcess espeak;
    espeak.start("espeak-ng", {"-w", speech, phrase});
    if (!espeak.waitForFinished(20000) || espeak.exitCode() != 0)
        return fail("espeak-ng failed");

    BenchHotkey hotkey;
    if (!hotkey.isValid())
        return fail("no X display");

    AppProcess app;
    app.setSetting("parlova.hasCompletedOnboarding", true);
    app.setSetting("parlova.recordingMode", "Hold to Talk");
    if (!app.addModel(arguments.at(1), "ggml-small.bin") || !app.start(PARLOVA_APP_BINARY))
        return fail("the app did not start");
    if (app.waitForLine("[HotkeyManager] Registered hotkey: ") < 0 || app.waitForLine("[WhisperContext] Model loaded: ") < 0)
        return fail("the app did not get ready", &app);

    TextTarget target(TextTarget::Toolkit::qt, {});
    if (!target.start())
        return fail("the text field did not start");
    QThread::msleep(settleMs);
    const ProcessActivity before = idleSpan(app.pid(), seconds);

    QString expected;
    for (int round = 0; round < dictations; ++round) {
        const qsizetype from = app.lines().size();
        hotkey.press();
        if (app.waitForLine("[Dictation] Started recording", from) < 0)
            return fail("the dictation did not start", &app);
        QProcess player;
        player.start("paplay", {speech});
        if (!spinUntil([&] { return player.state() == QProcess::NotRunning; }, 20000) || player.exitCode() != 0)
            return fail("paplay failed");
        hotkey.release();
        expected += phrase;
        if (!spinUntil([&] { return target.text() == expected; }, 20000))
            return fail("the text did not arrive", &app);
        if (app.waitForLine("[RecordingPill] Window hidden", from) < 0)
            return fail("the dictation did not end", &app);
    }
    QThread::msleep(settleMs);
    const ProcessActivity after = idleSpan(app.pid(), seconds);
    app.terminate();

    report("idle before dictation", before, seconds);
    std::printf("idle before dictation cpu %%: %.2f\n", before.cpuPercent(seconds));
    std::printf("dictations: %d\n", dictations);
    report("idle after dictation", after, seconds);
    std::printf("idle after dictation cpu %%: %.2f\n", after.cpuPercent(seconds));
    return 0;
}
