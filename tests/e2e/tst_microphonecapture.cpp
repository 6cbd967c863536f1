#include "Managers/AudioCaptureManager.h"
#include "TestMain.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

// Speech played into the desktop's virtual microphone reaches the capture service as 16 kHz samples.
class TestMicrophoneCapture : public QObject {
    Q_OBJECT

private:
    static bool run(const QString& program, const QStringList& arguments, int timeoutMs = 20000)
    {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

private slots:
    void recordsSpeechFromTheDefaultMicrophone()
    {
        QTemporaryDir dir;
        const QString speech = dir.filePath(QStringLiteral("speech.wav"));
        QVERIFY(run(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), speech,
                                                     QStringLiteral("Hello world, this is a dictation test.")}));

        AudioCaptureManager manager;
        QVERIFY(manager.hasPermission());
        float loudest = 0;
        connect(&manager, &AudioCaptureManager::audioLevelChanged, this,
            [&] { loudest = std::max(loudest, manager.audioLevel()); });

        QVERIFY(!manager.startRecording());
        QVERIFY(manager.isRecording());
        QTest::qWait(300); // the stream takes a moment to run
        QProcess player;
        player.start(QStringLiteral("paplay"), {speech});
        QTRY_VERIFY_WITH_TIMEOUT(player.state() == QProcess::NotRunning, 20000);
        QCOMPARE(player.exitCode(), 0);
        QTest::qWait(500);
        const QList<float> samples = manager.stopRecording();

        // The speech lasts about two seconds; the recording holds it at 16 kHz.
        QVERIFY2(samples.size() >= 16000, qPrintable(QString::number(samples.size())));
        QVERIFY2(samples.size() <= 16000 * 30, qPrintable(QString::number(samples.size())));
        float peak = 0;
        double sumOfSquares = 0;
        for (float sample : samples) {
            peak = std::max(peak, std::abs(sample));
            sumOfSquares += double(sample) * sample;
        }
        QVERIFY2(peak > 0.05f, qPrintable(QString::number(peak)));
        QVERIFY(peak <= 1.0f);
        QVERIFY(std::sqrt(sumOfSquares / double(samples.size())) > 0.005);
        QVERIFY2(loudest > 0, qPrintable(QString::number(loudest)));
    }

    void streamsChunksFromTheDefaultMicrophone()
    {
        AudioCaptureManager manager;
        QList<qsizetype> chunkSizes;
        QVERIFY(!manager.startRecordingWithAsyncStreaming([&](const QList<float>& chunk) {
            chunkSizes.append(chunk.size());
        }));
        QTRY_VERIFY_WITH_TIMEOUT(chunkSizes.size() >= 2, 10000);
        const QList<float> samples = manager.stopRecording();
        for (qsizetype size : chunkSizes)
            QVERIFY(size >= AudioCaptureManager::chunkSize);
        QVERIFY(samples.size() >= chunkSizes[0] + chunkSizes[1]);
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestMicrophoneCapture)
#include "tst_microphonecapture.moc"
