#include "Platform/Linux/AtspiRoleNames.h"
#include "Platform/Linux/TextOffsets.h"
#include "TestMain.h"

#include <QTest>

// Offsets of the accessibility bridge: code points in GTK, UTF-16 units in the interface above it.
class TestTextOffsets : public QObject {
    Q_OBJECT

private slots:
    void convertsBothWays_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("utf16");
        QTest::addColumn<qint64>("codePoints");

        QTest::newRow("ascii") << "hello" << 3LL << 3LL;
        QTest::newRow("after an emoji") << u"a😀b"_qs << 3LL << 2LL;
        QTest::newRow("end after emoji") << u"a😀b"_qs << 4LL << 3LL;
        QTest::newRow("two emoji") << u"😀😀x"_qs << 4LL << 2LL;
        QTest::newRow("accented letters are one unit") << u"héé"_qs << 2LL << 2LL;
        QTest::newRow("start") << u"😀"_qs << 0LL << 0LL;
    }

    void convertsBothWays()
    {
        QFETCH(QString, text);
        QFETCH(qint64, utf16);
        QFETCH(qint64, codePoints);
        QCOMPARE(TextOffsets::utf16ToCodePoints(text, utf16), codePoints);
        QCOMPARE(TextOffsets::codePointsToUtf16(text, codePoints), utf16);
    }

    void clampsAndNeverSplitsAPair_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("utf16");
        QTest::addColumn<qint64>("codePoints");

        QTest::newRow("inside a pair counts as its start") << u"a😀b"_qs << 2LL << 1LL;
        QTest::newRow("past the end") << u"a😀"_qs << 9LL << 2LL;
        QTest::newRow("negative") << "abc" << -1LL << 0LL;
        QTest::newRow("lone high surrogate is one") << QString("a") + QChar(0xD83D) + "b" << 3LL << 3LL;
    }

    void clampsAndNeverSplitsAPair()
    {
        QFETCH(QString, text);
        QFETCH(qint64, utf16);
        QFETCH(qint64, codePoints);
        QCOMPARE(TextOffsets::utf16ToCodePoints(text, utf16), codePoints);
    }

    void codePointsPastTheEndStopAtTheEnd()
    {
        QCOMPARE(TextOffsets::codePointsToUtf16(u"a😀"_qs, 7), 3);
        QCOMPARE(TextOffsets::codePointsToUtf16("abc", -1), 0);
    }

    void rolesMapOntoTheFocusCheckNames_data()
    {
        QTest::addColumn<QString>("atspiRole");
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<QString>("role");

        QTest::newRow("single-line text") << "text" << false << "AXTextField";
        QTest::newRow("multi-line text") << "text" << true << "AXTextArea";
        QTest::newRow("entry") << "entry" << false << "AXTextField";
        QTest::newRow("password") << "password text" << false << "AXTextField";
        QTest::newRow("combo box") << "combo box" << false << "AXComboBox";
        QTest::newRow("label") << "label" << false << "AXStaticText";
        QTest::newRow("button is no text") << "push button" << false << "AXButton";
        QTest::newRow("unknown") << "spin button" << false << "AXUnknown";
    }

    void rolesMapOntoTheFocusCheckNames()
    {
        QFETCH(QString, atspiRole);
        QFETCH(bool, multiLine);
        QFETCH(QString, role);
        QCOMPARE(roleNameForAtspiRole(atspiRole, multiLine), role);
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestTextOffsets)
#include "tst_textoffsets.moc"
