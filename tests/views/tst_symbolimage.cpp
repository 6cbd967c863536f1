// The symbol table: every symbol that a view names exists, and the icon font draws each of them.
#include "TestMain.h"
#include "Views/MenuBarIcon.h"
#include "Views/SymbolImage.h"
#include "TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

class TestSymbolImage : public QObject {
    Q_OBJECT

private slots:
    void theIconFontDrawsEverySymbol();
    void everySymbolNamedInTheViewsIsInTheTable();
    void unknownNamesDrawNothing();
    void menuBarIconPerState_data();
    void menuBarIconPerState();
    void menuBarIconFollowsTheStateName();
};

void TestSymbolImage::theIconFontDrawsEverySymbol()
{
    QVERIFY2(!SymbolImage::fontFamily().isEmpty(), "the icon font is not installed");
    const QFontMetrics metrics(SymbolImage::font(24));
    for (const QString& name : SymbolImage::names()) {
        const auto point = SymbolImage::codePoint(name);
        QVERIFY(point);
        QVERIFY2(metrics.inFontUcs4(*point), qPrintable(name));
        // A drawn symbol leaves ink on the square.
        const QImage image = SymbolImage::pixmap(name, 24, Qt::black).toImage();
        bool ink = false;
        for (int y = 0; y < image.height() && !ink; ++y)
            for (int x = 0; x < image.width() && !ink; ++x)
                ink = qAlpha(image.pixel(x, y)) > 0;
        QVERIFY2(ink, qPrintable(name));
    }
}

void TestSymbolImage::everySymbolNamedInTheViewsIsInTheTable()
{
    // Symbols are named in QML as `name: "..."` (Symbol) or `symbol: "..."` (SymbolButton).
    const QRegularExpression named(QStringLiteral(R"re((?:\bname|\bsymbol)\s*:\s*"([a-z][a-z.]*)")re"));
    QDirIterator files(sourceDir() + "/src/Views", {"*.qml"}, QDir::Files, QDirIterator::Subdirectories);
    int found = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = named.globalMatch(text); it.hasNext();) {
            const QString symbol = it.next().captured(1);
            ++found;
            QVERIFY2(SymbolImage::codePoint(symbol), qPrintable(file.fileName() + ": " + symbol));
        }
    }
    QVERIFY(found > 0);
}

void TestSymbolImage::unknownNamesDrawNothing()
{
    QTest::ignoreMessage(QtWarningMsg, "No symbol image named \"no.such.symbol\"");
    QCOMPARE(SymbolImage::glyph("no.such.symbol"), QString());
    QVERIFY(!SymbolImage::codePoint("no.such.symbol"));
}

void TestSymbolImage::menuBarIconPerState_data()
{
    QTest::addColumn<TranscriptionState>("state");
    QTest::addColumn<QString>("iconName");
    QTest::newRow("idle") << TranscriptionState::idle << "waveform";
    QTest::newRow("listening") << TranscriptionState::listening << "waveform.circle.fill";
    QTest::newRow("transcribing") << TranscriptionState::transcribing << "ellipsis.circle.fill";
    QTest::newRow("inserting") << TranscriptionState::inserting << "checkmark.circle.fill";
}

void TestSymbolImage::menuBarIconPerState()
{
    QFETCH(TranscriptionState, state);
    QFETCH(QString, iconName);
    MenuBarIcon icon;
    icon.setState(state);
    QCOMPARE(icon.iconName(), iconName);
    QVERIFY(SymbolImage::codePoint(iconName));
    QVERIFY(!icon.icon().isNull());
}

void TestSymbolImage::menuBarIconFollowsTheStateName()
{
    // AppState hands the state to QML by its case name.
    MenuBarIcon icon;
    QSignalSpy changed(&icon, &MenuBarIcon::stateChanged);
    icon.setStateName("transcribing");
    QCOMPARE(icon.iconName(), QString("ellipsis.circle.fill"));
    icon.setStateName("transcribing");
    icon.setStateName("no such state");
    QCOMPARE(icon.state(), TranscriptionState::transcribing);
    QCOMPARE(changed.count(), 1);
}

PARLOVA_TEST_MAIN(TestSymbolImage)
#include "tst_symbolimage.moc"
