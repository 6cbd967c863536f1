#include "Managers/HotkeyManager.h"
#include "TestMain.h"

#include <QTest>

// The display text of a hotkey and the conversion of keyboard-event modifier flags.
class TestHotkeyDisplay : public QObject {
    Q_OBJECT

private slots:
    void keyNames_data()
    {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<QString>("text");
        const QList<QPair<quint32, const char*>> named{
            {1, "S"}, {2, "D"}, {3, "F"}, {4, "H"}, {5, "G"}, {6, "Z"}, {7, "X"}, {8, "C"}, {9, "V"},
            {11, "B"}, {12, "Q"}, {13, "W"}, {14, "E"}, {15, "R"}, {16, "Y"}, {17, "T"}, {31, "O"},
            {32, "U"}, {34, "I"}, {35, "P"}, {37, "L"}, {38, "J"}, {40, "K"}, {45, "N"}, {46, "M"},
            {18, "1"}, {19, "2"}, {20, "3"}, {21, "4"}, {22, "6"}, {23, "5"}, {25, "9"}, {26, "7"},
            {28, "8"}, {29, "0"},
            {24, "="}, {27, "-"}, {30, "]"}, {33, "["}, {39, "'"}, {41, ";"}, {42, "\\"}, {43, ","},
            {44, "/"}, {47, "."}, {50, "`"},
            {51, "⌫"}, {117, "⌦"},
            {122, "F1"}, {120, "F2"}, {99, "F3"}, {118, "F4"}, {96, "F5"}, {97, "F6"}, {98, "F7"},
            {100, "F8"}, {101, "F9"}, {109, "F10"}, {103, "F11"}, {111, "F12"},
            {115, "Home"}, {119, "End"}, {116, "PgUp"}, {121, "PgDn"}, {123, "←"}, {124, "→"},
            {125, "↓"}, {126, "↑"},
            {36, "Return"}, {48, "Tab"}, {49, "Space"}, {53, "Esc"},
            // no key
            {0, ""},
            // codes without a name: ISO section, unused, modifier keys, keypad, above the table
            {10, "?"}, {52, "?"}, {54, "?"}, {55, "?"}, {58, "?"}, {62, "?"}, {63, "?"}, {65, "?"},
            {76, "?"}, {92, "?"}, {105, "?"}, {127, "?"}, {128, "?"}, {200, "?"}, {65536 + 49, "?"},
            {0xFFFFFFFF, "?"},
        };
        for (const auto& [keyCode, text] : named)
            QTest::addRow("%u", keyCode) << keyCode << QString::fromUtf8(text);
    }

    void keyNames()
    {
        QFETCH(quint32, keyCode);
        QFETCH(QString, text);
        QCOMPARE(HotkeyManager::string(keyCode, 0), text);
    }

    // The modifiers the way Linux keyboards and desktops name them, always in the order Ctrl, Alt,
    // Shift, Super, joined by "+"; the key follows with one more "+".
    void modifierNames_data()
    {
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<QString>("prefix");
        // Carbon masks (up to 10000)
        QTest::newRow("none") << 0u << "";
        QTest::newRow("command is Super") << 256u << "Super";
        QTest::newRow("control is Ctrl") << 4096u << "Ctrl";
        QTest::newRow("option is Alt") << 2048u << "Alt";
        QTest::newRow("shift is Shift") << 512u << "Shift";
        QTest::newRow("shift+command") << 768u << "Shift+Super";
        QTest::newRow("option+control") << 6144u << "Ctrl+Alt";
        QTest::newRow("shift+option") << 2560u << "Alt+Shift";
        QTest::newRow("control+shift") << 4608u << "Ctrl+Shift";
        QTest::newRow("command+option") << 2304u << "Alt+Super";
        QTest::newRow("command+control") << 4352u << "Ctrl+Super";
        QTest::newRow("all four") << 6912u << "Ctrl+Alt+Shift+Super";
        QTest::newRow("caps lock bit has no name") << (1024u | 2048u) << "Alt";
        QTest::newRow("10000 is still a mask") << 10000u << "Shift+Super";
        // event modifier flags (above 10000)
        QTest::newRow("10001 is flags") << 10001u << "";
        QTest::newRow("flags caps lock only") << 65536u << "";
        QTest::newRow("flags command+shift") << 1179648u << "Shift+Super";
        QTest::newRow("flags all four") << 1966080u << "Ctrl+Alt+Shift+Super";
        QTest::newRow("flags option+caps lock") << (0x80000u | 0x10000u) << "Alt";
        QTest::newRow("flags control+function") << (0x40000u | 0x800000u) << "Ctrl";
    }

    void modifierNames()
    {
        QFETCH(quint32, modifiers);
        QFETCH(QString, prefix);
        const QString joined = prefix.isEmpty() ? prefix : prefix + QLatin1Char('+');
        QCOMPARE(HotkeyManager::string(0, modifiers), prefix);
        QCOMPARE(HotkeyManager::string(49, modifiers), joined + QStringLiteral("Space"));
        QCOMPARE(HotkeyManager::string(200, modifiers), joined + QStringLiteral("?"));
    }

    void combinations_data()
    {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::newRow("default") << 49u << 2048u << "Alt+Space";
        QTest::newRow("control shift K") << 40u << 4608u << "Ctrl+Shift+K";
        QTest::newRow("command option B") << 11u << 2304u << "Alt+Super+B";
        QTest::newRow("command shift S") << 1u << 768u << "Shift+Super+S";
        QTest::newRow("held modifiers") << 0u << 1179648u << "Shift+Super";
        QTest::newRow("control tab") << 48u << 4096u << "Ctrl+Tab";
        QTest::newRow("shift return") << 36u << 512u << "Shift+Return";
        QTest::newRow("option esc") << 53u << 2048u << "Alt+Esc";
        QTest::newRow("control backspace") << 51u << 4096u << "Ctrl+⌫";
        QTest::newRow("command left arrow") << 123u << 256u << "Super+←";
        QTest::newRow("unknown key") << 200u << 0u << "?";
        QTest::newRow("bare key") << 12u << 0u << "Q";
        QTest::newRow("empty") << 0u << 0u << "";
        QTest::newRow("everything on F12") << 111u << 6912u << "Ctrl+Alt+Shift+Super+F12";
        QTest::newRow("shift equals") << 24u << 512u << "Shift+=";
    }

    void combinations()
    {
        QFETCH(quint32, keyCode);
        QFETCH(quint32, modifiers);
        QFETCH(QString, text);
        QCOMPARE(HotkeyManager::string(keyCode, modifiers), text);
    }

    void eventFlagsToCarbon_data()
    {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<quint32>("mask");
        QTest::newRow("none") << 0u << 0u;
        QTest::newRow("command") << 0x100000u << 256u;
        QTest::newRow("option") << 0x80000u << 2048u;
        QTest::newRow("control") << 0x40000u << 4096u;
        QTest::newRow("shift") << 0x20000u << 512u;
        QTest::newRow("command option caps lock") << (0x100000u | 0x80000u | 0x10000u) << 2304u;
        QTest::newRow("all four with low bits") << (0x1E0000u | 0xFFFFu) << 6912u;
        QTest::newRow("every bit") << 0xFFFFFFFFu << 6912u;
        QTest::newRow("numeric pad and function") << (0x200000u | 0x800000u) << 0u;
        QTest::newRow("a Carbon mask is not flags") << 6912u << 0u;
    }

    void eventFlagsToCarbon()
    {
        QFETCH(quint32, flags);
        QFETCH(quint32, mask);
        QCOMPARE(HotkeyManager::nsEventToCarbonModifiers(flags), mask);
    }

    // A recorder shows the held flags and then stores their Carbon mask: both must read the same.
    void flagsAndTheirMaskDisplayAlike()
    {
        const quint32 bits[] = {0x100000, 0x80000, 0x40000, 0x20000};
        for (quint32 combination = 0; combination < 16; ++combination) {
            quint32 flags = 0x10000;  // caps lock, so that even no modifier reads as flags
            for (int i = 0; i < 4; ++i) {
                if (combination & (1u << i))
                    flags |= bits[i];
            }
            const quint32 mask = HotkeyManager::nsEventToCarbonModifiers(flags);
            QVERIFY(mask <= 10000);
            QCOMPARE(HotkeyManager::string(1, mask), HotkeyManager::string(1, flags));
        }
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestHotkeyDisplay)
#include "tst_hotkeydisplay.moc"
