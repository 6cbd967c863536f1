#include "Platform/GlobalHotkey.h"
#include "Platform/Platform.h"
#include "TestMain.h"

#include <QTest>

// Without a GUI there is no error handler but Xlib's own, which ends the process on any X
// error: a refused grab must still come back as a status.
class TestGlobalHotkeyConflict : public QObject {
    Q_OBJECT

private slots:
    void refusedGrabIsAStatus_data()
    {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<quint32>("modifiers");
        QTest::newRow("option space") << 49u << 2048u;
        QTest::newRow("bare F1") << 122u << 0u;
        QTest::newRow("everything on Return") << 36u << 6912u;
    }

    void refusedGrabIsAStatus()
    {
        QFETCH(quint32, keyCode);
        QFETCH(quint32, modifiers);
        std::unique_ptr<GlobalHotkey> first = createGlobalHotkey();
        std::unique_ptr<GlobalHotkey> second = createGlobalHotkey();
        QCOMPARE(first->registerHotkey(keyCode, modifiers), int(GlobalHotkey::registered));
        QCOMPARE(second->registerHotkey(keyCode, modifiers), int(GlobalHotkey::taken));
        // The refused client holds none of the lock variants either: once the first lets go,
        // the second gets every one of them.
        first.reset();
        QCOMPARE(second->registerHotkey(keyCode, modifiers), int(GlobalHotkey::registered));
        second->unregisterHotkey();
        QCOMPARE(createGlobalHotkey()->registerHotkey(keyCode, modifiers), int(GlobalHotkey::registered));
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestGlobalHotkeyConflict)
#include "tst_globalhotkeyconflict.moc"
