#include "Managers/HotkeyManager.h"
#include "Platform/Fake/FakeGlobalHotkey.h"
#include "Platform/Fake/MemoryUserDefaults.h"
#include "StdoutCapture.h"
#include "TestMain.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString keyCodeKey = QStringLiteral("ParlovaHotkeyKeyCode");
const QString modifiersKey = QStringLiteral("ParlovaHotkeyModifiers");
} // namespace

// The hotkey service over a fake desktop: what it stores, registers, logs and delivers.
class TestHotkeyManager : public QObject {
    Q_OBJECT

private:
    MemoryUserDefaults* m_defaults = nullptr;
    FakeGlobalHotkey* m_hotkey = nullptr;

    std::unique_ptr<HotkeyManager> makeManager()
    {
        auto backend = std::make_unique<FakeGlobalHotkey>();
        m_hotkey = backend.get();
        return std::make_unique<HotkeyManager>(std::move(backend));
    }

private slots:
    void init()
    {
        m_defaults = new MemoryUserDefaults;
        UserDefaults::setStandard(m_defaults);
    }

    void cleanup()
    {
        UserDefaults::setStandard(nullptr);
        delete m_defaults;
    }

    void combinationFromStore_data()
    {
        QTest::addColumn<QVariant>("storedKeyCode");
        QTest::addColumn<QVariant>("storedModifiers");
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<QString>("display");
        const QVariant absent;
        QTest::newRow("first launch") << absent << absent << 49u << 2048u << "Alt+Space";
        QTest::newRow("stored combination") << QVariant(qint64(1)) << QVariant(qint64(768)) << 1u << 768u << "Shift+Super+S";
        QTest::newRow("bare key") << QVariant(qint64(122)) << absent << 122u << 0u << "F1";
        QTest::newRow("stored zero modifiers") << QVariant(qint64(36)) << QVariant(qint64(0)) << 36u << 0u << "Return";
        QTest::newRow("key code 0 is absent") << QVariant(qint64(0)) << QVariant(qint64(256)) << 49u << 2048u << "Alt+Space";
        QTest::newRow("negative key code") << QVariant(qint64(-1)) << QVariant(qint64(256)) << 49u << 2048u << "Alt+Space";
        QTest::newRow("key code above 32 bits") << QVariant(qint64(1) << 32 | 1) << QVariant(qint64(256)) << 49u << 2048u
                                                << "Alt+Space";
        QTest::newRow("largest key code") << QVariant(qint64(0xFFFFFFFF)) << QVariant(qint64(6912)) << 0xFFFFFFFFu
                                          << 6912u << "Ctrl+Alt+Shift+Super+?";
        // A damaged mask must not leave the bare key grabbed desktop-wide: the default applies.
        QTest::newRow("negative modifiers") << QVariant(qint64(1)) << QVariant(qint64(-512)) << 49u << 2048u
                                            << "Alt+Space";
        QTest::newRow("modifiers above 32 bits") << QVariant(qint64(1)) << QVariant(qint64(1) << 32 | 2048) << 49u
                                                 << 2048u << "Alt+Space";
        QTest::newRow("modifiers with bits of no modifier") << QVariant(qint64(1)) << QVariant(qint64(65536 | 256))
                                                            << 49u << 2048u << "Alt+Space";
        QTest::newRow("modifiers as text") << QVariant(qint64(1)) << QVariant(QStringLiteral("256")) << 49u << 2048u
                                           << "Alt+Space";
        QTest::newRow("modifiers as a Boolean") << QVariant(qint64(1)) << QVariant(true) << 49u << 2048u << "Alt+Space";
        QTest::newRow("fractional modifiers") << QVariant(qint64(1)) << QVariant(256.5) << 49u << 2048u << "Alt+Space";
        QTest::newRow("whole modifiers as a double") << QVariant(qint64(1)) << QVariant(256.0) << 1u << 256u << "Super+S";
        QTest::newRow("key code as text") << QVariant(QStringLiteral("1")) << QVariant(qint64(256)) << 49u << 2048u
                                          << "Alt+Space";
    }

    void combinationFromStore()
    {
        QFETCH(QVariant, storedKeyCode);
        QFETCH(QVariant, storedModifiers);
        QFETCH(quint32, keyCode);
        QFETCH(quint32, modifiers);
        QFETCH(QString, display);
        if (storedKeyCode.isValid())
            m_defaults->setObject(keyCodeKey, storedKeyCode);
        if (storedModifiers.isValid())
            m_defaults->setObject(modifiersKey, storedModifiers);
        m_defaults->clearWriteCounts();

        auto manager = makeManager();
        QCOMPARE(manager->currentKeyCode(), keyCode);
        QCOMPARE(manager->currentModifiers(), modifiers);
        QCOMPARE(manager->hotkeyDisplayString(), display);
        // Reading never writes back: a first launch leaves both keys absent.
        QCOMPARE(m_defaults->writeCount(keyCodeKey), 0);
        QCOMPARE(m_defaults->writeCount(modifiersKey), 0);
        QCOMPARE(m_defaults->object(keyCodeKey), storedKeyCode);
    }

    void registrationIsLogged_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("line");
        QTest::newRow("registered") << false << "[HotkeyManager] Registered hotkey: Alt+Space";
        QTest::newRow("refused") << true << "[HotkeyManager] Failed to register hotkey: -3";
    }

    void registrationIsLogged()
    {
        QFETCH(bool, refused);
        QFETCH(QString, line);
        auto manager = makeManager();
        if (refused)
            m_hotkey->refuse(49, 2048);
        StdoutCapture capture;
        manager->registerHotkey();
        QCOMPARE(capture.finish(), QStringList{line});
        QCOMPARE(m_hotkey->attempts(), (QList<FakeGlobalHotkey::Combination>{{49u, 2048u}}));
        QCOMPARE(m_hotkey->isRegistered(), !refused);
        QVERIFY(!m_defaults->object(keyCodeKey).isValid());
    }

    // At launch a stored combination the desktop refuses gives way to the default for this run;
    // the store keeps the user's choice, which the next launch tries again.
    void refusedStoredCombinationFallsBackForThisRun()
    {
        m_defaults->setObject(keyCodeKey, qint64(2));
        m_defaults->setObject(modifiersKey, qint64(768));
        m_defaults->clearWriteCounts();
        auto manager = makeManager();
        m_hotkey->refuse(2, 768);
        QSignalSpy display(manager.get(), &HotkeyManager::hotkeyDisplayStringChanged);

        StdoutCapture capture;
        const HotkeyManager::Registration registration = manager->registerHotkey();
        QCOMPARE(capture.finish(), (QStringList{"[HotkeyManager] Failed to register hotkey: -3",
                                               "[HotkeyManager] Registered hotkey: Alt+Space"}));
        QCOMPARE(registration.unavailable, QStringLiteral("Shift+Super+D"));
        QCOMPARE(registration.fallback, QStringLiteral("Alt+Space"));
        QVERIFY(registration.fallbackUnavailable.isEmpty());
        QCOMPARE(m_hotkey->registeredCombination(), (FakeGlobalHotkey::Combination{49u, 2048u}));
        QCOMPARE(manager->hotkeyDisplayString(), QStringLiteral("Alt+Space"));
        QCOMPARE(display.count(), 1);
        QCOMPARE(m_defaults->writeCount(keyCodeKey), 0);
        QCOMPARE(m_defaults->writeCount(modifiersKey), 0);

        manager.reset();
        manager = makeManager();
        QCOMPARE(manager->registerHotkey().unavailable, QString());
        QCOMPARE(m_hotkey->registeredCombination(), (FakeGlobalHotkey::Combination{2u, 768u}));
    }

    void refusedFallbackLeavesNoHotkey()
    {
        m_defaults->setObject(keyCodeKey, qint64(2));
        m_defaults->setObject(modifiersKey, qint64(768));
        auto manager = makeManager();
        m_hotkey->refuse(2, 768);
        m_hotkey->refuse(49, 2048);

        const HotkeyManager::Registration registration = manager->registerHotkey();
        QCOMPARE(registration.unavailable, QStringLiteral("Shift+Super+D"));
        QVERIFY(registration.fallback.isEmpty());
        QCOMPARE(registration.fallbackUnavailable, QStringLiteral("Alt+Space"));
        QVERIFY(!m_hotkey->isRegistered());
        // What is shown is still the user's choice, which nothing replaced.
        QCOMPARE(manager->hotkeyDisplayString(), QStringLiteral("Shift+Super+D"));
    }

    void updateStoresAndRegisters()
    {
        auto manager = makeManager();
        manager->registerHotkey();
        QSignalSpy display(manager.get(), &HotkeyManager::hotkeyDisplayStringChanged);
        QSignalSpy keyCode(manager.get(), &HotkeyManager::currentKeyCodeChanged);
        QSignalSpy modifiers(manager.get(), &HotkeyManager::currentModifiersChanged);
        StdoutCapture capture;
        manager->updateHotkey(1, 768);
        QCOMPARE(capture.finish(), (QStringList{"[HotkeyManager] Registered hotkey: Shift+Super+S",
                                               "[HotkeyManager] Updated hotkey to: Shift+Super+S"}));
        QCOMPARE(m_hotkey->registeredCombination(), (FakeGlobalHotkey::Combination{1u, 768u}));
        QCOMPARE(m_defaults->object(keyCodeKey), QVariant(qint64(1)));
        QCOMPARE(m_defaults->object(modifiersKey), QVariant(qint64(768)));
        QCOMPARE(manager->hotkeyDisplayString(), QStringLiteral("Shift+Super+S"));
        QCOMPARE(keyCode.count(), 1);
        QCOMPARE(modifiers.count(), 1);
        QVERIFY(display.count() >= 1);

        // The stored combination is what the next launch starts with.
        manager.reset();
        QCOMPARE(makeManager()->hotkeyDisplayString(), QStringLiteral("Shift+Super+S"));
    }

    void updateToTheSameCombinationWritesWithoutNotifying()
    {
        auto manager = makeManager();
        manager->registerHotkey();
        QSignalSpy display(manager.get(), &HotkeyManager::hotkeyDisplayStringChanged);
        manager->updateHotkey(49, 2048);
        QCOMPARE(display.count(), 0);
        QCOMPARE(m_defaults->writeCount(keyCodeKey), 1);
        QCOMPARE(m_defaults->writeCount(modifiersKey), 1);
        QCOMPARE(m_hotkey->attempts().size(), 2);
        QVERIFY(m_hotkey->isRegistered());
    }

    // A combination the desktop refuses must not replace one that works.
    void refusedUpdateKeepsThePreviousCombination()
    {
        m_defaults->setInteger(keyCodeKey, 122);
        m_defaults->setInteger(modifiersKey, 4096);
        auto manager = makeManager();
        manager->registerHotkey();
        m_hotkey->refuse(1, 768);
        m_defaults->clearWriteCounts();
        QSignalSpy display(manager.get(), &HotkeyManager::hotkeyDisplayStringChanged);
        StdoutCapture capture;
        manager->updateHotkey(1, 768);
        QCOMPARE(capture.finish(), (QStringList{"[HotkeyManager] Failed to register hotkey: -3",
                                               "[HotkeyManager] Registered hotkey: Ctrl+F1",
                                               "[HotkeyManager] Updated hotkey to: Ctrl+F1"}));
        QVERIFY(m_hotkey->isRegistered());
        QCOMPARE(m_hotkey->registeredCombination(), (FakeGlobalHotkey::Combination{122u, 4096u}));
        QCOMPARE(manager->currentKeyCode(), 122u);
        QCOMPARE(manager->currentModifiers(), 4096u);
        QCOMPARE(display.count(), 0);
        QCOMPARE(m_defaults->object(keyCodeKey), QVariant(qint64(122)));
        QCOMPARE(m_defaults->object(modifiersKey), QVariant(qint64(4096)));
        QCOMPARE(m_defaults->writeCount(keyCodeKey), 0);
    }

    void refusedUpdateOnFirstLaunchLeavesTheStoreEmpty()
    {
        auto manager = makeManager();
        m_hotkey->refuse(0, 0);
        manager->updateHotkey(0, 0);
        QCOMPARE(manager->hotkeyDisplayString(), QStringLiteral("Alt+Space"));
        QVERIFY(m_hotkey->isRegistered());
        QVERIFY(!m_defaults->object(keyCodeKey).isValid());
        QVERIFY(!m_defaults->object(modifiersKey).isValid());
    }

    void eventsAreDelivered_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("active") << false << QStringList{"pressed", "released", "pressed", "released"};
        QTest::newRow("paused: presses dropped, releases passed") << true << QStringList{"released", "released"};
    }

    void eventsAreDelivered()
    {
        QFETCH(bool, paused);
        QFETCH(QStringList, calls);
        auto manager = makeManager();
        QStringList seen;
        QList<bool> pressedFlags;
        manager->setOnHotkeyPressed([&] {
            seen << QStringLiteral("pressed");
            pressedFlags << manager->isHotkeyPressed();
        });
        manager->setOnHotkeyReleased([&] {
            seen << QStringLiteral("released");
            pressedFlags << manager->isHotkeyPressed();
        });
        manager->registerHotkey();
        manager->setPaused(paused);

        m_hotkey->press();
        m_hotkey->release();
        m_hotkey->press();
        m_hotkey->release();
        // Callbacks run on a later turn of the event loop, in the order of the events.
        QVERIFY(seen.isEmpty());
        QTRY_COMPARE(seen, calls);
        for (int i = 0; i < seen.size(); ++i)
            QCOMPARE(pressedFlags.at(i), seen.at(i) == QLatin1String("pressed"));
        QVERIFY(!manager->isHotkeyPressed());
    }

    void pausingWhileHeldStillDeliversTheRelease()
    {
        auto manager = makeManager();
        int pressed = 0;
        int released = 0;
        manager->setOnHotkeyPressed([&] { ++pressed; });
        manager->setOnHotkeyReleased([&] { ++released; });
        manager->registerHotkey();
        m_hotkey->press();
        QTRY_VERIFY(manager->isHotkeyPressed());
        manager->setPaused(true);
        m_hotkey->release();
        QTRY_COMPARE(released, 1);
        QVERIFY(!manager->isHotkeyPressed());
        QCOMPARE(pressed, 1);
    }

    void cleanupRemovesEverythingOnce()
    {
        auto manager = makeManager();
        int calls = 0;
        manager->setOnHotkeyPressed([&] { ++calls; });
        manager->setOnHotkeyReleased([&] { ++calls; });
        manager->registerHotkey();
        manager->setPaused(true);
        m_hotkey->press();
        manager->cleanup();
        QVERIFY(!m_hotkey->isRegistered());
        // The key still held is let go of: nothing of its press stays behind on the desktop.
        QVERIFY(!m_hotkey->isHeld());
        manager->cleanup();
        m_hotkey->release();
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
        QVERIFY(manager->isPaused());

        // Registering again listens again; the callbacks stay cleared.
        manager->setPaused(false);
        manager->registerHotkey();
        m_hotkey->press();
        QTRY_VERIFY(manager->isHotkeyPressed());
        QCOMPARE(calls, 0);
    }

    void unregisterKeepsTheCombination()
    {
        auto manager = makeManager();
        manager->registerHotkey();
        manager->unregisterHotkey();
        QVERIFY(!m_hotkey->isRegistered());
        manager->unregisterHotkey();
        QCOMPARE(manager->hotkeyDisplayString(), QStringLiteral("Alt+Space"));
        manager->registerHotkey();
        QVERIFY(m_hotkey->isRegistered());
    }

    void eventsQueuedAtDestructionAreDropped()
    {
        auto manager = makeManager();
        bool called = false;
        manager->setOnHotkeyPressed([&] { called = true; });
        manager->registerHotkey();
        m_hotkey->press();
        manager.reset();
        QCoreApplication::processEvents();
        QVERIFY(!called);
    }

    void sharedInstanceCanBeReplaced()
    {
        auto manager = makeManager();
        HotkeyManager::setShared(manager.get());
        QCOMPARE(&HotkeyManager::shared(), manager.get());
        manager.reset();
        // A destroyed instance is no longer handed out.
        HotkeyManager::setShared(nullptr);
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestHotkeyManager)
#include "tst_hotkeymanager.moc"
