#include "Platform/Linux/LinuxSoundPlayer.h"
#include "TestMain.h"

#include <QFileInfo>
#include <QTest>

// The feedback sounds come from the freedesktop sound theme; a name the theme cannot play plays nothing.
class TestLinuxSoundPlayer : public QObject {
    Q_OBJECT

private slots:
    void namedSoundsExistInTheTheme_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("start") << "Pop";
        QTest::newRow("stop") << "Tink";
    }

    void namedSoundsExistInTheTheme()
    {
        QFETCH(QString, name);
        const std::optional<QString> eventId = LinuxSoundPlayer::themeEventId(name);
        QVERIFY(eventId);
        const QString file = QStringLiteral("/usr/share/sounds/freedesktop/stereo/%1.oga").arg(*eventId);
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    }

    void distinctSoundsForStartAndStop()
    {
        QVERIFY(LinuxSoundPlayer::themeEventId(QStringLiteral("Pop")) != LinuxSoundPlayer::themeEventId(QStringLiteral("Tink")));
    }

    void unknownNamesPlayNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("lower case") << "pop";
        QTest::newRow("other sound") << "Glass";
        QTest::newRow("empty") << "";
        QTest::newRow("theme id itself") << "complete";
    }

    void unknownNamesPlayNothing()
    {
        QFETCH(QString, name);
        QVERIFY(!LinuxSoundPlayer::themeEventId(name));
        LinuxSoundPlayer player;
        player.play(name); // must neither start work nor fail
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestLinuxSoundPlayer)
#include "tst_linuxsoundplayer.moc"
