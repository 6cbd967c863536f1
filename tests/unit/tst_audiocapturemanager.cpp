#include "Managers/AudioCaptureManager.h"
#include "Platform/Fake/FakeAudioSource.h"
#include "Platform/Fake/FakeDefaultSourceProvider.h"
#include "Platform/Fake/FakeMicrophoneAuthorization.h"
#include "StdoutCapture.h"
#include "TestMain.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <cmath>
#include <memory>

Q_DECLARE_METATYPE(AudioInputFormat)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
using Samples = QList<float>;

// A buffer whose every channel repeats pattern[channel] over the frames.
AudioInputBuffer patternBuffer(AudioInputFormat format, qsizetype frames, const QList<Samples>& patterns)
{
    AudioInputBuffer buffer;
    buffer.format = format;
    for (int channel = 0; channel < format.channelCount; ++channel) {
        const Samples& pattern = patterns.value(channel, patterns.last());
        Samples samples(frames);
        for (qsizetype i = 0; i < frames; ++i)
            samples[i] = pattern[i % pattern.size()];
        buffer.channels.append(samples);
    }
    return buffer;
}

AudioInputBuffer constantBuffer(AudioInputFormat format, qsizetype frames, float value)
{
    return patternBuffer(format, frames, {{value}});
}

// Mono buffer whose sample i is i.
AudioInputBuffer rampBuffer(double rate, qsizetype frames)
{
    AudioInputBuffer buffer;
    buffer.format = {rate, 1};
    Samples samples(frames);
    for (qsizetype i = 0; i < frames; ++i)
        samples[i] = float(i);
    buffer.channels.append(samples);
    return buffer;
}

QList<AudioInputBuffer> repeated(const AudioInputBuffer& buffer, int count)
{
    return QList<AudioInputBuffer>(count, buffer);
}

// The service with a fake microphone, as the tests drive it.
struct Capture {
    explicit Capture(AudioInputFormat format = {48000, 2})
        : manager(
            [this, format] {
                auto created = std::make_unique<FakeAudioSource>();
                created->setFormat(format);
                source = created.get();
                return created;
            },
            std::make_unique<FakeMicrophoneAuthorization>())
    {
    }

    // Starts the recording (the fake exists from then on) and delivers the buffers.
    void record(const QList<AudioInputBuffer>& buffers, AudioCaptureManager::StreamingCallback callback = {})
    {
        QVERIFY(!manager.startRecording(std::move(callback)));
        source->deliver(buffers);
        QCoreApplication::sendPostedEvents();
    }

    FakeAudioSource* source = nullptr;
    AudioCaptureManager manager;
};

// A desktop whose audio system offers a built-in microphone and a headset besides its own default
// input, each with a rate of its own, and whose sound server names its default source.
struct DesktopCapture {
    static constexpr AudioInputFormat qtDefault{44100, 1};
    static constexpr AudioInputFormat builtIn{48000, 2};
    static constexpr AudioInputFormat headset{16000, 1};

    DesktopCapture()
        : DesktopCapture(std::make_unique<FakeDefaultSourceProvider>())
    {
    }

    // Records one buffer of 4096 frames in the chosen device's format; the number of samples it
    // gave, which tells the rate the service resampled from.
    qsizetype recordOneBuffer()
    {
        if (manager.startRecording())
            return -1;
        const AudioInputFormat format = source->inputFormat();
        source->deliver({constantBuffer(format, 4096, 0.5f)});
        return manager.stopRecording().size();
    }

    FakeAudioSource* source = nullptr;
    FakeDefaultSourceProvider* server;
    AudioCaptureManager manager;

private:
    explicit DesktopCapture(std::unique_ptr<FakeDefaultSourceProvider> provider)
        : server(provider.get())
        , manager(
            [this] {
                auto created = std::make_unique<FakeAudioSource>();
                created->setFormat(qtDefault);
                created->addInputDevice(QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo"), builtIn);
                created->addInputDevice(QStringLiteral("bluez_input.headset"), headset);
                source = created.get();
                return created;
            },
            std::make_unique<FakeMicrophoneAuthorization>(), std::move(provider))
    {
    }
};
} // namespace

class TestAudioCaptureManager : public QObject {
    Q_OBJECT

private slots:
    void resamplesEachBufferToSixteenKilohertz_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("expectedPerBuffer");
        QTest::newRow("16 kHz passes through") << 16000.0 << 1 << 4096 << 4096;
        QTest::newRow("48 kHz stereo") << 48000.0 << 2 << 4096 << 1365;
        QTest::newRow("44.1 kHz") << 44100.0 << 1 << 4096 << 1486;
        QTest::newRow("44.1 kHz stereo, odd length") << 44100.0 << 2 << 1001 << 363;
        QTest::newRow("22.05 kHz") << 22050.0 << 1 << 4096 << 2972;
        QTest::newRow("8 kHz doubles") << 8000.0 << 1 << 4096 << 8192;
        QTest::newRow("48 kHz, odd length") << 48000.0 << 2 << 1000 << 333;
        QTest::newRow("48 kHz, too short for one sample") << 48000.0 << 1 << 2 << 0;
        QTest::newRow("96 kHz six channels") << 96000.0 << 6 << 4096 << 682;
    }

    void resamplesEachBufferToSixteenKilohertz()
    {
        QFETCH(double, rate);
        QFETCH(int, channels);
        QFETCH(int, frames);
        QFETCH(int, expectedPerBuffer);
        const AudioInputFormat format{rate, channels};
        Capture capture(format);
        capture.record(repeated(constantBuffer(format, frames, 0.25f), 3));
        const Samples samples = capture.manager.stopRecording();
        QCOMPARE(samples.size(), 3 * expectedPerBuffer);
        for (float sample : samples)
            QCOMPARE(sample, 0.25f);
    }

    // Each buffer is interpolated on its own: the position starts again at every buffer's first sample.
    void interpolatesLinearlyWithinEachBuffer_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<Samples>("expectedStart");
        QTest::addColumn<Samples>("expectedEnd");
        QTest::newRow("48 kHz takes every third sample") << 48000.0 << Samples{0, 3, 6, 9} << Samples{4086, 4089, 4092};
        QTest::newRow("44.1 kHz") << 44100.0 << Samples{0, 2.75625f, 5.5125f, 8.26875f}
                                  << Samples{4087.51875f, 4090.275f, 4093.03125f};
        QTest::newRow("8 kHz holds the last sample") << 8000.0 << Samples{0, 0.5f, 1, 1.5f}
                                                      << Samples{4094.5f, 4095, 4095};
    }

    void interpolatesLinearlyWithinEachBuffer()
    {
        QFETCH(double, rate);
        QFETCH(Samples, expectedStart);
        QFETCH(Samples, expectedEnd);
        Capture capture({rate, 1});
        capture.record({rampBuffer(rate, 4096), rampBuffer(rate, 4096)});
        const Samples samples = capture.manager.stopRecording();
        const qsizetype perBuffer = samples.size() / 2;
        for (qsizetype buffer : {qsizetype(0), perBuffer}) {
            for (qsizetype i = 0; i < expectedStart.size(); ++i)
                QVERIFY2(qAbs(samples[buffer + i] - expectedStart[i]) < 1e-3f, qPrintable(QString::number(i)));
            const qsizetype endOffset = buffer + perBuffer - expectedEnd.size();
            for (qsizetype i = 0; i < expectedEnd.size(); ++i)
                QVERIFY2(qAbs(samples[endOffset + i] - expectedEnd[i]) < 1e-2f, qPrintable(QString::number(i)));
        }
    }

    void mixesChannelsToTheirMean_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<QList<Samples>>("patterns");
        QTest::addColumn<float>("expected");
        QTest::newRow("opposite stereo cancels") << 2 << QList<Samples>{{0.5f}, {-0.5f}} << 0.0f;
        QTest::newRow("right only is halved") << 2 << QList<Samples>{{0}, {0.8f}} << 0.4f;
        QTest::newRow("three channels") << 3 << QList<Samples>{{0.3f}, {0.6f}, {0.9f}} << 0.6f;
    }

    void mixesChannelsToTheirMean()
    {
        QFETCH(int, channels);
        QFETCH(QList<Samples>, patterns);
        QFETCH(float, expected);
        const AudioInputFormat format{16000, channels};
        Capture capture(format);
        capture.record({patternBuffer(format, 4096, patterns)});
        const Samples samples = capture.manager.stopRecording();
        QCOMPARE(samples.size(), 4096);
        for (float sample : samples)
            QVERIFY(qAbs(sample - expected) < 1e-6f);
    }

    // The level is the first channel's loudness: -60 dB and below give 0, 0 dB gives 1.
    void levelFollowsTheFirstChannel_data()
    {
        QTest::addColumn<QList<Samples>>("patterns");
        QTest::addColumn<float>("expected");
        QTest::newRow("silence") << QList<Samples>{{0}, {0}} << 0.0f;
        QTest::newRow("full-scale square wave") << QList<Samples>{{1, -1}, {1, -1}} << 1.0f;
        QTest::newRow("-20 dB") << QList<Samples>{{0.1f, -0.1f}, {0}} << float(40.0 / 60.0);
        QTest::newRow("-6 dB") << QList<Samples>{{0.5f}, {0}} << float((20 * std::log10(0.5) + 60) / 60);
        QTest::newRow("-80 dB is floored") << QList<Samples>{{0.0001f}, {0}} << 0.0f;
        QTest::newRow("loud right channel is not measured") << QList<Samples>{{0}, {1}} << 0.0f;
        QTest::newRow("quiet right channel is not measured") << QList<Samples>{{1}, {0}} << 1.0f;
    }

    void levelFollowsTheFirstChannel()
    {
        QFETCH(QList<Samples>, patterns);
        QFETCH(float, expected);
        const AudioInputFormat format{48000, 2};
        Capture capture(format);
        QSignalSpy levelChanged(&capture.manager, &AudioCaptureManager::audioLevelChanged);
        capture.record({patternBuffer(format, 4096, patterns)});
        QVERIFY2(qAbs(capture.manager.audioLevel() - expected) < 1e-4f, qPrintable(QString::number(capture.manager.audioLevel())));
        QCOMPARE(levelChanged.size(), expected == 0.0f ? 0 : 1);
    }

    // A buffer of no frames counts as silence; one without float samples is ignored altogether.
    void emptyAndUnreadableBuffers_data()
    {
        QTest::addColumn<bool>("hasFloatData");
        QTest::addColumn<float>("expectedLevel");
        QTest::newRow("no frames") << true << 0.0f;
        QTest::newRow("no float data") << false << 1.0f;
    }

    void emptyAndUnreadableBuffers()
    {
        QFETCH(bool, hasFloatData);
        QFETCH(float, expectedLevel);
        const AudioInputFormat format{16000, 1};
        Capture capture(format);
        AudioInputBuffer odd{format, {}};
        if (hasFloatData)
            odd.channels.append(Samples{});
        capture.record({constantBuffer(format, 10000, 1.0f), odd});
        QCOMPARE(capture.manager.audioLevel(), expectedLevel);
        QCOMPARE(capture.manager.stopRecording().size(), 10000);
    }

    // A chunk is everything gathered since the one before, handed over once it reaches 8000 samples.
    void handsOverChunksWhileRecording_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("buffers");
        QTest::addColumn<QList<qsizetype>>("expectedChunks");
        QTest::addColumn<qsizetype>("expectedTotal");
        QTest::newRow("16 kHz") << 16000.0 << 2 << QList<qsizetype>{8192} << qsizetype(8192);
        QTest::newRow("48 kHz, sixth buffer") << 48000.0 << 6 << QList<qsizetype>{8190} << qsizetype(8190);
        QTest::newRow("48 kHz, five buffers") << 48000.0 << 5 << QList<qsizetype>{} << qsizetype(6825);
        QTest::newRow("48 kHz, remainder kept") << 48000.0 << 13 << QList<qsizetype>{8190, 8190} << qsizetype(17745);
        QTest::newRow("44.1 kHz") << 44100.0 << 6 << QList<qsizetype>{8916} << qsizetype(8916);
        QTest::newRow("8 kHz, every buffer") << 8000.0 << 3 << QList<qsizetype>{8192, 8192, 8192} << qsizetype(24576);
    }

    void handsOverChunksWhileRecording()
    {
        QFETCH(double, rate);
        QFETCH(int, buffers);
        QFETCH(QList<qsizetype>, expectedChunks);
        QFETCH(qsizetype, expectedTotal);
        Capture capture({rate, 1});
        QList<Samples> chunks;
        std::thread::id chunkThread;
        capture.record(repeated(rampBuffer(rate, 4096), buffers), [&](const Samples& chunk) {
            chunks.append(chunk);
            chunkThread = std::this_thread::get_id();
        });
        const Samples recording = capture.manager.stopRecording();

        QList<qsizetype> sizes;
        Samples handedOver;
        for (const Samples& chunk : chunks) {
            sizes.append(chunk.size());
            handedOver.append(chunk);
        }
        QCOMPARE(sizes, expectedChunks);
        QCOMPARE(recording.size(), expectedTotal);
        QCOMPARE(handedOver, recording.first(handedOver.size()));
        if (!chunks.isEmpty())
            QCOMPARE(chunkThread, capture.source->lastDeliveryThread());
        QVERIFY(chunkThread != std::this_thread::get_id());
    }

    void asyncStreamingHandsChunksToTheMainThread()
    {
        Capture capture({16000, 1});
        QList<Samples> chunks;
        bool onMainThread = true;
        QVERIFY(!capture.manager.startRecordingWithAsyncStreaming([&](const Samples& chunk) {
            chunks.append(chunk);
            onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        }));
        capture.source->deliver(repeated(constantBuffer({16000, 1}, 4096, 0.5f), 4));
        QVERIFY(chunks.isEmpty()); // not before the main thread's next turn
        QCoreApplication::sendPostedEvents();
        QCOMPARE(chunks.size(), 2);
        QCOMPARE(chunks.first().size(), 8192);
        QVERIFY(onMainThread);
        QCOMPARE(capture.manager.stopRecording().size(), 4 * 4096);
    }

    void stopHandsOverTheWholeRecordingAndStartsAfresh()
    {
        const AudioInputFormat format{48000, 1};
        Capture capture(format);
        QSignalSpy recordingChanged(&capture.manager, &AudioCaptureManager::isRecordingChanged);
        capture.record(repeated(constantBuffer(format, 4096, 0.1f), 2));
        QVERIFY(capture.manager.isRecording());
        QCOMPARE(capture.manager.stopRecording(), Samples(2 * 1365, 0.1f));
        QVERIFY(!capture.manager.isRecording());
        QVERIFY(!capture.source->isRunning());
        QVERIFY(!capture.source->hasTap());
        QCOMPARE(recordingChanged.size(), 2);

        capture.source->deliver({constantBuffer(format, 4096, 0.9f)}); // after the stop: dropped
        capture.record({constantBuffer(format, 4096, 0.2f)});
        QCOMPARE(capture.manager.stopRecording(), Samples(1365, 0.2f));
    }

    void secondStartKeepsTheRunningRecording()
    {
        const AudioInputFormat format{16000, 1};
        Capture capture(format);
        int firstCalls = 0;
        int secondCalls = 0;
        capture.record({constantBuffer(format, 4096, 0.5f)}, [&](const Samples&) { ++firstCalls; });
        QVERIFY(!capture.manager.startRecording([&](const Samples&) { ++secondCalls; }));
        capture.source->deliver({constantBuffer(format, 4096, 0.5f)});
        QCOMPARE(capture.source->tapInstallCount(), 1);
        QCOMPARE(firstCalls, 1);
        QCOMPARE(secondCalls, 0);
        QCOMPARE(capture.manager.stopRecording().size(), 8192);
    }

    // Whatever stops a start, the service is left stopped, holds nothing of the attempt and can start again.
    void failedStartLeavesTheServiceStopped_data()
    {
        QTest::addColumn<AudioInputFormat>("format");
        QTest::addColumn<std::optional<QString>>("engineError");
        QTest::addColumn<QString>("expectedDescription");
        QTest::addColumn<bool>("ownError");
        QTest::newRow("engine refuses") << AudioInputFormat{48000, 2}
                                        << std::optional<QString>("The audio input device could not be opened.")
                                        << "The audio input device could not be opened." << false;
        QTest::newRow("no sample rate") << AudioInputFormat{0, 1} << std::optional<QString>()
                                        << "engineNotInitialized" << true;
        QTest::newRow("no channels") << AudioInputFormat{44100, 0} << std::optional<QString>()
                                     << "engineNotInitialized" << true;
    }

    void failedStartLeavesTheServiceStopped()
    {
        QFETCH(AudioInputFormat, format);
        QFETCH(std::optional<QString>, engineError);
        QFETCH(QString, expectedDescription);
        QFETCH(bool, ownError);

        FakeAudioSource* source = nullptr;
        AudioCaptureManager manager(
            [&] {
                auto created = std::make_unique<FakeAudioSource>();
                created->setFormat(format);
                created->setStartError(engineError);
                source = created.get();
                return created;
            },
            std::make_unique<FakeMicrophoneAuthorization>());
        QSignalSpy recordingChanged(&manager, &AudioCaptureManager::isRecordingChanged);
        auto captured = std::make_shared<int>(0);

        StdoutCapture output;
        const std::optional<AudioCaptureFailure> failure = manager.startRecording([captured](const Samples&) {});
        const QStringList lines = output.finish();

        QVERIFY(failure);
        QCOMPARE(failure->description(), expectedDescription);
        QCOMPARE(failure->error().has_value(), ownError);
        QVERIFY(!manager.isRecording());
        QCOMPARE(recordingChanged.size(), 0);
        QVERIFY(!source->hasTap());
        QVERIFY(!source->isRunning());
        QCOMPARE(captured.use_count(), 1); // the attempt's callback is not kept
        QCOMPARE(lines, QStringList());
        QVERIFY(manager.stopRecording().isEmpty());

        source->setFormat({16000, 1});
        source->setStartError(std::nullopt);
        QVERIFY(!manager.startRecording());
        source->deliver({constantBuffer({16000, 1}, 4096, 0.5f)});
        QCOMPARE(manager.stopRecording().size(), 4096);
    }

    void noAudioSourceFailsWithEngineNotInitialized()
    {
        AudioCaptureManager manager([] { return std::unique_ptr<AudioSource>(); },
            std::make_unique<FakeMicrophoneAuthorization>());
        const std::optional<AudioCaptureFailure> failure = manager.startRecording();
        QVERIFY(failure);
        QCOMPARE(failure->error(), AudioCaptureError::engineNotInitialized);
        QVERIFY(!manager.isRecording());
        QVERIFY(manager.stopRecording().isEmpty());
    }

    void stopWithoutRecordingIsHarmless()
    {
        Capture capture;
        QSignalSpy recordingChanged(&capture.manager, &AudioCaptureManager::isRecordingChanged);
        StdoutCapture output;
        const Samples before = capture.manager.stopRecording(); // no source yet
        capture.record({constantBuffer({48000, 2}, 4096, 0.5f)});
        capture.manager.stopRecording();
        const Samples after = capture.manager.stopRecording(); // stopped already
        const QStringList lines = output.finish();
        QVERIFY(before.isEmpty());
        QVERIFY(after.isEmpty());
        QCOMPARE(recordingChanged.size(), 2);
        QCOMPARE(lines.filter(QStringLiteral("Stopped recording")).size(), 1);
    }

    void logsStartAndStop_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("expectedStart");
        QTest::addColumn<QString>("expectedStop");
        QTest::newRow("48 kHz") << 48000.0 << "[AudioCapture] Started recording at 48000.0Hz, resampling to 16000.0Hz"
                                << "[AudioCapture] Stopped recording, captured 1365 samples";
        QTest::newRow("44.1 kHz") << 44100.0 << "[AudioCapture] Started recording at 44100.0Hz, resampling to 16000.0Hz"
                                  << "[AudioCapture] Stopped recording, captured 1486 samples";
        QTest::newRow("fractional rate") << 22050.5 << "[AudioCapture] Started recording at 22050.5Hz, resampling to 16000.0Hz"
                                         << "[AudioCapture] Stopped recording, captured 2972 samples";
    }

    void logsStartAndStop()
    {
        QFETCH(double, rate);
        QFETCH(QString, expectedStart);
        QFETCH(QString, expectedStop);
        Capture capture({rate, 1});
        StdoutCapture output;
        capture.record({constantBuffer({rate, 1}, 4096, 0.0f)});
        capture.manager.stopRecording();
        const QStringList lines = output.finish().filter(QRegularExpression(QStringLiteral("recording")));
        QCOMPARE(lines, (QStringList{expectedStart, expectedStop}));
    }

    void countsElapsedTimeWhileRecording()
    {
        Capture capture;
        QVERIFY(!capture.manager.startRecording());
        QTRY_VERIFY_WITH_TIMEOUT(capture.manager.recordingDuration() > 0.05, 5000);
        capture.manager.stopRecording();
        QCOMPARE(capture.manager.recordingDuration(), 0.0);
    }

    // The device the sound settings chose is recorded, in its own format; where the audio system
    // cannot record it, its own default is.
    void recordsTheSoundServersDefaultSource_data()
    {
        QTest::addColumn<std::optional<QString>>("serverDefault");
        QTest::addColumn<QString>("expectedDevice");
        QTest::addColumn<int>("expectedSamples");
        QTest::newRow("headset chosen") << std::optional<QString>("bluez_input.headset") << "bluez_input.headset"
                                        << 4096;
        QTest::newRow("built-in microphone chosen")
            << std::optional<QString>("alsa_input.pci-0000_00_1f.3.analog-stereo")
            << "alsa_input.pci-0000_00_1f.3.analog-stereo" << 1365;
        // A monitor of an output, which the audio system does not list as a microphone.
        QTest::newRow("default not among the devices")
            << std::optional<QString>("alsa_output.pci-0000_00_1f.3.analog-stereo.monitor") << "" << 1486;
        QTest::newRow("only a prefix of a device") << std::optional<QString>("bluez_input") << "" << 1486;
        QTest::newRow("server without a default source") << std::optional<QString>("") << "" << 1486;
        QTest::newRow("no sound server") << std::optional<QString>() << "" << 1486;
    }

    void recordsTheSoundServersDefaultSource()
    {
        QFETCH(std::optional<QString>, serverDefault);
        QFETCH(QString, expectedDevice);
        QFETCH(int, expectedSamples);
        DesktopCapture capture;
        capture.server->setDefaultSourceName(serverDefault);
        QCOMPARE(capture.recordOneBuffer(), expectedSamples);
        QCOMPARE(capture.source->selectedInput(), expectedDevice);
    }

    // A change in the sound settings applies to the next recording, not to the running one.
    void followsTheDefaultSourceFromOneRecordingToTheNext()
    {
        DesktopCapture capture;
        capture.server->setDefaultSourceName(QStringLiteral("bluez_input.headset"));
        QCOMPARE(capture.recordOneBuffer(), 4096);

        capture.server->setDefaultSourceName(QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo"));
        QVERIFY(!capture.manager.startRecording());
        QCOMPARE(capture.source->selectedInput(), QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo"));
        capture.server->setDefaultSourceName(QStringLiteral("bluez_input.headset"));
        QVERIFY(!capture.manager.startRecording()); // already recording: stays on its device
        QCOMPARE(capture.source->selectedInput(), QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo"));
        capture.source->deliver({constantBuffer(DesktopCapture::builtIn, 4096, 0.5f)});
        QCOMPARE(capture.manager.stopRecording().size(), 1365);

        // The sound server went away: the audio system's default, and back once it answers again.
        capture.server->setDefaultSourceName(std::nullopt);
        QCOMPARE(capture.recordOneBuffer(), 1486);
        QCOMPARE(capture.source->selectedInput(), QString());
        capture.server->setDefaultSourceName(QStringLiteral("bluez_input.headset"));
        QCOMPARE(capture.recordOneBuffer(), 4096);
        QCOMPARE(capture.source->selectedInput(), QStringLiteral("bluez_input.headset"));
        QCOMPARE(capture.server->queryCount(), 4);
    }

    void permissionFollowsTheAuthorization_data()
    {
        QTest::addColumn<bool>("grants");
        QTest::newRow("granted") << true;
        QTest::newRow("refused") << false;
    }

    void permissionFollowsTheAuthorization()
    {
        QFETCH(bool, grants);
        auto authorization = std::make_unique<FakeMicrophoneAuthorization>();
        authorization->setGrantsRequests(grants);
        FakeMicrophoneAuthorization* fake = authorization.get();
        AudioCaptureManager manager([] { return std::make_unique<FakeAudioSource>(); }, std::move(authorization));
        QVERIFY(!manager.hasPermission());
        QFuture<bool> answer = manager.requestPermission();
        QVERIFY(answer.isFinished());
        QCOMPARE(answer.result(), grants);
        QCOMPARE(manager.hasPermission(), grants);
        QCOMPARE(fake->requestCount(), 1);
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestAudioCaptureManager)
#include "tst_audiocapturemanager.moc"
