// Release-to-text: the real app on the headless desktop, hold to talk in batch mode, typing into a
// real Qt text field through the accessibility bus. For each dictation it takes the time from the
// hotkey's release (sent here through XTest) after a spoken phrase to the field's report of the new
// text, and takes off the recognizer's own time, the gap between the engine's "Transcribing" and
// "complete" lines.
//
//   bench_dictation <scripted model> [dictations]
//
// Prints the medians; the last line is the overhead.
#include "AppProcess.h"
#include "TextTarget.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

// X11 last: its macros would clash with Qt's names.
#include "BenchHotkey.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const QString phrase = QStringLiteral("Hello world.");

qint64 nowNs() { return QDeadlineTimer::current().deadlineNSecs(); }

// Spins the event loop finely, so that the arrival of output is stamped within a fraction of a ms.
bool spinUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::usleep(100);
    }
    return true;
}

void spinFor(int ms)
{
    QDeadlineTimer deadline(ms);
    spinUntil([&] { return deadline.hasExpired(); }, ms + 1000);
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int fail(const char* what, AppProcess* app = nullptr)
{
    std::fprintf(stderr, "bench_dictation: %s\n", what);
    if (app)
        std::fprintf(stderr, "%s\n", qPrintable(app->lines().join('\n')));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 2)
        return fail("usage: bench_dictation <scripted model> [dictations]");
    const int dictations = arguments.size() > 2 ? arguments.at(2).toInt() : 20;
    const int warmups = 2;

    QTemporaryDir folder;
    const QString speech = folder.filePath("speech.wav");
    QProcess espeak;
    espeak.start("espeak-ng", {"-w", speech, "Hello world."});
    if (!espeak.waitForFinished(20000) || espeak.exitCode() != 0)
        return fail("espeak-ng failed");

    BenchHotkey hotkey;
    if (!hotkey.isValid())
        return fail("no X display");

    AppProcess app;
    app.setSetting("parlova.hasCompletedOnboarding", true);
    app.setSetting("parlova.recordingMode", "Hold to Talk");
    app.setSetting("parlova.enableRealtimeStreaming", false);
    if (!app.addModel(arguments.at(1), "ggml-small.bin") || !app.start(PARLOVA_APP_BINARY))
        return fail("the app did not start");
    if (app.waitForLine("[HotkeyManager] Registered hotkey: ") < 0 || app.waitForLine("[WhisperContext] Model loaded: ") < 0)
        return fail("the app did not get ready", &app);

    TextTarget target(TextTarget::Toolkit::qt, {});
    if (!target.start())
        return fail("the text field did not start");

    QList<double> totals;
    QList<double> recognizer;
    QList<double> overheads;
    QString expected;
    for (int round = 0; round < warmups + dictations; ++round) {
        const qsizetype from = app.lines().size();
        hotkey.press();
        if (app.waitForLine("[Dictation] Started recording in batch mode", from) < 0)
            return fail("the dictation did not start", &app);
        // The speech plays into the virtual microphone while the key is held.
        QProcess player;
        player.start("paplay", {speech});
        if (!spinUntil([&] { return player.state() == QProcess::NotRunning; }, 20000) || player.exitCode() != 0)
            return fail("paplay failed");
        spinFor(200);

        const qint64 released = nowNs();
        hotkey.release();
        expected += phrase;
        if (!spinUntil([&] { return target.text() == expected; }, 20000))
            return fail("the text did not arrive", &app);
        const qint64 arrived = target.textArrivalNs();

        const qsizetype transcribing = app.waitForLine("[WhisperContext] Transcribing ", from);
        const qsizetype complete = app.waitForLine("[WhisperContext] Batch transcription complete: ", from);
        if (transcribing < 0 || complete < 0)
            return fail("no transcription lines", &app);
        if (app.waitForLine("[RecordingPill] Window hidden", complete) < 0)
            return fail("the dictation did not end", &app);
        spinFor(200);

        if (round < warmups)
            continue;
        const double total = double(arrived - released) / 1e6;
        const double engine = double(app.arrivalNs(complete) - app.arrivalNs(transcribing)) / 1e6;
        totals.append(total);
        recognizer.append(engine);
        overheads.append(total - engine);
        std::fprintf(stderr, "dictation %d: release-to-text %.1f ms, recognizer %.1f ms\n", round - warmups + 1, total,
                     engine);
    }
    app.terminate();

    std::printf("dictations: %d\n", dictations);
    std::printf("release-to-text median ms: %.1f\n", median(totals));
    std::printf("recognizer median ms: %.1f\n", median(recognizer));
    std::printf("release-to-text overhead ms: %.1f\n", median(overheads));
    return 0;
}
