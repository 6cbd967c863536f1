// The engine over a scripted recognizer: batch results and their log lines, model loading,
// the streaming window, its prompts and the word confirmation.
#include "FutureFailure.h"
#include "Core/WhisperContext.h"
#include "Platform/Fake/FakeProcessInfo.h"
#include "ScriptedRecognizer.h"
#include "StdoutCapture.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <optional>

namespace {
using Answer = ScriptedRecognizer::Answer;

struct Engine {
    std::shared_ptr<WhisperContext> context;
    ScriptedRecognizer* recognizer = nullptr;
};

Engine makeEngine(int processors = 16, QStringList callStack = {})
{
    auto recognizer = std::make_unique<ScriptedRecognizer>();
    ScriptedRecognizer* raw = recognizer.get();
    return {WhisperContext::create(std::move(recognizer),
                                   std::make_unique<FakeProcessInfo>(processors, std::move(callStack))),
            raw};
}

Engine loadedEngine(int processors = 16)
{
    Engine engine = makeEngine(processors);
    engine.context->loadModel(QStringLiteral(PARLOVA_SOURCE_DIR "/CMakeLists.txt")).waitForFinished();
    return engine;
}

// Runs this thread's events until the future has finished (or a hang is plain), waking as soon as it does.
template <typename T>
bool settle(const QFuture<T>& future)
{
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(hangGuardMs, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    return future.isFinished();
}

QList<float> samples(qsizetype count, float first = 0)
{
    QList<float> list(count);
    for (qsizetype i = 0; i < count; ++i)
        list[i] = first + float(i);
    return list;
}

std::optional<WhisperContextError::Code> failure(QFuture<void> future)
{
    return failureCode<WhisperContextError>(std::move(future));
}

QString describe(const TranscriptionSegment& segment)
{
    return segment.text() + QLatin1Char('|') + segment.uncommitted() + (segment.isPartial() ? "|partial" : "");
}

const QString modelPath = QStringLiteral(PARLOVA_SOURCE_DIR "/CMakeLists.txt");

// A dictation said at an even pace for the streaming tests: each word takes 0.3 s and the next one
// starts 0.1 s after it; "~N" in the text is a pause of N seconds.
struct Speech {
    static constexpr double wordSeconds = 0.3;
    QStringList words;
    QList<double> starts;

    explicit Speech(const QString& text)
    {
        double t = 0.05;
        for (const QString& token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (token.startsWith(QLatin1Char('~'))) {
                t += token.mid(1).toDouble();
                continue;
            }
            words << token;
            starts << t;
            t += wordSeconds + 0.1;
        }
    }
    double end(qsizetype i) const { return starts[i] + wordSeconds; }
};

// A minute of dictation.
const QString meeting = QStringLiteral(
    "Good morning everyone, thank you for joining the call today. I want to walk through the plan for "
    "the next release and then leave some time for questions at the end. First, the new recording "
    "window is finished and it has been tested on three different machines. Second, the settings page "
    "now remembers the last tab you opened, which several of you asked for. Third, we still have two "
    "open problems with the download progress bar, and I expect both to be fixed by Friday. After that "
    "we will freeze the features and spend a full week on testing. If you find anything strange during "
    "that week, please write it down with the steps that led to it, because a short note with clear "
    "steps saves us hours. The release itself should go out on the first Monday of next month, and I "
    "will send a reminder the week before.");

// How the scripted recognizer hears a window of that speech.
struct Hearing {
    // A word cut by the window's start is heard as its second half (else it is not heard).
    bool fragments = false;
    // The first word of a window that has slid is written with a capital.
    bool capitals = false;
    // Words written differently once the window has slid and they were said more than 5 s before
    // its end.
    QMap<QString, QString> laterSpellings;
    // Words starting within [from, to) s are heard differently in every pass.
    double unsettledFrom = -1;
    double unsettledTo = -1;
};

struct HeardWord {
    QString text;
    qsizetype index; // in the speech
    bool asSaid;     // the word as it was said (letter case aside)
};

// What the recognizer hears in the window of pass (counted from 1) of a stream fed in steps of 1.5 s.
// A word still being said (ending in the window's last second, or after it) is misheard, one way in
// even passes and another in odd ones.
QList<HeardWord> hear(const Speech& speech, const Hearing& hearing, int pass)
{
    const double windowEnd = pass * 1.5;
    const double windowStart = std::max(0.0, windowEnd - 15);
    QList<HeardWord> heard;
    for (qsizetype i = 0; i < speech.words.size(); ++i) {
        const QString& word = speech.words[i];
        const double start = speech.starts[i];
        const double end = speech.end(i);
        if (end <= windowStart || start >= windowEnd)
            continue;
        if (start < windowStart) {
            if (hearing.fragments)
                heard.append({word.mid(word.size() / 2), i, false});
            continue;
        }
        if (end > windowEnd - 1) {
            heard.append({pass % 2 ? QStringLiteral("uh") : QStringLiteral("um"), i, false});
            continue;
        }
        if (start >= hearing.unsettledFrom && start < hearing.unsettledTo) {
            heard.append({word + (pass % 2 ? QStringLiteral("ed") : QStringLiteral("s")), i, false});
            continue;
        }
        const bool later = windowStart > 0 && end < windowEnd - 5 && hearing.laterSpellings.contains(word);
        heard.append({later ? hearing.laterSpellings.value(word) : word, i, !later});
    }
    if (hearing.capitals && windowStart > 0 && !heard.isEmpty())
        heard.first().text[0] = heard.first().text.at(0).toUpper();
    return heard;
}

// The hypothesis as the recognizer reports it: the words in two segments.
QStringList segmentsOf(const QList<HeardWord>& heard)
{
    QStringList first, second;
    for (qsizetype i = 0; i < heard.size(); ++i)
        (i < heard.size() / 2 ? first : second) << heard[i].text;
    return {QLatin1Char(' ') + first.join(QLatin1Char(' ')), QLatin1Char(' ') + second.join(QLatin1Char(' '))};
}

// Streams the speech, heard as given, one chunk per pass: the confirmed text after each pass.
// None when a pass stalled.
std::optional<QStringList> streamedTexts(const Speech& speech, const Hearing& hearing, int passes)
{
    QList<Answer> answers;
    for (int pass = 1; pass <= passes; ++pass)
        answers << Answer{segmentsOf(hear(speech, hearing, pass))};
    QStringList texts;
    Engine engine = loadedEngine();
    engine.recognizer->script(answers);
    engine.context->startStreaming([&](const TranscriptionSegment& segment) { texts << segment.text(); });
    for (int pass = 0; pass < passes; ++pass) {
        if (!settle(engine.context->addAudioSamples(samples(WhisperContext::chunkSize))))
            return std::nullopt;
    }
    return texts;
}

// A dictation of 20 to 100 words from a vocabulary of 40, in which about one word in twelve is
// followed by a pause of 1 to 24 s. The word after a pause is neither of the last two before it:
// said again after a pause about as long as the window, such a word reads exactly as the same
// word still heard at the window's start, and the words alone cannot tell the two apart.
QString randomDictation(QRandomGenerator& random)
{
    static const QStringList vocabulary = QStringLiteral(
        "the a to and of on it it. is we you that this for in at with send copy manager report client "
        "second thing budget spring week end plan call team price next first then now please note day")
                                              .split(QLatin1Char(' '));
    const auto plain = [](QString word) { return word.remove(QLatin1Char('.')); };
    QStringList tokens;
    QStringList beforePause;
    const int wordCount = 20 + int(random.bounded(80));
    for (int words = 0; words < wordCount;) {
        const QString word = vocabulary.at(random.bounded(int(vocabulary.size())));
        if (beforePause.contains(plain(word)))
            continue;
        tokens << word;
        ++words;
        beforePause.clear();
        if (random.bounded(12) == 0) {
            for (qsizetype i = tokens.size() - 1; i >= 0 && beforePause.size() < 2; --i) {
                if (!tokens.at(i).startsWith(QLatin1Char('~')))
                    beforePause << plain(tokens.at(i));
            }
            tokens << QStringLiteral("~%1").arg(random.bounded(1, 25));
        }
    }
    return tokens.join(QLatin1Char(' '));
}

// Streams the dictation, heard as given, followed by 10.5 s of silence. What is wrong with the
// confirmed texts, or the empty string: each must be the start of what was said, and the last
// one all of it.
QString streamingFault(const QString& text, const Hearing& hearing)
{
    const Speech speech(text);
    const int passes = int(std::ceil((speech.end(speech.words.size() - 1) + 10.5) / 1.5));
    const std::optional<QStringList> streamed = streamedTexts(speech, hearing, passes);
    if (!streamed)
        return QStringLiteral("a pass stalled");
    const QStringList& texts = *streamed;
    if (texts.size() != passes)
        return QStringLiteral("%1 segments for %2 passes").arg(texts.size()).arg(passes);

    const QString said = speech.words.join(QLatin1Char(' ')).toLower();
    for (int pass = 0; pass < passes; ++pass) {
        const QString confirmed = texts[pass].toLower();
        if (!confirmed.isEmpty() && confirmed != said && !said.startsWith(confirmed + QLatin1Char(' ')))
            return QStringLiteral("after %1 s: '%2' from '%3'").arg((pass + 1) * 1.5).arg(confirmed, text);
    }
    if (texts.last().toLower() != said)
        return QStringLiteral("at the end: '%1' from '%2'").arg(texts.last(), text);
    return {};
}
} // namespace

class TestWhisperContext : public QObject {
    Q_OBJECT

private slots:
    void errorsCarryTheirNamesAndMessages()
    {
        const WhisperContextError error(WhisperContextError::Code::modelNotFound);
        QCOMPARE(error.caseName(), QStringLiteral("modelNotFound"));
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Model file not found"));
        QCOMPARE(WhisperContextError(WhisperContextError::Code::modelLoadFailed).localizedDescription(),
                 QStringLiteral("Failed to load whisper model"));
        QCOMPARE(WhisperContextError(WhisperContextError::Code::notReady).localizedDescription(),
                 QStringLiteral("Whisper context not ready"));
    }

    void threadCountKeepsTwoProcessorsFree_data()
    {
        QTest::addColumn<int>("processors");
        QTest::addColumn<int>("threads");
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("3") << 3 << 1;
        QTest::newRow("4") << 4 << 2;
        QTest::newRow("10") << 10 << 8;
        QTest::newRow("16") << 16 << 8;
    }

    void threadCountKeepsTwoProcessorsFree()
    {
        QFETCH(int, processors);
        QFETCH(int, threads);
        Engine engine = loadedEngine(processors);
        engine.context->transcribe(samples(1600)).waitForFinished();
        engine.context->startStreaming({}).waitForFinished();
        engine.context->addAudioSamples(samples(24000)).waitForFinished();
        const auto runs = engine.recognizer->runs();
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs[0].parameters.threadCount, threads);
        QCOMPARE(runs[1].parameters.threadCount, threads);
    }

    void transcribeWithoutModelReturnsNothing()
    {
        Engine engine = makeEngine();
        StdoutCapture capture;
        QCOMPARE(engine.context->transcribe(samples(16000)).result(), QString());
        QCOMPARE(capture.lines(), QStringList{"[WhisperContext] Cannot transcribe: model not loaded"});
        QVERIFY(engine.recognizer->runs().isEmpty());
    }

    void emptyRecordingIsSilent()
    {
        Engine engine = loadedEngine();
        StdoutCapture capture;
        QCOMPARE(engine.context->transcribe({}).result(), QString());
        QCOMPARE(capture.lines(), QStringList());
        QVERIFY(engine.recognizer->runs().isEmpty());
    }

    void batchJoinsSegmentsAndLogsAPrefix_data()
    {
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        QTest::newRow("two segments") << QStringList{" Hello", " world."} << "Hello world." << "Hello world.";
        QTest::newRow("line breaks at the ends") << QStringList{"\n Hi there \n"} << "Hi there" << "Hi there";
        QTest::newRow("no segments") << QStringList{} << "" << "";
        QTest::newRow("kept inside") << QStringList{" a", "", "b "} << "ab" << "ab";
        const QString sixty = QString(" ") + QString(60, QLatin1Char('x'));
        QTest::newRow("cut at 50") << QStringList{sixty} << sixty.trimmed() << QString(50, QLatin1Char('x'));
        // 49 letters, then two flags of two code points each: cut after the first flag, not inside it.
        const QString flags = QString(49, QLatin1Char('y')) + QString::fromUtf8("\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7");
        QTest::newRow("cut between graphemes") << QStringList{flags} << flags
                                               << QString(49, QLatin1Char('y')) + QString::fromUtf8("\U0001F1E9\U0001F1EA");
    }

    void batchJoinsSegmentsAndLogsAPrefix()
    {
        QFETCH(QStringList, segments);
        QFETCH(QString, text);
        QFETCH(QString, logged);
        Engine engine = loadedEngine();
        engine.recognizer->script({Answer{segments}});
        StdoutCapture capture;
        QCOMPARE(engine.context->transcribe(samples(32000)).result(), text);
        QCOMPARE(capture.lines(), (QStringList{"[WhisperContext] Transcribing 32000 samples in batch...",
                                               "[WhisperContext] Batch transcription complete: '" + logged + "...'"}));
    }

    void batchParameters_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("dictionary");
        QTest::addColumn<std::optional<QByteArray>>("prompt");
        QTest::newRow("no dictionary") << "en" << QStringList{} << std::optional<QByteArray>();
        QTest::newRow("two words") << "auto" << QStringList{"Parlova", "whisper"}
                                   << std::optional<QByteArray>("Parlova, whisper");
        QTest::newRow("entries kept as stored") << "de" << QStringList{"New York", "", "Zoë"}
                                                << std::optional<QByteArray>(QString("New York, , Zoë").toUtf8());
        QTest::newRow("one empty entry") << "pl" << QStringList{""} << std::optional<QByteArray>();
        // Stored before the views bounded the words: what the recognizer cannot take stays out.
        const QString longest(RecognizerParameters::maximumWordLength, QLatin1Char('x'));
        QTest::newRow("word too long") << "en" << QStringList{"Qt", longest + "x", longest, "Zoë"}
                                       << std::optional<QByteArray>(("Qt, " + longest + ", Zoë").toUtf8());
        QTest::newRow("only a word too long") << "en" << QStringList{QString(30000, 'a')} << std::optional<QByteArray>();
        QStringList many;
        for (int i = 0; i < 200; ++i)
            many << QStringLiteral("word%1").arg(i, 3, 10, QLatin1Char('0'));
        // 7 characters and a separator each: 89 words fill 799 of the 800.
        QTest::newRow("more words than the prompt holds")
            << "en" << (many << "Qt") << std::optional<QByteArray>(many.mid(0, 89).join(", ").toUtf8());
    }

    void batchParameters()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, dictionary);
        QFETCH(std::optional<QByteArray>, prompt);
        Engine engine = loadedEngine(6);
        engine.context->setLanguage(language);
        engine.context->setCustomDictionary(dictionary);
        const QList<float> audio = samples(8000, 0.5f);
        QCOMPARE(engine.context->transcribe(audio).result(), QString());

        const auto runs = engine.recognizer->runs();
        QCOMPARE(runs.size(), 1);
        const RecognizerParameters& parameters = runs[0].parameters;
        QCOMPARE(parameters.language, language.toUtf8());
        QCOMPARE(parameters.initialPrompt, prompt);
        QCOMPARE(parameters.threadCount, 4);
        QVERIFY(parameters.noContext);
        QVERIFY(!parameters.translate && !parameters.singleSegment && parameters.offsetMs == 0);
        QVERIFY(!parameters.printSpecial && !parameters.printProgress && !parameters.printRealtime
                && !parameters.printTimestamps);
        QCOMPARE(runs[0].samples, audio);
    }

    void settingsAreLogged()
    {
        Engine engine = makeEngine();
        StdoutCapture capture;
        engine.context->setLanguage("auto");
        engine.context->setCustomDictionary({"a", "b", "c"}).waitForFinished();
        QCOMPARE(capture.lines(), (QStringList{"[WhisperContext] Language set to: auto",
                                               "[WhisperContext] Custom dictionary set with 3 words"}));
    }

    void recognizerFailureGivesEmptyText()
    {
        Engine engine = loadedEngine();
        engine.recognizer->script({Answer{{" lost"}, -6}});
        StdoutCapture capture;
        QCOMPARE(engine.context->transcribe(samples(16000)).result(), QString());
        QCOMPARE(capture.lines().last(), QStringLiteral("[WhisperContext] Batch transcription failed with code -6"));
    }

    void recognizerExceptionFailsOnlyTheOperation()
    {
        Engine engine = loadedEngine();
        engine.recognizer->script({Answer{{}, 0, true}, Answer{{}, 0, true}, Answer{{" still here"}}});
        QFuture<QString> batch = engine.context->transcribe(samples(1600));
        QVERIFY(settle(batch));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, batch.waitForFinished());

        QStringList received;
        engine.context->startStreaming([&](const TranscriptionSegment& segment) { received << describe(segment); });
        QFuture<void> pass = engine.context->addAudioSamples(samples(WhisperContext::chunkSize));
        QVERIFY(settle(pass));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, pass.waitForFinished());
        QVERIFY(received.isEmpty());

        // The engine goes on: the next chunk starts a pass at once.
        QVERIFY(settle(engine.context->addAudioSamples(samples(100))));
        QCOMPARE(received, QStringList{"|still here|partial"});
        QVERIFY(engine.context->isModelLoaded().result());
    }

    void missingFileKeepsTheLoadedModel()
    {
        Engine engine = loadedEngine();
        const QString missing = modelPath + ".missing";
        StdoutCapture capture;
        QCOMPARE(failure(engine.context->loadModel(missing)), WhisperContextError::Code::modelNotFound);
        QCOMPARE(capture.lines(), QStringList());
        engine.recognizer->script({Answer{{" still here"}}});
        QCOMPARE(engine.context->transcribe(samples(1600)).result(), QStringLiteral("still here"));
    }

    void failedLoadLeavesTheEngineEmpty_data()
    {
        QTest::addColumn<Recognizer::LoadResult>("result");
        QTest::addColumn<WhisperContextError::Code>("error");
        QTest::addColumn<QStringList>("logged");
        QTest::newRow("unreadable") << Recognizer::LoadResult::modelUnreadable
                                    << WhisperContextError::Code::modelLoadFailed
                                    << QStringList{"[WhisperContext] Couldn't load model at " + modelPath};
        QTest::newRow("out of memory") << Recognizer::LoadResult::outOfMemory
                                       << WhisperContextError::Code::outOfMemory << QStringList{};
    }

    void failedLoadLeavesTheEngineEmpty()
    {
        QFETCH(Recognizer::LoadResult, result);
        QFETCH(WhisperContextError::Code, error);
        QFETCH(QStringList, logged);
        Engine engine = loadedEngine();
        engine.recognizer->setLoadResult(result);
        StdoutCapture capture;
        QCOMPARE(failure(engine.context->loadModel(modelPath)), error);
        const QStringList lines = capture.lines();
        // The old model is unloaded first, with its log line.
        QCOMPARE(lines.first(), QStringLiteral("[WhisperContext] Model unloaded. Stack trace:"));
        QCOMPARE(lines.mid(1), logged);
        QVERIFY(!engine.context->isModelLoaded().result());
        QCOMPARE(engine.context->transcribe(samples(1600)).result(), QString());
        QCOMPARE(capture.lines().last(), QStringLiteral("[WhisperContext] Cannot transcribe: model not loaded"));
    }

    void loadAndUnloadAreLogged()
    {
        Engine engine = makeEngine(16, {"frame 0", "frame 1"});
        StdoutCapture capture;
        engine.context->loadModel(modelPath).waitForFinished();
        QVERIFY(engine.context->isModelLoaded().result());
        engine.context->unloadModel().waitForFinished();
        QVERIFY(!engine.context->isModelLoaded().result());
        QCOMPARE(capture.lines(), (QStringList{"[WhisperContext] Model loaded: " + modelPath,
                                               "[WhisperContext] Model unloaded. Stack trace:", "frame 0", "frame 1"}));
    }

    void unloadOfAnEmptyEngineLogsTenFrames()
    {
        QStringList frames;
        for (int i = 0; i < 14; ++i)
            frames << QString("frame %1").arg(i);
        Engine engine = makeEngine(16, frames);
        StdoutCapture capture;
        engine.context->unloadModel().waitForFinished();
        QCOMPARE(capture.lines(), QStringList{"[WhisperContext] Model unloaded. Stack trace:"} + frames.mid(0, 10));
    }

    void realCallStackIsLogged()
    {
        auto engine = WhisperContext::create();
        StdoutCapture capture;
        engine->unloadModel().waitForFinished();
        const QStringList lines = capture.lines();
        QCOMPARE(lines.first(), QStringLiteral("[WhisperContext] Model unloaded. Stack trace:"));
        QVERIFY(lines.size() > 1 && lines.size() <= 11);
        for (const QString& line : lines.mid(1))
            QVERIFY(!line.isEmpty());
    }

    void passesFollowTheArrivingAudio()
    {
        Engine engine = loadedEngine();
        engine.context->startStreaming([](const TranscriptionSegment&) {});
        QList<int> runsAfterChunk;
        for (int chunk = 0; chunk < 7; ++chunk) {
            auto added = engine.context->addAudioSamples(samples(8000));
            QVERIFY(settle(added));
            runsAfterChunk << int(engine.recognizer->runs().size());
        }
        QCOMPARE(runsAfterChunk, (QList<int>{0, 0, 1, 1, 1, 2, 2}));
        const auto runs = engine.recognizer->runs();
        QCOMPARE(runs[0].samples.size(), 24000);
        QCOMPARE(runs[1].samples.size(), 48000);
        QVERIFY(!runs[1].parameters.noContext);
    }

    // While the main thread is busy, a pass waits for it to take its segment, and the audio goes
    // on arriving: it starts the next pass only once another chunk of it has come.
    void aBusyMainThreadDoesNotMultiplyThePasses()
    {
        Engine engine = loadedEngine();
        engine.context->startStreaming([](const TranscriptionSegment&) {}).waitForFinished();
        QList<QFuture<void>> added;
        for (int piece = 0; piece < 30; ++piece)
            added << engine.context->addAudioSamples(samples(1600));
        // The engine goes through all of it before this thread takes any segment.
        engine.context->isModelLoaded().waitForFinished();
        for (const QFuture<void>& future : added)
            QVERIFY(settle(future));
        const auto runs = engine.recognizer->runs();
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs[0].samples.size(), WhisperContext::chunkSize);
        QCOMPARE(runs[1].samples.size(), 2 * WhisperContext::chunkSize);
    }

    // A stop ends the run at once: audio that was still queued starts no pass, so the final
    // transcription does not wait behind passes nobody will see.
    void stopDropsThePassesStillQueued()
    {
        Engine engine = loadedEngine();
        engine.recognizer->holdRuns();
        engine.context->startStreaming([](const TranscriptionSegment&) {});
        QFuture<void> first = engine.context->addAudioSamples(samples(WhisperContext::chunkSize));
        QTest::qWait(100); // the first pass is under way, as a stop mostly finds it
        QList<QFuture<void>> queued;
        for (int chunk = 0; chunk < 3; ++chunk)
            queued << engine.context->addAudioSamples(samples(WhisperContext::chunkSize));
        QFuture<void> stopped = engine.context->stopStreaming();
        for (int run = 0; run < 4; ++run)
            engine.recognizer->releaseRun();
        QVERIFY(settle(stopped));
        QVERIFY(settle(first));
        for (const QFuture<void>& future : queued)
            QVERIFY(settle(future));
        // The pass that was under way, if any, ends; none of the queued audio starts another.
        QVERIFY(engine.recognizer->runs().size() <= 1);
    }

    // On a recognizer slower than the step, every pass hears all the audio that arrived while the
    // one before it ran, and starts at once: however long the dictation, the live text trails the
    // speech by one pass and at most one step, and no audio queues up. Here each pass takes as
    // long as 2.5 s of speech, for a minute of it.
    void aSlowRecognizerKeepsPaceWithTheSpeech()
    {
        Engine engine = loadedEngine();
        engine.recognizer->holdRuns();
        constexpr qsizetype chunk = 8000;
        constexpr int chunksDuringAPass = 5;
        qsizetype handedOver = 0;
        QList<double> windowEnds;
        QList<double> lags; // how far behind the audio handed over each segment's window ends
        engine.context->startStreaming([&](const TranscriptionSegment& segment) {
            windowEnds << segment.endTime();
            lags << double(handedOver) / WhisperContext::sampleRate - segment.endTime();
        });
        QList<QFuture<void>> added;
        const auto hand = [&](int chunks) {
            for (int i = 0; i < chunks; ++i) {
                added << engine.context->addAudioSamples(samples(chunk));
                handedOver += chunk;
            }
        };
        hand(3);
        QList<qsizetype> heardAtStart;
        for (int pass = 1; handedOver < 60 * WhisperContext::sampleRate; ++pass) {
            QVERIFY2(engine.recognizer->waitForRunsBegun(pass), qPrintable(QStringLiteral("pass %1").arg(pass)));
            heardAtStart << handedOver;
            hand(chunksDuringAPass);
            engine.recognizer->releaseRun();
            QVERIFY(QTest::qWaitFor([&] { return lags.size() == pass; }, hangGuardMs));
        }
        // Each window ended where the audio handed over before its pass began ended, and its
        // segment says so.
        const auto runs = engine.recognizer->runs();
        QCOMPARE(runs.size(), heardAtStart.size());
        for (qsizetype pass = 0; pass < heardAtStart.size(); ++pass) {
            const qsizetype expected = std::min(heardAtStart[pass], WhisperContext::maxWindowSamples);
            QVERIFY2(runs[pass].samples.size() == expected,
                     qPrintable(QStringLiteral("pass %1 heard %2 samples of %3")
                                    .arg(pass + 1).arg(runs[pass].samples.size()).arg(expected)));
            QCOMPARE(windowEnds[pass], double(heardAtStart[pass]) / WhisperContext::sampleRate);
        }
        const double allowed = double(chunksDuringAPass * chunk + WhisperContext::chunkSize) / WhisperContext::sampleRate;
        for (qsizetype pass = 0; pass < lags.size(); ++pass)
            QVERIFY2(lags[pass] <= allowed, qPrintable(QStringLiteral("pass %1 was %2 s behind").arg(pass + 1).arg(lags[pass])));

        // The audio of the last pass starts another, which the stop ends.
        QVERIFY(engine.recognizer->waitForRunsBegun(int(heardAtStart.size()) + 1));
        QVERIFY(settle(engine.context->stopStreaming()));
        for (const QFuture<void>& future : added)
            QVERIFY(settle(future));
    }

    // A stop or an unload ends the pass under way at once, whatever the recognizer still had to do:
    // it delivers nothing, logs no failure, and starts no other pass. The next operation, the
    // final transcription, runs to its end, also when a stop comes while it runs.
    void anEndOfStreamingEndsThePassUnderWay_data()
    {
        QTest::addColumn<bool>("unload");
        QTest::newRow("stop") << false;
        QTest::newRow("unload") << true;
    }

    void anEndOfStreamingEndsThePassUnderWay()
    {
        QFETCH(bool, unload);
        Engine engine = loadedEngine();
        engine.recognizer->holdRuns();
        int delivered = 0;
        engine.context->startStreaming([&](const TranscriptionSegment&) { ++delivered; });
        QList<QFuture<void>> added{engine.context->addAudioSamples(samples(WhisperContext::chunkSize))};
        QVERIFY(engine.recognizer->waitForRunsBegun(1));
        for (int chunk = 0; chunk < 2; ++chunk)
            added << engine.context->addAudioSamples(samples(WhisperContext::chunkSize));

        StdoutCapture capture;
        // Nothing lets the held run through: the end alone finishes it.
        QVERIFY(settle(unload ? engine.context->unloadModel() : engine.context->stopStreaming()));
        for (const QFuture<void>& future : added)
            QVERIFY(settle(future));
        QCOMPARE(engine.recognizer->runs().size(), 1);
        QCOMPARE(delivered, 0);
        const QStringList lines = capture.lines();
        QCOMPARE(lines.first(), unload ? QStringLiteral("[WhisperContext] Model unloaded. Stack trace:")
                                       : QStringLiteral("[WhisperContext] Streaming stopped"));
        QVERIFY2(lines.filter(QStringLiteral("failed")).isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));

        if (unload)
            engine.context->loadModel(modelPath);
        engine.recognizer->script({Answer{{" the whole recording"}}});
        QFuture<QString> transcription = engine.context->transcribe(samples(3 * WhisperContext::chunkSize));
        QVERIFY(engine.recognizer->waitForRunsBegun(2));
        QFuture<void> stoppedAgain = engine.context->stopStreaming();
        QTest::qWait(20); // long enough for a run that looked at the stop to have given up
        engine.recognizer->releaseRun();
        QVERIFY(settle(transcription));
        QCOMPARE(transcription.result(), QStringLiteral("the whole recording"));
        QVERIFY(settle(stoppedAgain));
    }

    void wordsAreConfirmedWhenTwoHypothesesAgree_data()
    {
        QTest::addColumn<QList<QStringList>>("hypotheses");
        QTest::addColumn<QStringList>("segments");
        QTest::newRow("first pass confirms nothing")
            << QList<QStringList>{{" Hello world"}} << QStringList{"|Hello world|partial"};
        QTest::newRow("agreement ignores case, keeps the new spelling")
            << QList<QStringList>{{" one two three"}, {" One TWO", " three four"}}
            << QStringList{"|one two three|partial", "One TWO three|four|partial"};
        QTest::newRow("a different first word confirms nothing")
            << QList<QStringList>{{" a b c"}, {" x b c"}} << QStringList{"|a b c|partial", "|x b c|partial"};
        QTest::newRow("confirmed words stay")
            << QList<QStringList>{{" a b"}, {" a b c"}, {" z q"}, {" z q r s"}}
            << QStringList{"|a b|partial", "a b|c|partial", "a b|", "a b|r s|partial"};
        QTest::newRow("agreement stops at the first difference")
            << QList<QStringList>{{" a b c d"}, {" a b x d e"}} << QStringList{"|a b c d|partial", "a b|x d e|partial"};
        QTest::newRow("silence still gives a segment")
            << QList<QStringList>{{}, {"  "}} << QStringList{"|", "|"};
        QTest::newRow("tabs and no-break spaces split, line breaks do not")
            << QList<QStringList>{{"\ta\tb\u00a0c\nd \u3000e\n"}} << QStringList{"|a b c\nd e|partial"};
    }

    void wordsAreConfirmedWhenTwoHypothesesAgree()
    {
        QFETCH(QList<QStringList>, hypotheses);
        QFETCH(QStringList, segments);
        Engine engine = loadedEngine();
        QList<Answer> answers;
        for (const QStringList& hypothesis : hypotheses)
            answers << Answer{hypothesis};
        engine.recognizer->script(answers);
        QStringList received;
        engine.context->startStreaming([&](const TranscriptionSegment& segment) { received << describe(segment); });
        for (qsizetype i = 0; i < hypotheses.size(); ++i)
            QVERIFY(settle(engine.context->addAudioSamples(samples(WhisperContext::chunkSize))));
        QCOMPARE(received, segments);
    }

    void streamingLogLineShowsPrefixes_data()
    {
        QTest::addColumn<QList<QStringList>>("hypotheses");
        QTest::addColumn<QStringList>("logged");
        QTest::newRow("short")
            << QList<QStringList>{{" hi there"}, {" hi you"}}
            << QStringList{"[WhisperContext] Streaming: confirmed='...' uncommitted='hi there...'",
                           "[WhisperContext] Streaming: confirmed='hi...' uncommitted='you...'"};
        const QString words = " alpha bravo charlie delta echo foxtrot golf";
        QTest::newRow("long")
            << QList<QStringList>{{words}, {words}}
            << QStringList{"[WhisperContext] Streaming: confirmed='...' uncommitted='alpha bravo charlie ...'",
                           "[WhisperContext] Streaming: confirmed='alpha bravo charlie delta echo...' uncommitted='...'"};
        QTest::newRow("nothing heard") << QList<QStringList>{{}} << QStringList{};
    }

    void streamingLogLineShowsPrefixes()
    {
        QFETCH(QList<QStringList>, hypotheses);
        QFETCH(QStringList, logged);
        Engine engine = loadedEngine();
        QList<Answer> answers;
        for (const QStringList& hypothesis : hypotheses)
            answers << Answer{hypothesis};
        engine.recognizer->script(answers);
        engine.context->startStreaming([](const TranscriptionSegment&) {}).waitForFinished();
        StdoutCapture capture;
        for (qsizetype i = 0; i < hypotheses.size(); ++i)
            QVERIFY(settle(engine.context->addAudioSamples(samples(WhisperContext::chunkSize))));
        QCOMPARE(capture.lines(), logged);
    }

    void streamingPrompt_data()
    {
        QTest::addColumn<QStringList>("dictionary");
        QTest::addColumn<QList<std::optional<QByteArray>>>("prompts");
        QTest::newRow("confirmed words only")
            << QStringList{} << QList<std::optional<QByteArray>>{std::nullopt, std::nullopt, QByteArray("We agree")};
        QTest::newRow("with a dictionary")
            << QStringList{"Parlova", "Qt"}
            << QList<std::optional<QByteArray>>{QByteArray("Parlova, Qt"), QByteArray("Parlova, Qt"),
                                                QByteArray("We agree. Parlova, Qt")};
        QTest::newRow("with a word too long")
            << QStringList{QString(30000, 'a'), "Qt"}
            << QList<std::optional<QByteArray>>{QByteArray("Qt"), QByteArray("Qt"), QByteArray("We agree. Qt")};
    }

    void streamingPrompt()
    {
        QFETCH(QStringList, dictionary);
        QFETCH(QList<std::optional<QByteArray>>, prompts);
        Engine engine = loadedEngine();
        engine.context->setCustomDictionary(dictionary);
        engine.context->setLanguage("auto");
        engine.recognizer->script({Answer{{" we agree"}}, Answer{{" We agree", " now"}}, Answer{{" we agree now"}}});
        engine.context->startStreaming([](const TranscriptionSegment&) {});
        QList<std::optional<QByteArray>> seen;
        for (int pass = 0; pass < 3; ++pass)
            QVERIFY(settle(engine.context->addAudioSamples(samples(WhisperContext::chunkSize))));
        for (const auto& run : engine.recognizer->runs()) {
            seen << run.parameters.initialPrompt;
            QCOMPARE(run.parameters.language, QByteArray("auto"));
        }
        QCOMPARE(seen, prompts);
    }

    void windowKeepsTheLatestFifteenSeconds()
    {
        Engine engine = loadedEngine();
        QList<TranscriptionSegment> received;
        engine.context->startStreaming([&](const TranscriptionSegment& segment) { received << segment; });
        QVERIFY(settle(engine.context->addAudioSamples(samples(WhisperContext::maxWindowSamples + 10000))));
        QVERIFY(settle(engine.context->addAudioSamples(samples(WhisperContext::chunkSize, 1e6f))));

        const auto runs = engine.recognizer->runs();
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs[0].samples.size(), WhisperContext::maxWindowSamples);
        QCOMPARE(runs[0].samples.first(), 10000.0f);
        QCOMPARE(runs[1].samples.size(), WhisperContext::maxWindowSamples);
        QCOMPARE(runs[1].samples.last(), 1e6f + float(WhisperContext::chunkSize - 1));
        QCOMPARE(received.size(), 2);
        QCOMPARE(received[0].startTime(), 0.625);
        QCOMPARE(received[0].endTime(), 15.625);
        QCOMPARE(received[1].startTime(), 2.125);
        QCOMPARE(received[1].endTime(), 17.125);
    }

    // Once the window has slid, each hypothesis starts from later audio than the confirmed words.
    void slidWindowConfirmsAfterTheWordsItStillHears_data()
    {
        QTest::addColumn<QList<QStringList>>("hypotheses");
        QTest::addColumn<QStringList>("segments");
        // The last hypothesis has lost "on" and one "the": its third "the" is the one not yet confirmed.
        QTest::newRow("a run of repeated words across the confirmed end")
            << QList<QStringList>{{" on the the the"}, {" on the the the the"}, {" the the the mat"}}
            << QStringList{"|on the the the|partial", "on the the the|the|partial", "on the the the the|mat|partial"};
        QTest::newRow("the last confirmed word heard differently")
            << QList<QStringList>{{" see you at noon"}, {" see you at noon then"}, {" you at new then bye"}}
            << QStringList{"|see you at noon|partial", "see you at noon|then|partial",
                           "see you at noon then|bye|partial"};
        QTest::newRow("a cut word and a capital at the window's start")
            << QList<QStringList>{{" thank you all"}, {" thank you all for"}, {" Ank you all for coming"}}
            << QStringList{"|thank you all|partial", "thank you all|for|partial", "thank you all for|coming|partial"};
        QTest::newRow("punctuation written differently")
            << QList<QStringList>{{" so, we start"}, {" so, we start now."}, {" So we start now, then"}}
            << QStringList{"|so, we start|partial", "so, we start|now.|partial", "so, we start|now, then|partial"};
        // The confirmed words may still be in the window: another hearing of them is not new text.
        QTest::newRow("hypotheses that share nothing with the confirmed words")
            << QList<QStringList>{{" one two"}, {" one two three"}, {" red green"}, {" red green blue"}}
            << QStringList{"|one two|partial", "one two|three|partial", "one two|red green|partial",
                           "one two|red green blue|partial"};
    }

    void slidWindowConfirmsAfterTheWordsItStillHears()
    {
        QFETCH(QList<QStringList>, hypotheses);
        QFETCH(QStringList, segments);
        Engine engine = loadedEngine();
        QList<Answer> answers;
        for (const QStringList& hypothesis : hypotheses)
            answers << Answer{hypothesis};
        engine.recognizer->script(answers);
        QStringList received;
        engine.context->startStreaming([&](const TranscriptionSegment& segment) { received << describe(segment); });
        // The first pass already trims the window.
        QVERIFY(settle(engine.context->addAudioSamples(
            samples(WhisperContext::maxWindowSamples + WhisperContext::chunkSize))));
        for (qsizetype i = 1; i < hypotheses.size(); ++i)
            QVERIFY(settle(engine.context->addAudioSamples(samples(WhisperContext::chunkSize))));
        QCOMPARE(received, segments);
    }

    void longDictationKeepsConfirming_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fragments");
        QTest::addColumn<bool>("capitals");
        QTest::addColumn<QStringList>("laterSpellings"); // said, then written later
        QTest::newRow("steady speech") << meeting << false << false << QStringList{};
        // Several windows start inside a run of "the".
        QTest::newRow("repeated words")
            << QStringLiteral(
                   "I think the the the main thing is that we we keep it simple. The the the second thing is the "
                   "price, and the price is the thing that the the the customers notice first. So the the the plan "
                   "is to keep the the the price where it is for now, and to look at it again again again in the "
                   "spring when the the the numbers are in. Then we will see, we will see, what the the the board "
                   "says about it and whether the the the price has to move after all. If it does, then it does, "
                   "and we will tell the the the team the same day so that nobody hears it from the the the "
                   "customers first. That is the the the whole plan, and the the the rest is up to the the the "
                   "market.")
            << false << false << QStringList{};
        QTest::newRow("a pause longer than the window")
            << QStringLiteral(
                   "Please add milk, eggs, bread and two kinds of cheese to the shopping list, and remind me to "
                   "call the garage about the car before noon. ~18 Also add coffee, the dark one from the shop on "
                   "the corner, and a bag of apples. Then book a table for four people on Saturday evening, "
                   "somewhere quiet near the river if that is still possible.")
            << false << false << QStringList{};
        // The first word after the pause was also among the last words confirmed before it.
        QTest::newRow("a pause longer than the window, then a word said before it")
            << QStringLiteral(
                   "Thanks for the notes from this morning. Please send the report to the client and copy the "
                   "manager on it. ~16 The second thing is the budget for the spring, which the manager wants "
                   "to see by the end of the week.")
            << false << false << QStringList{};
        // While the speaker pauses, the window holds little more than the repeated word.
        QTest::newRow("repeated word across a pause")
            << QStringLiteral(
                   "We put the box down on the the the ~11 the table by the door, and then we went back out to "
                   "the van for the the rest of the things. It took the whole afternoon, but by the evening the "
                   "the last box was in the house and the van was empty again. After that we ordered food, sat "
                   "down on the floor and ate it straight from the boxes.")
            << false << false << QStringList{};
        QTest::newRow("cut words, capitals and later spellings")
            << meeting << true << true
            << QStringList{"today.", "today,", "remembers", "remember", "Friday.", "Friday,", "full", "whole"};
    }

    void longDictationKeepsConfirming()
    {
        QFETCH(QString, text);
        QFETCH(bool, fragments);
        QFETCH(bool, capitals);
        QFETCH(QStringList, laterSpellings);
        const Speech speech(text);
        Hearing hearing;
        hearing.fragments = fragments;
        hearing.capitals = capitals;
        for (qsizetype i = 0; i + 1 < laterSpellings.size(); i += 2)
            hearing.laterSpellings.insert(laterSpellings[i], laterSpellings[i + 1]);

        constexpr int passes = 40; // 60 s
        QList<QList<HeardWord>> heard;
        QList<Answer> answers;
        for (int pass = 1; pass <= passes; ++pass) {
            heard << hear(speech, hearing, pass);
            answers << Answer{segmentsOf(heard.last())};
        }
        Engine engine = loadedEngine();
        engine.recognizer->script(answers);
        QList<TranscriptionSegment> received;
        engine.context->startStreaming([&](const TranscriptionSegment& segment) { received << segment; });
        for (int pass = 0; pass < passes; ++pass)
            QVERIFY(settle(engine.context->addAudioSamples(samples(WhisperContext::chunkSize))));
        QCOMPARE(received.size(), passes);

        // A word is agreed on when two consecutive hypotheses hear it as it was said. After each pass
        // the confirmed text is the run of agreed words from the first word on, and the uncommitted
        // text is the rest of the hypothesis.
        QList<bool> agreed(speech.words.size(), false);
        QList<qsizetype> confirmedCounts;
        for (int pass = 0; pass < passes; ++pass) {
            if (pass > 0) {
                for (const HeardWord& word : heard[pass]) {
                    for (const HeardWord& before : heard[pass - 1]) {
                        if (before.index == word.index && before.asSaid && word.asSaid)
                            agreed[word.index] = true;
                    }
                }
            }
            const qsizetype count = agreed.indexOf(false) < 0 ? agreed.size() : agreed.indexOf(false);
            QStringList uncommitted;
            for (const HeardWord& word : heard[pass]) {
                if (word.index >= count)
                    uncommitted << word.text;
            }
            const QString at = QStringLiteral("after %1 s: ").arg((pass + 1) * 1.5);
            const TranscriptionSegment& segment = received[pass];
            QCOMPARE(at + segment.text().toLower() + " | " + segment.uncommitted(),
                     at + speech.words.mid(0, count).join(QLatin1Char(' ')).toLower() + " | "
                         + uncommitted.join(QLatin1Char(' ')));
            confirmedCounts << count;
        }
        // Every word said up to the last 3 s of the dictation is confirmed by its end.
        qsizetype saidBefore57 = 0;
        while (saidBefore57 < speech.words.size() && speech.end(saidBefore57) <= 57)
            ++saidBefore57;
        QVERIFY(confirmedCounts.last() >= saidBefore57);
    }

    void typingResumesAfterAStretchThatNeverSettled()
    {
        // Two consecutive hypotheses never agree on what was said from 20 s to 36 s, longer than
        // the window; afterwards they agree again.
        const Speech speech(meeting);
        Hearing hearing;
        hearing.unsettledFrom = 20;
        hearing.unsettledTo = 36;
        constexpr int passes = 40;
        const std::optional<QStringList> streamed = streamedTexts(speech, hearing, passes);
        QVERIFY(streamed);
        const QStringList& texts = *streamed;
        QCOMPARE(texts.size(), passes);
        for (int pass = 1; pass < passes; ++pass)
            QVERIFY2(texts[pass].startsWith(texts[pass - 1]), qPrintable(texts[pass]));

        qsizetype before = 0; // the words said before the stretch
        while (speech.starts[before] < hearing.unsettledFrom)
            ++before;
        qsizetype after = before; // the first word said after it
        while (speech.starts[after] < hearing.unsettledTo)
            ++after;
        const QStringList confirmed = texts.last().split(QLatin1Char(' '));
        QCOMPARE(confirmed.mid(0, before), speech.words.mid(0, before));
        // What follows is a run of the words said after the stretch, up to the end of the dictation.
        const QStringList resumed = confirmed.mid(before);
        QVERIFY(resumed.size() >= 10);
        const qsizetype first = speech.words.indexOf(resumed.first(), after);
        QVERIFY(first >= after);
        QCOMPARE(resumed, speech.words.mid(first, resumed.size()));
        QVERIFY(speech.end(first + resumed.size() - 1) > 56);
    }

    // Dictations drawn at random from a small vocabulary, so that the words after a pause often
    // repeat words confirmed before it, with pauses from a breath to longer than the window. The
    // confirmed text is always the start of what was said, and once the speaker has been silent
    // for a while it holds every word.
    void confirmedTextIsWhatWasSaid_data()
    {
        QTest::addColumn<bool>("fragments");
        QTest::addColumn<bool>("capitals");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("clean hearing") << false << false << 0u;
        QTest::newRow("cut words and capitals") << true << true << 2u;
    }

    void confirmedTextIsWhatWasSaid()
    {
        QFETCH(bool, fragments);
        QFETCH(bool, capitals);
        QFETCH(quint32, seed);
        Hearing hearing;
        hearing.fragments = fragments;
        hearing.capitals = capitals;
        QRandomGenerator random(seed);
        for (int dictation = 0; dictation < 100; ++dictation) {
            const QString fault = streamingFault(randomDictation(random), hearing);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("dictation %1 %2").arg(dictation).arg(fault)));
        }
    }

    void recognizerErrorRetriesWithTheNextChunk()
    {
        Engine engine = loadedEngine();
        engine.recognizer->script({Answer{{" one two"}}, Answer{{}, 3}, Answer{{" one two three"}}});
        QStringList received;
        engine.context->startStreaming([&](const TranscriptionSegment& segment) { received << describe(segment); });
        QVERIFY(settle(engine.context->addAudioSamples(samples(WhisperContext::chunkSize))));
        StdoutCapture capture;
        QVERIFY(settle(engine.context->addAudioSamples(samples(WhisperContext::chunkSize))));
        QCOMPARE(capture.lines(), QStringList{"[WhisperContext] Streaming transcription failed with code 3"});
        QVERIFY(settle(engine.context->addAudioSamples(samples(100))));
        QCOMPARE(engine.recognizer->runs().size(), 3);
        // The failed pass left the words alone: the third pass agrees with the first.
        QCOMPARE(received, (QStringList{"|one two|partial", "one two|three|partial"}));
    }

    void errorAfterATrimRetriesWithTheNextChunk()
    {
        Engine engine = loadedEngine();
        engine.recognizer->script({Answer{{" full"}}, Answer{{}, 2}});
        engine.context->startStreaming([](const TranscriptionSegment&) {});
        QVERIFY(settle(engine.context->addAudioSamples(samples(WhisperContext::maxWindowSamples))));
        QVERIFY(settle(engine.context->addAudioSamples(samples(WhisperContext::chunkSize))));
        // The failed pass trimmed the window; its new audio still counts as unprocessed.
        QVERIFY(settle(engine.context->addAudioSamples(samples(100))));
        QCOMPARE(engine.recognizer->runs().size(), 3);
    }

    void stopReleasesTheCallback()
    {
        Engine engine = loadedEngine();
        auto owner = std::make_shared<int>(0);
        engine.context->startStreaming([owner](const TranscriptionSegment&) { ++*owner; });
        QVERIFY(settle(engine.context->addAudioSamples(samples(WhisperContext::chunkSize))));
        QCOMPARE(*owner, 1);
        engine.context->stopStreaming().waitForFinished();
        QCOMPARE(owner.use_count(), 1);
    }

    void stoppedStreamIgnoresAudio()
    {
        Engine engine = loadedEngine();
        int delivered = 0;
        engine.context->startStreaming([&](const TranscriptionSegment&) { ++delivered; });
        QVERIFY(settle(engine.context->addAudioSamples(samples(16000))));
        StdoutCapture capture;
        engine.context->stopStreaming();
        QVERIFY(settle(engine.context->addAudioSamples(samples(WhisperContext::chunkSize * 2))));
        QCOMPARE(capture.lines(), QStringList{"[WhisperContext] Streaming stopped"});
        QVERIFY(engine.recognizer->runs().isEmpty());
        QCOMPARE(delivered, 0);

        // A new run starts from an empty window.
        engine.context->startStreaming([&](const TranscriptionSegment&) { ++delivered; });
        QVERIFY(settle(engine.context->addAudioSamples(samples(WhisperContext::chunkSize))));
        QCOMPARE(engine.recognizer->runs().size(), 1);
        QCOMPARE(engine.recognizer->runs()[0].samples.size(), WhisperContext::chunkSize);
    }

    void unloadEndsStreaming()
    {
        Engine engine = loadedEngine();
        engine.context->startStreaming([](const TranscriptionSegment&) {});
        engine.context->unloadModel();
        engine.context->loadModel(modelPath);
        QVERIFY(settle(engine.context->addAudioSamples(samples(WhisperContext::chunkSize))));
        QVERIFY(engine.recognizer->runs().isEmpty());
    }

    void engineWorksWhileASegmentIsDelivered()
    {
        Engine engine = loadedEngine();
        engine.recognizer->script({Answer{{" streamed"}}, Answer{{" whole recording"}}, Answer{{" again"}}});
        QString batch;
        QFuture<void> chunkDuringDelivery;
        QStringList received;
        engine.context->startStreaming([&](const TranscriptionSegment& segment) {
            received << describe(segment);
            if (received.size() > 1)
                return;
            // The pass waits for this callback; the engine is free meanwhile.
            batch = engine.context->transcribe(samples(16000)).result();
            chunkDuringDelivery = engine.context->addAudioSamples(samples(100));
        });
        QVERIFY(settle(engine.context->addAudioSamples(samples(WhisperContext::chunkSize))));
        QCOMPARE(batch, QStringLiteral("whole recording"));
        // The chunk that arrived meanwhile is new audio for the next pass, not a pass of its own.
        QVERIFY(settle(chunkDuringDelivery));
        QCOMPARE(engine.recognizer->runs().size(), 2);
        QVERIFY(settle(engine.context->addAudioSamples(samples(WhisperContext::chunkSize - 101))));
        QCOMPARE(engine.recognizer->runs().size(), 2);
        QVERIFY(settle(engine.context->addAudioSamples(samples(1))));
        QCOMPARE(engine.recognizer->runs().size(), 3);
        QCOMPARE(engine.recognizer->runs()[2].samples.size(), 2 * WhisperContext::chunkSize);
        QCOMPARE(received, (QStringList{"|streamed|partial", "|again|partial"}));
    }

    void workRunsOffTheMainThreadAndAnswersOnIt()
    {
        Engine engine = loadedEngine();
        engine.recognizer->script({Answer{{" done"}}});
        QThread* answeredOn = nullptr;
        QString text;
        auto answered = engine.context->transcribe(samples(1600)).then(this, [&](const QString& result) {
            answeredOn = QThread::currentThread();
            text = result;
        });
        QVERIFY(settle(answered));
        QCOMPARE(text, QStringLiteral("done"));
        QCOMPARE(answeredOn, thread());
        QVERIFY(engine.recognizer->runs()[0].thread != thread());

        std::optional<QString> failedWith;
        auto failed = engine.context->loadModel(modelPath + ".missing")
                          .then(this, [] {})
                          .onFailed(this, [&](const WhisperContextError& error) { failedWith = error.caseName(); });
        QVERIFY(settle(failed));
        QCOMPARE(failedWith, QStringLiteral("modelNotFound"));
    }

    void pendingWorkKeepsTheEngineAlive()
    {
        Engine engine = loadedEngine();
        engine.recognizer->script({Answer{{" late"}}});
        QFuture<QString> result = engine.context->transcribe(samples(1600));
        engine.context.reset();
        QCOMPARE(result.result(), QStringLiteral("late"));
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestWhisperContext)
#include "tst_whispercontext.moc"
