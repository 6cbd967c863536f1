// The Privacy tab over a real AppState: the permission rows for each combination of the two flags,
// "Enable" reaching the settings application with the row's privacy anchor, and clearing the history.
#include "Core/AppState.h"
#include "Platform/Fake/FakeAccessibility.h"
#include "Platform/Fake/FakeMicrophoneAuthorization.h"
#include "Platform/Fake/FakeSystemSettings.h"
#include "Platform/Fake/MemoryUserDefaults.h"
#include "TestMain.h"
#include "ViewHarness.h"
#include "Views/DesktopServices.h"
#include "Views/OnboardingPermissions.h"

#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(ParlovaPlugin)

class TestPrivacySettingsView : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void permissionRows_data();
    void permissionRows();
    void permissionsAreReadWhileTheTabIsOnScreen_data();
    void permissionsAreReadWhileTheTabIsOnScreen();
    void enableOpensTheRowsPrivacyPage();
    void clearingTheHistory_data();
    void clearingTheHistory();

private:
    void show();
    QQuickItem* item(const QString& name) const { return m_harness->find(name); }
    static QQuickItem* item(const QString& name, const QQuickItem* under) { return ViewHarness::find(under, name); }

    std::unique_ptr<MemoryUserDefaults> m_defaults;
    std::unique_ptr<AppState> m_appState;
    FakeSystemSettings m_settings;
    FakeMicrophoneAuthorization m_microphone;
    FakeAccessibility m_accessibility;
    std::unique_ptr<ViewHarness> m_harness;
};

void TestPrivacySettingsView::init()
{
    m_defaults = std::make_unique<MemoryUserDefaults>();
    m_appState = std::make_unique<AppState>(*m_defaults);
    m_settings = FakeSystemSettings();
    DesktopServices::setSystemSettings(&m_settings);
    m_microphone.setAuthorized(false);
    m_accessibility.trusted = false;
    OnboardingPermissions::setServices(&m_microphone, &m_accessibility);
}

void TestPrivacySettingsView::cleanup()
{
    m_harness.reset();
    OnboardingPermissions::setServices(nullptr, nullptr);
    DesktopServices::setSystemSettings(nullptr);
    m_appState.reset();
    m_defaults.reset();
}

void TestPrivacySettingsView::show()
{
    m_harness = std::make_unique<ViewHarness>(QStringLiteral("Views/PrivacySettingsView.qml"), m_appState.get());
    QVERIFY(m_harness->isReady());
}

void TestPrivacySettingsView::permissionRows_data()
{
    QTest::addColumn<bool>("microphone");
    QTest::addColumn<bool>("accessibility");

    QTest::newRow("both granted") << true << true;
    QTest::newRow("microphone only") << true << false;
    QTest::newRow("accessibility only") << false << true;
    QTest::newRow("neither") << false << false;
}

void TestPrivacySettingsView::permissionRows()
{
    QFETCH(bool, microphone);
    QFETCH(bool, accessibility);

    // The flags change while the tab is open: it follows them.
    show();
    m_microphone.setAuthorized(microphone);
    m_accessibility.trusted = accessibility;
    m_appState->setHasMicrophonePermission(microphone);
    m_appState->setHasAccessibilityPermission(accessibility);

    const QList<std::pair<QString, bool>> rows{{QStringLiteral("microphoneRow"), microphone},
                                               {QStringLiteral("accessibilityRow"), accessibility}};
    for (const auto& [name, granted] : rows) {
        QQuickItem* row = item(name);
        QVERIFY(row);
        QCOMPARE(ViewHarness::isShown(item(QStringLiteral("grantedLabel"), row)), granted);
        QCOMPARE(ViewHarness::isShown(item(QStringLiteral("enableButton"), row)), !granted);
    }
    QCOMPARE(ViewHarness::isShown(item(QStringLiteral("permissionsCaption"))), !(microphone && accessibility));
}

// A grant (or a withdrawal) in the desktop's settings reaches the tab when it comes on screen,
// and while it stays there; the tab asks nothing while it is not on screen.
void TestPrivacySettingsView::permissionsAreReadWhileTheTabIsOnScreen_data()
{
    QTest::addColumn<bool>("inWindow");
    QTest::newRow("the tab alone") << false;
    QTest::newRow("in the settings window") << true;
}

void TestPrivacySettingsView::permissionsAreReadWhileTheTabIsOnScreen()
{
    QFETCH(bool, inWindow);
    const QString view = inWindow ? QStringLiteral("Views/SettingsView.qml") : QStringLiteral("Views/PrivacySettingsView.qml");
    const auto microphoneGranted = [this] {
        return ViewHarness::isShown(item(QStringLiteral("grantedLabel"), item(QStringLiteral("microphoneRow"))));
    };

    m_microphone.setAuthorized(true);
    m_accessibility.trusted = true;
    m_harness = std::make_unique<ViewHarness>(view, m_appState.get(), QSize(500, 400));
    QVERIFY(m_harness->isReady());
    QQuickItem* tabBar = m_harness->find(QStringLiteral("tabBar"));
    if (inWindow) {
        // Another tab is shown: nothing is read.
        QVERIFY(tabBar);
        QTest::qWait(2500);
        QVERIFY(!m_appState->hasMicrophonePermission());
        tabBar->setProperty("currentIndex", 4);
    }
    // Coming on screen reads both at once.
    QTRY_VERIFY_WITH_TIMEOUT(m_appState->hasMicrophonePermission() && m_appState->hasAccessibilityPermission(), 1000);
    QTRY_VERIFY(microphoneGranted());

    // While on screen, a change is seen within a few seconds.
    m_accessibility.trusted = false;
    QTRY_VERIFY_WITH_TIMEOUT(!m_appState->hasAccessibilityPermission(), 5000);
    QTRY_VERIFY(ViewHarness::isShown(item(QStringLiteral("enableButton"), item(QStringLiteral("accessibilityRow")))));
    QVERIFY(ViewHarness::isShown(item(QStringLiteral("permissionsCaption"))));

    // The window closed (or, in the window, another tab chosen): nothing is read.
    if (inWindow)
        tabBar->setProperty("currentIndex", 0);
    else
        m_harness->window()->hide();
    m_accessibility.trusted = true;
    QTest::qWait(2500);
    QVERIFY(!m_appState->hasAccessibilityPermission());
    if (inWindow) {
        tabBar->setProperty("currentIndex", 4);
    } else {
        m_harness->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_harness->window()));
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_appState->hasAccessibilityPermission(), 1000);
    QTRY_VERIFY(!ViewHarness::isShown(item(QStringLiteral("permissionsCaption"))));
}

void TestPrivacySettingsView::enableOpensTheRowsPrivacyPage()
{
    show();
    QVERIFY(m_harness->click(item(QStringLiteral("enableButton"), item(QStringLiteral("accessibilityRow")))));
    QCOMPARE(m_settings.openedAnchors(), QStringList{"Privacy_Accessibility"});
    QVERIFY(m_harness->click(item(QStringLiteral("enableButton"), item(QStringLiteral("microphoneRow")))));
    QCOMPARE(m_settings.openedAnchors(), (QStringList{"Privacy_Accessibility", "Privacy_Microphone"}));

    // Opening the settings grants nothing: the flags and the rows stay as they were.
    QVERIFY(!m_appState->hasMicrophonePermission());
    QVERIFY(!m_appState->hasAccessibilityPermission());
    QVERIFY(ViewHarness::isShown(item(QStringLiteral("enableButton"), item(QStringLiteral("microphoneRow")))));
}

void TestPrivacySettingsView::clearingTheHistory_data()
{
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("with entries") << QStringList{"first entry", "second entry"};
    QTest::newRow("already empty") << QStringList{};
}

void TestPrivacySettingsView::clearingTheHistory()
{
    QFETCH(QStringList, entries);

    for (const QString& text : entries)
        m_appState->addToHistory(text);
    show();
    m_defaults->clearWriteCounts();
    QSignalSpy changes(m_appState.get(), &AppState::transcriptionHistoryChanged);
    QVERIFY(m_harness->click(item(QStringLiteral("clearHistoryButton"))));

    // Cleared at once, without asking, also when there was nothing to clear.
    QCOMPARE(changes.count(), 1);
    QVERIFY(m_appState->transcriptionHistory().isEmpty());
    const QString key = QStringLiteral("parlova.transcriptionHistory");
    QCOMPARE(m_defaults->writeCount(key), 1);
    QCOMPARE(m_defaults->object(key).toByteArray(), QByteArray("[]"));
}

PARLOVA_TEST_MAIN(TestPrivacySettingsView)

#include "tst_privacysettingsview.moc"
