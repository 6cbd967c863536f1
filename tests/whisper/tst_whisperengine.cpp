// The engine through real whisper.cpp with the generated test models.
#include "FutureFailure.h"
#include "Core/RecognizerParameters.h"
#include "Core/WhisperContext.h"
#include "Core/WhisperRecognizer.h"
#include "Platform/Linux/LinuxProcessInfo.h"
#include "StdoutCapture.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

namespace {
QString model(const char* name)
{
    return testModelsDir() + QLatin1Char('/') + QLatin1String(name);
}

// A quiet tone, so that the recognizer gets audio that is neither silence nor noise.
QList<float> tone(double seconds)
{
    QList<float> samples(qsizetype(seconds * WhisperContext::sampleRate));
    for (qsizetype i = 0; i < samples.size(); ++i)
        samples[i] = float(0.1 * std::sin(2 * M_PI * 440.0 * double(i) / WhisperContext::sampleRate));
    return samples;
}

std::optional<WhisperContextError::Code> failure(QFuture<void> future)
{
    return failureCode<WhisperContextError>(std::move(future));
}

std::shared_ptr<WhisperContext> loaded(const char* name)
{
    auto engine = WhisperContext::create();
    engine->loadModel(model(name)).waitForFinished();
    return engine;
}

// whisper.cpp under the engine, watched: how many runs have begun, and what each answered.
class WatchedRecognizer : public Recognizer {
public:
    LoadResult load(const QString& path) override { return m_whisper.load(path); }
    void unload() override { m_whisper.unload(); }
    bool hasModel() const override { return m_whisper.hasModel(); }
    int run(const RecognizerParameters& parameters, const float* samples, int count) override
    {
        ++m_begun;
        const int code = m_whisper.run(parameters, samples, count);
        const std::lock_guard lock(m_mutex);
        m_codes << code;
        return code;
    }
    QStringList segmentTexts() const override { return m_whisper.segmentTexts(); }

    int begun() const { return m_begun; }
    QList<int> codes() const
    {
        const std::lock_guard lock(m_mutex);
        return m_codes;
    }

private:
    WhisperRecognizer m_whisper;
    std::atomic<int> m_begun = 0;
    mutable std::mutex m_mutex;
    QList<int> m_codes;
};
} // namespace

class TestWhisperEngine : public QObject {
    Q_OBJECT

private slots:
    void scriptedModelTranscribes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("dictionary");
        QTest::newRow("english") << "hello-en.bin" << "en" << QStringList{};
        QTest::newRow("english, detected") << "hello-en.bin" << "auto" << QStringList{};
        QTest::newRow("multilingual, detected") << "hello-multi.bin" << "auto" << QStringList{};
        QTest::newRow("multilingual with a prompt") << "hello-multi.bin" << "en" << QStringList{"Parlova", "Qt"};
        QTest::newRow("english with a prompt") << "hello-en.bin" << "auto" << QStringList{"Kubernetes"};
        // The tokenizer recurses once per letter: 30,000 letters overflowed its stack.
        QTest::newRow("a stored word too long to prompt")
            << "hello-en.bin" << "en" << QStringList{QString(30000, QLatin1Char('a')), "Kubernetes"};
    }

    void scriptedModelTranscribes()
    {
        QFETCH(QString, file);
        QFETCH(QString, language);
        QFETCH(QStringList, dictionary);
        auto engine = loaded(file.toUtf8().constData());
        engine->setLanguage(language).waitForFinished();
        engine->setCustomDictionary(dictionary).waitForFinished();
        StdoutCapture capture;
        QCOMPARE(engine->transcribe(tone(1.5)).result(), QStringLiteral("Hello world."));
        QCOMPARE(capture.lines(), (QStringList{"[WhisperContext] Transcribing 24000 samples in batch...",
                                               "[WhisperContext] Batch transcription complete: 'Hello world....'"}));
    }

    void segmentsAreJoinedAndTrimmed()
    {
        // whisper.cpp decodes 30 s at a time: 40 s give two windows, each a segment " Hello world.".
        auto engine = loaded("hello-en.bin");
        QCOMPARE(engine->transcribe(tone(40)).result(), QStringLiteral("Hello world. Hello world."));
    }

    void longResultIsCutOnlyInTheLog()
    {
        auto engine = loaded("long-en.bin");
        StdoutCapture capture;
        const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog beside the quiet river bank.");
        QCOMPARE(engine->transcribe(tone(1.5)).result(), text);
        QCOMPARE(capture.lines().last(),
                 "[WhisperContext] Batch transcription complete: '" + text.left(50) + "...'");
    }

    void missingFileKeepsTheModel()
    {
        auto engine = loaded("hello-en.bin");
        QCOMPARE(failure(engine->loadModel(model("absent.bin"))), WhisperContextError::Code::modelNotFound);
        QCOMPARE(engine->transcribe(tone(1.5)).result(), QStringLiteral("Hello world."));
    }

    void unreadableFileEmptiesTheEngine_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("not a model\n");
        QByteArray truncated(4096, '\0');
        const quint32 magic = 0x67676d6c;
        std::memcpy(truncated.data(), &magic, sizeof magic);
        QTest::newRow("header only") << truncated;
        // A real model cut inside its header: whisper.cpp reads it as a model without weights.
        QFile real(model("hello-en.bin"));
        QVERIFY(real.open(QIODevice::ReadOnly));
        const QByteArray whole = real.readAll();
        for (qsizetype cut : {4, 100, 5000, 64000, 65000})
            QTest::addRow("real model cut after %lld bytes", qlonglong(cut)) << whole.left(cut);
    }

    void unreadableFileEmptiesTheEngine()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath("broken.bin");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        auto engine = loaded("hello-en.bin");
        StdoutCapture capture;
        QCOMPARE(failure(engine->loadModel(path)), WhisperContextError::Code::modelLoadFailed);
        QVERIFY(capture.lines().contains("[WhisperContext] Couldn't load model at " + path));
        QCOMPARE(engine->transcribe(tone(1.5)).result(), QString());
        QCOMPARE(capture.lines().last(), QStringLiteral("[WhisperContext] Cannot transcribe: model not loaded"));
    }

    void randomModelLoadsAndUnloads()
    {
        auto engine = WhisperContext::create();
        StdoutCapture capture;
        engine->loadModel(model("random-tiny.bin")).waitForFinished();
        QVERIFY(engine->isModelLoaded().result());
        // A second load replaces the first model.
        engine->loadModel(model("hello-en.bin")).waitForFinished();
        QCOMPARE(engine->transcribe(tone(1.5)).result(), QStringLiteral("Hello world."));
        const QStringList lines = capture.lines();
        QCOMPARE(lines.first(), "[WhisperContext] Model loaded: " + model("random-tiny.bin"));
        QCOMPARE(lines.at(1), QStringLiteral("[WhisperContext] Model unloaded. Stack trace:"));
        QVERIFY(lines.contains("[WhisperContext] Model loaded: " + model("hello-en.bin")));
    }

    void streamingConfirmsTheRepeatedPhrase()
    {
        auto engine = loaded("hello-en.bin");
        QList<TranscriptionSegment> received;
        engine->startStreaming([&](const TranscriptionSegment& segment) { received << segment; });
        for (int pass = 0; pass < 2; ++pass) {
            auto added = engine->addAudioSamples(tone(1.5));
            QVERIFY(QTest::qWaitFor([&] { return added.isFinished(); }, hangGuardMs));
        }
        QCOMPARE(received.size(), 2);
        QCOMPARE(received[0].text(), QString());
        QCOMPARE(received[0].uncommitted(), QStringLiteral("Hello world."));
        QVERIFY(received[0].isPartial());
        QCOMPARE(received[1].text(), QStringLiteral("Hello world."));
        QCOMPARE(received[1].endTime(), 3.0);
        engine->stopStreaming().waitForFinished();
    }

    // An interruption ends whisper.cpp's run wherever it stands, inside the encoder too: asked
    // before the run or while the encoder computes (hello-slow.bin's run is nearly all encoder), the
    // run gives up long before the same run would end uninterrupted, and the next run on the model
    // transcribes as ever.
    void anInterruptionEndsTheRunInItsEncoder_data()
    {
        QTest::addColumn<bool>("beforeTheRun");
        QTest::newRow("asked before the run") << true;
        QTest::newRow("asked while the encoder runs") << false;
    }

    void anInterruptionEndsTheRunInItsEncoder()
    {
        QFETCH(bool, beforeTheRun);
        WhisperRecognizer recognizer;
        QCOMPARE(recognizer.load(model("hello-slow.bin")), Recognizer::LoadResult::loaded);
        const QList<float> audio = tone(1.5);
        std::atomic<quint64> ends = 0;
        const auto pass = [&] {
            return RecognizerParameters::streaming(WhisperContext::cpuCount(), "en", {}, {&ends, ends.load()});
        };
        const auto run = [&](const RecognizerParameters& parameters) {
            return recognizer.run(parameters, audio.constData(), int(audio.size()));
        };
        QElapsedTimer timer;

        // The same run to its end, for comparison.
        timer.start();
        QCOMPARE(run(pass()), 0);
        const qint64 whole = timer.elapsed();
        QCOMPARE(recognizer.segmentTexts().join(QString()).trimmed(), QStringLiteral("Hello world."));

        const RecognizerParameters interrupted = pass();
        int code = 0;
        qint64 askedAt = 0;
        qint64 endedAt = 0;
        if (beforeTheRun) {
            ++ends;
            timer.start();
            code = run(interrupted);
            endedAt = timer.elapsed();
        } else {
            timer.start();
            std::thread running([&] {
                code = run(interrupted);
                endedAt = timer.elapsed();
            });
            QThread::msleep(quint64(whole / 8));
            askedAt = timer.elapsed();
            ++ends;
            running.join();
        }
        QVERIFY2(code < 0, qPrintable(QString::number(code)));
        QVERIFY2(endedAt - askedAt < whole / 4,
                 qPrintable(QStringLiteral("the run ended %1 ms after it was asked to; the whole run takes %2 ms")
                                .arg(endedAt - askedAt)
                                .arg(whole)));

        QCOMPARE(run(RecognizerParameters::batch(WhisperContext::cpuCount(), "en", {})), 0);
        QCOMPARE(recognizer.segmentTexts().join(QString()).trimmed(), QStringLiteral("Hello world."));
    }

    // A stop or an unload cuts the engine's streaming pass short where it stands: the release waits
    // far less than a run of the same model takes (hello-slow.bin's, over a second), the pass
    // delivers nothing, and the model then transcribes the whole recording as ever.
    void aReleaseCutsTheRunningPassShort_data()
    {
        QTest::addColumn<bool>("unload");
        QTest::newRow("stop") << false;
        QTest::newRow("unload") << true;
    }

    void aReleaseCutsTheRunningPassShort()
    {
        QFETCH(bool, unload);
        auto recognizer = std::make_unique<WatchedRecognizer>();
        WatchedRecognizer* watched = recognizer.get();
        auto engine = WhisperContext::create(std::move(recognizer), std::make_unique<LinuxProcessInfo>());
        engine->loadModel(model("hello-slow.bin")).waitForFinished();
        int delivered = 0;
        engine->startStreaming([&](const TranscriptionSegment&) { ++delivered; }).waitForFinished();
        QFuture<void> added = engine->addAudioSamples(tone(1.5));
        QVERIFY(QTest::qWaitFor([&] { return watched->begun() == 1; }, hangGuardMs));
        StdoutCapture capture;
        QElapsedTimer timer;
        timer.start();
        QFuture<void> released = unload ? engine->unloadModel() : engine->stopStreaming();
        QVERIFY(QTest::qWaitFor([&] { return released.isFinished(); }, hangGuardMs));
        const qint64 releaseWait = timer.elapsed();
        QVERIFY(QTest::qWaitFor([&] { return added.isFinished(); }, hangGuardMs));
        QCOMPARE(watched->codes().size(), 1);
        QVERIFY2(watched->codes().first() < 0, qPrintable(QString::number(watched->codes().first())));
        QCOMPARE(capture.lines().value(0),
                 unload ? QStringLiteral("[WhisperContext] Model unloaded. Stack trace:")
                        : QStringLiteral("[WhisperContext] Streaming stopped"));
        QCOMPARE(delivered, 0);

        if (unload)
            engine->loadModel(model("hello-slow.bin")).waitForFinished();
        timer.start();
        QCOMPARE(engine->transcribe(tone(3)).result(), QStringLiteral("Hello world."));
        const qint64 wholeRun = timer.elapsed();
        QCOMPARE(watched->codes().size(), 2);
        QCOMPARE(watched->codes().last(), 0);
        QVERIFY2(releaseWait < wholeRun / 4,
                 qPrintable(QStringLiteral("the release waited %1 ms; a whole run takes %2 ms").arg(releaseWait).arg(wholeRun)));
    }

    void parameterBlockReachesWhisper_data()
    {
        QTest::addColumn<bool>("streaming");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("batch, no prompt") << false << "";
        QTest::newRow("batch, prompted") << false << "Parlova, Qt";
        QTest::newRow("streaming, no prompt") << true << "";
        QTest::newRow("streaming, prompted") << true << "we said. Parlova";
    }

    void parameterBlockReachesWhisper()
    {
        QFETCH(bool, streaming);
        QFETCH(QString, prompt);
        const RecognizerParameters block =
            streaming ? RecognizerParameters::streaming(3, "auto", prompt)
                      : RecognizerParameters::batch(3, "auto", prompt.isEmpty() ? QStringList() : prompt.split(", "));
        const whisper_full_params defaults = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
        const whisper_full_params full = WhisperRecognizer::fullParameters(block);

        QCOMPARE(full.strategy, WHISPER_SAMPLING_GREEDY);
        QCOMPARE(full.n_threads, 3);
        QCOMPARE(full.offset_ms, 0);
        QCOMPARE(full.translate, false);
        QCOMPARE(full.no_context, !streaming);
        QCOMPARE(full.single_segment, false);
        QCOMPARE(full.print_special, false);
        QCOMPARE(full.print_progress, false);
        QCOMPARE(full.print_realtime, false);
        QCOMPARE(full.print_timestamps, false);
        QCOMPARE(QByteArray(full.language), QByteArray("auto"));
        if (prompt.isEmpty())
            QCOMPARE(full.initial_prompt, defaults.initial_prompt);
        else
            QCOMPARE(QString::fromUtf8(full.initial_prompt), prompt);
        // Everything else keeps whisper.cpp's defaults.
        QCOMPARE(full.temperature_inc, defaults.temperature_inc);
        QCOMPARE(full.greedy.best_of, defaults.greedy.best_of);
        QCOMPARE(full.token_timestamps, defaults.token_timestamps);
        QCOMPARE(full.n_max_text_ctx, defaults.n_max_text_ctx);
        QCOMPARE(full.detect_language, defaults.detect_language);
        QCOMPARE(full.carry_initial_prompt, defaults.carry_initial_prompt);

        const whisper_context_params context = WhisperRecognizer::contextParameters();
        QVERIFY(context.flash_attn);
        QCOMPARE(context.use_gpu, whisper_context_default_params().use_gpu);
    }

    void threadCountFollowsTheProcessors()
    {
        const int processors = LinuxProcessInfo().processorCount();
        QCOMPARE(processors, QThread::idealThreadCount());
        QCOMPARE(WhisperContext::cpuCount(), std::clamp(processors - 2, 1, 8));
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestWhisperEngine)
#include "tst_whisperengine.moc"
