// The General tab over the real AppState and an in-memory store: every control writes its setting
// (and so the store) and follows it back, and "Launch at login" drives the login item only when
// the user changes it.
#include "Core/AppState.h"
#include "Managers/HotkeyManager.h"
#include "Platform/Fake/FakeGlobalHotkey.h"
#include "Platform/Fake/FakeLoginItem.h"
#include "Platform/Fake/MemoryUserDefaults.h"
#include "StdoutCapture.h"
#include "TestMain.h"
#include "ViewHarness.h"
#include "Views/LoginItemService.h"

#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(ParlovaPlugin)

namespace {
const QString generalView = QStringLiteral("Views/GeneralSettingsView.qml");
const QString settingsView = QStringLiteral("Views/SettingsView.qml");
}

class TestGeneralSettingsView : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void theLanguageMenuOffersElevenRowsTwoWithHints();
    void choosingALanguageAssignsIt_data();
    void choosingALanguageAssignsIt();
    void theModeSegmentsAssignTheRecordingMode();
    void everyToggleIsBoundBothWays_data();
    void everyToggleIsBoundBothWays();
    void turningLaunchAtLoginOnAndOffRegistersAndUnregistersOnce();
    void aLoginItemFailureIsShownAndTheToggleGoesBack_data();
    void aLoginItemFailureIsShownAndTheToggleGoesBack();
    void theToggleShowsTheRealLoginItemWhenTheTabIsShown_data();
    void theToggleShowsTheRealLoginItemWhenTheTabIsShown();
    void openingTheTabWithLaunchAtLoginOnMakesNoCall();
    void aChangeWhileAnotherTabIsShownMakesNoCall();
    void aChangeWhileTheWindowIsClosedMakesNoCall();

private:
    // Creates the state over the store as it stands now.
    void createState();
    // Shows the view over the state, created first if there is none yet.
    QQuickItem* open(const QString& file, int height = 900);
    bool clickToggle(const QString& setting) { return m_harness.click(m_harness.find(setting + QStringLiteral("Toggle"))); }

    std::unique_ptr<MemoryUserDefaults> m_defaults;
    std::unique_ptr<HotkeyManager> m_hotkeys;
    std::unique_ptr<AppState> m_appState;
    FakeLoginItem m_loginItem;
    ViewHarness m_harness;
};

void TestGeneralSettingsView::init()
{
    m_defaults = std::make_unique<MemoryUserDefaults>();
    UserDefaults::setStandard(m_defaults.get());
    m_hotkeys = std::make_unique<HotkeyManager>(std::make_unique<FakeGlobalHotkey>());
    HotkeyManager::setShared(m_hotkeys.get());
    m_loginItem = FakeLoginItem();
    LoginItemService::setShared(&m_loginItem);
}

void TestGeneralSettingsView::cleanup()
{
    m_harness.close();
    m_appState.reset();
    LoginItemService::setShared(nullptr);
    HotkeyManager::setShared(nullptr);
    m_hotkeys.reset();
    UserDefaults::setStandard(nullptr);
}

void TestGeneralSettingsView::createState()
{
    m_appState = std::make_unique<AppState>(*m_defaults);
}

QQuickItem* TestGeneralSettingsView::open(const QString& file, int height)
{
    if (!m_appState)
        createState();
    return m_harness.show(file, m_appState.get(), {500, height});
}

void TestGeneralSettingsView::theLanguageMenuOffersElevenRowsTwoWithHints()
{
    QVERIFY(open(generalView));
    QQuickItem* picker = m_harness.find(QStringLiteral("languagePicker"));
    QVERIFY(picker);

    QStringList rows;
    for (int i = 0; i < picker->property("count").toInt(); ++i) {
        QString text;
        QVERIFY(QMetaObject::invokeMethod(picker, "textAt", Q_RETURN_ARG(QString, text), Q_ARG(int, i)));
        rows.append(text);
    }
    const QStringList expected{
        QStringLiteral("English (Best accuracy)"), QStringLiteral("Polish"), QStringLiteral("German"),
        QStringLiteral("Spanish"), QStringLiteral("French"), QStringLiteral("Italian"),
        QStringLiteral("Portuguese"), QStringLiteral("Russian"), QStringLiteral("Japanese"),
        QStringLiteral("Chinese"), QStringLiteral("Auto-detect (May be slower)")};
    QCOMPARE(rows, expected);
    // The stored default, English, is the one shown.
    QCOMPARE(picker->property("displayText").toString(), expected.first());
}

void TestGeneralSettingsView::choosingALanguageAssignsIt_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");

    QTest::newRow("German") << 2 << QStringLiteral("de") << QStringLiteral("German");
    QTest::newRow("Auto-detect") << 10 << QStringLiteral("auto") << QStringLiteral("Auto-detect (May be slower)");
}

void TestGeneralSettingsView::choosingALanguageAssignsIt()
{
    QFETCH(int, row);
    QFETCH(QString, code);
    QFETCH(QString, shown);

    QVERIFY(open(generalView));
    QQuickItem* picker = m_harness.find(QStringLiteral("languagePicker"));
    QVERIFY(picker);

    // Open the menu and click the row, as a user does.
    QVERIFY(m_harness.click(picker));
    auto* popup = qvariant_cast<QObject*>(picker->property("popup"));
    QVERIFY(popup);
    QTRY_VERIFY(popup->property("opened").toBool());
    auto* list = qvariant_cast<QQuickItem*>(popup->property("contentItem"));
    QVERIFY(list);
    QQuickItem* rowItem = nullptr;
    QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0)));
    QVERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, rowItem), Q_ARG(int, row)));
    QVERIFY(m_harness.click(rowItem));

    QCOMPARE(m_appState->selectedLanguageRawValue(), code);
    QCOMPARE(m_defaults->values().value(QStringLiteral("parlova.selectedLanguage")).toString(), code);
    QTRY_COMPARE(picker->property("displayText").toString(), shown);

    // The menu follows the state afterwards too.
    m_appState->setSelectedLanguage(WhisperLanguage::english);
    QCOMPARE(picker->property("currentIndex").toInt(), 0);
    QCOMPARE(picker->property("displayText").toString(), QStringLiteral("English (Best accuracy)"));
}

void TestGeneralSettingsView::theModeSegmentsAssignTheRecordingMode()
{
    QVERIFY(open(generalView));
    QQuickItem* hold = m_harness.find(QStringLiteral("recordingMode0"));
    QQuickItem* toggle = m_harness.find(QStringLiteral("recordingMode1"));
    QVERIFY(hold && toggle);
    QCOMPARE(hold->property("text").toString(), QStringLiteral("Hold to Talk"));
    QCOMPARE(toggle->property("text").toString(), QStringLiteral("Toggle"));
    QVERIFY(!m_harness.find(QStringLiteral("recordingMode2")));
    QVERIFY(hold->property("selected").toBool());

    QVERIFY(m_harness.click(toggle));
    QCOMPARE(m_appState->recordingMode(), RecordingMode::toggle);
    QCOMPARE(m_defaults->values().value(QStringLiteral("parlova.recordingMode")).toString(), QStringLiteral("Toggle"));
    QVERIFY(toggle->property("selected").toBool());
    QVERIFY(!hold->property("selected").toBool());

    QVERIFY(m_harness.click(hold));
    QCOMPARE(m_appState->recordingMode(), RecordingMode::holdToTalk);
    QCOMPARE(m_defaults->values().value(QStringLiteral("parlova.recordingMode")).toString(),
             QStringLiteral("Hold to Talk"));

    m_appState->setRecordingMode(RecordingMode::toggle);
    QVERIFY(toggle->property("selected").toBool());
}

void TestGeneralSettingsView::everyToggleIsBoundBothWays_data()
{
    QTest::addColumn<QString>("setting");

    for (const char* setting : {"playSounds", "insertAsPlainText", "launchAtLogin", "requireTextFieldFocus",
                                "enableRealtimeStreaming", "enableTextCorrection"})
        QTest::newRow(setting) << QString::fromLatin1(setting);
}

void TestGeneralSettingsView::everyToggleIsBoundBothWays()
{
    QFETCH(QString, setting);
    const QByteArray property = setting.toLatin1();
    const QString key = QStringLiteral("parlova.") + setting;

    QVERIFY(open(generalView));
    QQuickItem* toggle = m_harness.find(setting + QStringLiteral("Toggle"));
    QVERIFY(toggle);
    const bool initial = m_appState->property(property).toBool();
    QCOMPARE(toggle->property("checked").toBool(), initial);

    // The user flips it: the state and the store take the new value.
    QVERIFY(clickToggle(setting));
    QCOMPARE(m_appState->property(property).toBool(), !initial);
    QCOMPARE(m_defaults->values().value(key), QVariant(!initial));
    QCOMPARE(toggle->property("checked").toBool(), !initial);

    // The state changes elsewhere: the toggle follows, also after the user's change.
    m_appState->setProperty(property, initial);
    QCOMPARE(toggle->property("checked").toBool(), initial);
    m_appState->setProperty(property, !initial);
    QCOMPARE(toggle->property("checked").toBool(), !initial);

    QVERIFY(clickToggle(setting));
    QCOMPARE(m_appState->property(property).toBool(), initial);
    QCOMPARE(m_defaults->values().value(key), QVariant(initial));
}

void TestGeneralSettingsView::turningLaunchAtLoginOnAndOffRegistersAndUnregistersOnce()
{
    QVERIFY(open(generalView));
    StdoutCapture output;

    QVERIFY(clickToggle(QStringLiteral("launchAtLogin")));
    QCOMPARE(m_loginItem.calls(), QStringList{QStringLiteral("register")});
    QVERIFY(m_loginItem.isRegistered());

    QVERIFY(clickToggle(QStringLiteral("launchAtLogin")));
    QCOMPARE(m_loginItem.calls(), (QStringList{QStringLiteral("register"), QStringLiteral("unregister")}));
    QVERIFY(!m_loginItem.isRegistered());
    QCOMPARE(output.finish(), QStringList());
}

void TestGeneralSettingsView::aLoginItemFailureIsShownAndTheToggleGoesBack_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("shown");

    QTest::newRow("turning it on") << true << QStringLiteral("register")
                                   << QStringLiteral("Could not turn on launch at login: Permission denied");
    QTest::newRow("turning it off") << false << QStringLiteral("unregister")
                                    << QStringLiteral("Could not turn off launch at login: Permission denied");
}

void TestGeneralSettingsView::aLoginItemFailureIsShownAndTheToggleGoesBack()
{
    QFETCH(bool, chosen);
    QFETCH(QString, call);
    QFETCH(QString, shown);

    m_defaults->setBool(QStringLiteral("parlova.launchAtLogin"), !chosen);
    m_loginItem.setRegistered(!chosen);
    QVERIFY(open(generalView));
    QVERIFY(!ViewHarness::isShown(m_harness.find(QStringLiteral("launchAtLoginFailure"))));
    m_loginItem.setError(QStringLiteral("Permission denied"));

    StdoutCapture output;
    QVERIFY(clickToggle(QStringLiteral("launchAtLogin")));
    QCOMPARE(output.finish(), QStringList{QStringLiteral("Failed to set launch at login: Permission denied")});

    // One attempt only: turning the switch back does not call the login item again.
    QCOMPARE(m_loginItem.calls(), QStringList{call});
    QCOMPARE(m_appState->launchAtLogin(), !chosen);
    QCOMPARE(m_defaults->values().value(QStringLiteral("parlova.launchAtLogin")), QVariant(!chosen));
    QCOMPARE(m_harness.find(QStringLiteral("launchAtLoginToggle"))->property("checked").toBool(), !chosen);
    QQuickItem* failure = m_harness.find(QStringLiteral("launchAtLoginFailure"));
    QTRY_VERIFY(ViewHarness::isShown(failure));
    QCOMPARE(ViewHarness::textOf(failure), shown);

    // Once the login item works again, the next try goes through and the failure is gone.
    m_loginItem.setError(std::nullopt);
    QVERIFY(clickToggle(QStringLiteral("launchAtLogin")));
    QCOMPARE(m_loginItem.calls(), (QStringList{call, call}));
    QCOMPARE(m_appState->launchAtLogin(), chosen);
    QCOMPARE(m_loginItem.isRegistered(), chosen);
    QVERIFY(!ViewHarness::isShown(failure));
}

// Whenever the tab comes on screen (opened, its tab chosen, its window shown again), the toggle
// shows whether the app really starts at login, and the state keeps that; nothing is registered.
void TestGeneralSettingsView::theToggleShowsTheRealLoginItemWhenTheTabIsShown_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("how");

    for (const char* how : {"opened", "tab chosen", "window shown again"}) {
        QTest::addRow("stored on, no entry, %s", how) << true << QString::fromLatin1(how);
        QTest::addRow("stored off, entry there, %s", how) << false << QString::fromLatin1(how);
    }
}

void TestGeneralSettingsView::theToggleShowsTheRealLoginItemWhenTheTabIsShown()
{
    QFETCH(bool, stored);
    QFETCH(QString, how);

    m_defaults->setBool(QStringLiteral("parlova.launchAtLogin"), stored);
    m_loginItem.setRegistered(stored);
    QVERIFY(open(how == QLatin1String("opened") ? generalView : settingsView, 400));
    QCOMPARE(m_appState->launchAtLogin(), stored);

    if (how == QLatin1String("opened")) {
        m_harness.close();
        m_loginItem.setRegistered(!stored);
        QVERIFY(open(generalView, 400));
    } else if (how == QLatin1String("tab chosen")) {
        auto* tabBar = m_harness.find(QStringLiteral("tabBar"));
        QVERIFY(tabBar);
        tabBar->setProperty("currentIndex", 1);
        QTRY_VERIFY(!m_harness.find(QStringLiteral("generalPage"))->isVisible());
        m_loginItem.setRegistered(!stored);
        QTest::qWait(50);
        // Not on screen: nothing looks yet.
        QCOMPARE(m_appState->launchAtLogin(), stored);
        tabBar->setProperty("currentIndex", 0);
        QTRY_VERIFY(m_harness.find(QStringLiteral("generalPage"))->isVisible());
    } else {
        m_harness.window()->hide();
        QTRY_VERIFY(!m_harness.window()->isVisible());
        m_loginItem.setRegistered(!stored);
        m_harness.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_harness.window()));
    }

    QTRY_COMPARE(m_appState->launchAtLogin(), !stored);
    QCOMPARE(m_harness.find(QStringLiteral("launchAtLoginToggle"))->property("checked").toBool(), !stored);
    QCOMPARE(m_defaults->values().value(QStringLiteral("parlova.launchAtLogin")), QVariant(!stored));
    QCOMPARE(m_loginItem.calls(), QStringList());
}

void TestGeneralSettingsView::openingTheTabWithLaunchAtLoginOnMakesNoCall()
{
    m_defaults->setBool(QStringLiteral("parlova.launchAtLogin"), true);
    m_loginItem.setRegistered(true);
    createState();
    QVERIFY(m_appState->launchAtLogin());

    for (const QString& source : {generalView, settingsView}) {
        QVERIFY(open(source, 400));
        QCOMPARE(m_harness.find(QStringLiteral("launchAtLoginToggle"))->property("checked").toBool(), true);
        QTest::qWait(50);
    }
    QCOMPARE(m_loginItem.calls(), QStringList());
}

void TestGeneralSettingsView::aChangeWhileAnotherTabIsShownMakesNoCall()
{
    QVERIFY(open(settingsView, 400));
    auto* tabBar = m_harness.find(QStringLiteral("tabBar"));
    QVERIFY(tabBar);
    tabBar->setProperty("currentIndex", 1);
    QTRY_VERIFY(!m_harness.find(QStringLiteral("generalPage"))->isVisible());

    m_appState->setLaunchAtLogin(true);
    tabBar->setProperty("currentIndex", 0);
    QTRY_VERIFY(m_harness.find(QStringLiteral("generalPage"))->isVisible());
    QCOMPARE(m_loginItem.calls(), QStringList());
    // The switch shows the login item as it is, which that change did not touch.
    QVERIFY(!m_appState->launchAtLogin());

    // Back on screen, the tab follows changes again.
    m_appState->setLaunchAtLogin(true);
    QCOMPARE(m_loginItem.calls(), QStringList{QStringLiteral("register")});
}

void TestGeneralSettingsView::aChangeWhileTheWindowIsClosedMakesNoCall()
{
    // Closing the settings window hides it; its views stay.
    QVERIFY(open(settingsView, 400));
    m_harness.window()->hide();
    QTRY_VERIFY(!m_harness.window()->isVisible());

    m_appState->setLaunchAtLogin(true);
    m_harness.window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_harness.window()));
    QCOMPARE(m_loginItem.calls(), QStringList());
    QTRY_VERIFY(!m_appState->launchAtLogin());

    m_appState->setLaunchAtLogin(true);
    QCOMPARE(m_loginItem.calls(), QStringList{QStringLiteral("register")});
}

PARLOVA_TEST_MAIN(TestGeneralSettingsView)

#include "tst_generalsettingsview.moc"
