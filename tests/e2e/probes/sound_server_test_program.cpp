// A Qt Test program that opens the sound server, for tst_testprogramexit to run; no test of its own.
// `recordsFromTheMicrophone` records for a moment through the capture service, `fails` fails.
#include "Managers/AudioCaptureManager.h"
#include "TestMain.h"

#include <QTest>

class SoundServerTestProgram : public QObject {
    Q_OBJECT

private slots:
    void recordsFromTheMicrophone()
    {
        AudioCaptureManager manager;
        QVERIFY(!manager.startRecording());
        QTest::qWait(300);
        manager.stopRecording();
    }

    void fails() { QFAIL("this function fails when it runs"); }
};

PARLOVA_TEST_GUILESS_MAIN(SoundServerTestProgram)
#include "sound_server_test_program.moc"
