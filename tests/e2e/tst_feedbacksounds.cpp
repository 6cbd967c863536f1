#include "Platform/Linux/LinuxSoundPlayer.h"
#include "TestMain.h"

#include <QProcess>
#include <QTest>

// The feedback sounds play through the desktop's sound server as streams of this application.
class TestFeedbackSounds : public QObject {
    Q_OBJECT

private:
    static bool soundStreamPlaying()
    {
        QProcess process;
        process.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
        process.waitForFinished(5000);
        return QString::fromUtf8(process.readAllStandardOutput())
            .contains(QStringLiteral("application.name = \"Parlova\""));
    }

private slots:
    void playsTheNamedSound_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("start") << "Pop";
        QTest::newRow("stop") << "Tink";
    }

    void playsTheNamedSound()
    {
        QFETCH(QString, name);
        QTRY_VERIFY_WITH_TIMEOUT(!soundStreamPlaying(), 10000);
        LinuxSoundPlayer player;
        player.play(name);
        QTRY_VERIFY_WITH_TIMEOUT(soundStreamPlaying(), 5000);
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestFeedbackSounds)
#include "tst_feedbacksounds.moc"
