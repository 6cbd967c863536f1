#include "Platform/Linux/X11KeyMap.h"
#include "TestMain.h"

#include <QSet>
#include <QTest>

#include <X11/X.h>
#include <X11/keysym.h>

// The translation of the stored hotkey into X11 keys and modifiers.
class TestX11KeyMap : public QObject {
    Q_OBJECT

private slots:
    // X keycodes of a US keyboard on an evdev server (Xvfb, Xorg with libinput).
    void evdevKeycodes_data()
    {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<int>("xKeycode");
        QTest::newRow("Space") << 49u << 65;
        QTest::newRow("Return") << 36u << 36;
        QTest::newRow("Tab") << 48u << 23;
        QTest::newRow("Esc") << 53u << 9;
        QTest::newRow("⌫") << 51u << 22;
        QTest::newRow("A") << 0u << 38;
        QTest::newRow("Q") << 12u << 24;
        QTest::newRow("M") << 46u << 58;
        QTest::newRow("1") << 18u << 10;
        QTest::newRow("0") << 29u << 19;
        QTest::newRow("`") << 50u << 49;
        QTest::newRow("F1") << 122u << 67;
        QTest::newRow("F12") << 111u << 96;
        QTest::newRow("Home") << 115u << 110;
        QTest::newRow("←") << 123u << 113;
        QTest::newRow("↑") << 126u << 111;
        QTest::newRow("⌦") << 117u << 119;
    }

    void evdevKeycodes()
    {
        QFETCH(quint32, keyCode);
        QFETCH(int, xKeycode);
        QCOMPARE(X11KeyMap::evdevCode(keyCode).value_or(-1) + 8, xKeycode);
    }

    // Every key the display names can be registered, and no two codes share a key.
    void everyNamedKeyHasOneKey()
    {
        const quint32 named[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
            21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
            44, 45, 46, 47, 48, 49, 50, 51, 53, 117, 122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103,
            111, 115, 119, 116, 121, 123, 124, 125, 126};
        for (quint32 keyCode : named) {
            QVERIFY2(X11KeyMap::evdevCode(keyCode), qPrintable(QString::number(keyCode)));
            QVERIFY2(X11KeyMap::keysym(keyCode), qPrintable(QString::number(keyCode)));
        }
        QSet<int> evdevCodes;
        QSet<unsigned long> keysyms;
        for (quint32 keyCode = 0; keyCode < 256; ++keyCode) {
            if (const auto code = X11KeyMap::evdevCode(keyCode)) {
                QVERIFY2(!evdevCodes.contains(*code), qPrintable(QString::number(keyCode)));
                evdevCodes.insert(*code);
            }
            if (const auto sym = X11KeyMap::keysym(keyCode)) {
                QVERIFY2(!keysyms.contains(*sym), qPrintable(QString::number(keyCode)));
                keysyms.insert(*sym);
            }
            QCOMPARE(bool(X11KeyMap::evdevCode(keyCode)), bool(X11KeyMap::keysym(keyCode)));
        }
    }

    // Keys read back from the server come home to the code they were named by; a shifted letter's
    // keysym names the same key.
    void readingKeysBack()
    {
        for (quint32 keyCode = 0; keyCode < 256; ++keyCode) {
            if (const auto code = X11KeyMap::evdevCode(keyCode))
                QCOMPARE(X11KeyMap::keyCodeForEvdev(*code).value_or(999), keyCode);
            if (const auto sym = X11KeyMap::keysym(keyCode))
                QCOMPARE(X11KeyMap::keyCodeForKeysym(*sym).value_or(999), keyCode);
        }
        QCOMPARE(X11KeyMap::keyCodeForKeysym(XK_B).value_or(999), 11u);
        QCOMPARE(X11KeyMap::keyCodeForKeysym(XK_A).value_or(999), 0u);
        QVERIFY(!X11KeyMap::keyCodeForEvdev(113));   // mute
        QVERIFY(!X11KeyMap::keyCodeForKeysym(XK_exclam));
    }

    void codesOfNoKey()
    {
        for (quint32 keyCode : {52u, 127u, 128u, 200u, 0xFFFFFFFFu})
            QVERIFY(!X11KeyMap::evdevCode(keyCode));
    }

    void modifiers_data()
    {
        QTest::addColumn<quint32>("carbon");
        QTest::addColumn<unsigned int>("altMask");
        QTest::addColumn<unsigned int>("superMask");
        QTest::addColumn<unsigned int>("state");
        QTest::newRow("none") << 0u << unsigned(Mod1Mask) << unsigned(Mod4Mask) << 0u;
        QTest::newRow("option is Alt") << 2048u << unsigned(Mod1Mask) << unsigned(Mod4Mask) << unsigned(Mod1Mask);
        QTest::newRow("command is Super") << 256u << unsigned(Mod1Mask) << unsigned(Mod4Mask) << unsigned(Mod4Mask);
        QTest::newRow("shift") << 512u << unsigned(Mod1Mask) << unsigned(Mod4Mask) << unsigned(ShiftMask);
        QTest::newRow("control") << 4096u << unsigned(Mod1Mask) << unsigned(Mod4Mask) << unsigned(ControlMask);
        QTest::newRow("all four") << 6912u << unsigned(Mod1Mask) << unsigned(Mod4Mask)
                                  << unsigned(ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
        QTest::newRow("Alt and Super elsewhere") << (2048u | 256u) << unsigned(Mod3Mask) << unsigned(Mod5Mask)
                                                 << unsigned(Mod3Mask | Mod5Mask);
        QTest::newRow("caps lock and side bits dropped") << (1024u | 8192u | 16384u | 32768u | 1u)
                                                         << unsigned(Mod1Mask) << unsigned(Mod4Mask) << 0u;
    }

    void modifiers()
    {
        QFETCH(quint32, carbon);
        QFETCH(unsigned int, altMask);
        QFETCH(unsigned int, superMask);
        QFETCH(unsigned int, state);
        QCOMPARE(X11KeyMap::xModifiers(carbon, altMask, superMask), state);
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestX11KeyMap)
#include "tst_x11keymap.moc"
